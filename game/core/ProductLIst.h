#pragma once
// The product catalogue: one entry per product the store can sell, keyed by the
// name of the product's template. Authored as a template holding this component,
// so every scene that refers to it shares one copy for the whole run.

#include <string>
#include <vector>

#include "game/core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

// One catalogue entry.
class ItemList {
public:
    platform::Ref<platform::SceneObject> productPrefab;
    // Name of the icon sprite.
    std::string productSprite;
    float productOriginalPrice = 0;
    float productMarketPrice = 0;
    float productPickedPrice = 0;
    ProductType productType = ProductType::Grossary;

    void Fields(platform::FieldVisitor& v) {
        v("productPrefab", productPrefab);
        v("productSprite", productSprite);
        v("productOriginalPrice", productOriginalPrice);
        v("productMarketPrice", productMarketPrice);
        v("productPickedPrice", productPickedPrice);
        v("productType", productType);
    }
    std::string Name() const { return productPrefab ? productPrefab->name : std::string(); }
};

class ProductLIst : public platform::Behaviour<ProductLIst> {
public:
    std::vector<ItemList> products;

    void Fields(platform::FieldVisitor& v) override { v("products", products); }

    // Every lookup walks the whole list; with duplicate names the last entry answers.
    std::string GetProductSprite(const std::string& name) const;
    platform::SceneObject* GetProductPrefab(const std::string& name) const;
    float GetProductOriginalPrice(const std::string& name) const;
    float GetProductMarketPrice(const std::string& name) const;
    // The player's selling price, stored under name + PREF_PICKED_PRICE; the entry's default
    // otherwise. Always whole cents: a stored price with more decimals is rounded (and said).
    float GetProductPickedPrice(const std::string& name) const;
    ProductType GetProductType(const std::string& name) const;
    // Stores the price to the cent.
    void SaveProProductPickedPrice(const std::string& name, float value);

    static std::string PriceKey(const std::string& name);
    // A price to the nearest cent (the float nearest it).
    static float ToCents(float price);

private:
    const ItemList* Last(const std::string& name) const;
};
