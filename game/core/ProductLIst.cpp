/*
 * Answers questions about a product by finding its entry by template name; an unknown name gives
 * an empty string, null, 0 or Grossary. The selling price lives both in the entry and in the
 * settings store: saving writes both, and reading prefers the stored one.
 */
#include "game/core/ProductLIst.h"

#include "game/core/Pref.h"
#include "platform/storage/Settings.h"

using platform::PlayerPrefs;

MINIMART_COMPONENT(ProductLIst)

std::string ProductLIst::PriceKey(const std::string& name) {
    return name + Prefs::Pref::PREF_PICKED_PRICE;
}

// An entry with no template is skipped before its name is read. The result points into `products`,
// so it must not be kept across a change to that vector.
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

float ProductLIst::GetProductPickedPrice(const std::string& name) const {
    const ItemList* e = Last(name);
    if (!e) return 0.0f;
    return PlayerPrefs::GetFloat(PriceKey(name), e->productPickedPrice);
}

ProductType ProductLIst::GetProductType(const std::string& name) const {
    const ItemList* e = Last(name);
    return e ? e->productType : ProductType::Grossary;
}

void ProductLIst::SaveProProductPickedPrice(const std::string& name, float value) {
    bool any = false;
    for (ItemList& e : products)
        if (e.productPrefab && e.productPrefab->name == name) {
            // Duplicates all take the new price, so whichever entry a lookup picks agrees with the
            // store.
            e.productPickedPrice = value;
            any = true;
        }
    // An unknown name leaves no key behind.
    if (any) PlayerPrefs::SetFloat(PriceKey(name), value);
}
