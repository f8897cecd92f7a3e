/*
 * Answers questions about a product from its catalogue entry, found by its prefab's name, and
 * falls back to an empty string, null, zero or Grossary when none matches. The selling price also
 * lives outside the list: PlayerPrefs holds it under the key from PriceKey and wins over the
 * entry's own. Reading and saving it both round through ToCents.
 */
#include "game/core/ProductLIst.h"

#include <cmath>
#include <cstdio>

#include "game/core/Pref.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"

using platform::Log;
using platform::PlayerPrefs;

MINIMART_COMPONENT(ProductLIst)

std::string ProductLIst::PriceKey(const std::string& name) {
    return name + Prefs::Pref::PREF_PICKED_PRICE;
}

const ItemList* ProductLIst::Last(const std::string& name) const {
    const ItemList* found = nullptr;
    for (const ItemList& e : products)
        if (e.productPrefab && e.productPrefab->name == name) found = &e;
    return found;
}

std::string ProductLIst::GetProductSprite(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productSprite : std::string();
}

platform::SceneObject* ProductLIst::GetProductPrefab(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productPrefab.Get() : nullptr;
}

float ProductLIst::GetProductOriginalPrice(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productOriginalPrice : 0.0f;
}

float ProductLIst::GetProductMarketPrice(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productMarketPrice : 0.0f;
}

// Worked in double so the scaling adds no float error; halves go away from zero, so 0.125 becomes
// 12.5, then 13, and comes out as 0.13.
float ProductLIst::ToCents(float price) {
    return float(std::round(double(price) * 100.0) / 100.0);
}

float ProductLIst::GetProductPickedPrice(const std::string& name) const {
    const ItemList* e = Last(name);
    if (!e) return 0.0f;
    float stored = PlayerPrefs::GetFloat(PriceKey(name), e->productPickedPrice);
    float price = ToCents(stored);
    // A price is whole cents, the one on the tag and the one charged. An older game stored
    // what the slider was dragged to (1.8875): it is kept to the cent, once and for good.
    if (std::isfinite(stored) &&
        std::abs(double(stored) * 100.0 - std::round(double(stored) * 100.0)) > 1e-3) {
        // 1.8875 is 188.75 cents, a quarter off the nearest whole 189, so it lands here and
        // becomes 1.89; a stored 1.89 misses 189 by far less than the 1e-3 allowed.
        char line[160];
        std::snprintf(line, sizeof line,
                      " was stored as %.6g, more than two decimals; it is %.2f from now on", double(stored),
                      double(price));
        Log::Warning("ProductLIst: the price of " + name + line);
        // Rewriting only an existing key leaves a product without a stored price on its catalogue
        // default.
        if (PlayerPrefs::HasKey(PriceKey(name))) PlayerPrefs::SetFloat(PriceKey(name), price);
    }
    return price;
}

ProductType ProductLIst::GetProductType(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productType : ProductType::Grossary;
}

void ProductLIst::SaveProProductPickedPrice(const std::string& name, float value) {
    value = ToCents(value);
    bool any = false;
    // Each entry with the name takes the price, so duplicates agree; an unknown name stores
    // nothing.
    for (ItemList& e : products)
        if (e.productPrefab && e.productPrefab->name == name) {
            e.productPickedPrice = value;
            any = true;
        }
    if (any) PlayerPrefs::SetFloat(PriceKey(name), value);
}
