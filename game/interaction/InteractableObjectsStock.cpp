// The contents of boxes and shelf sections: a row of authored slots filled in list
// order, saved as a product name and a count and rebuilt from these at creation.
#include <string>

#include "game/core/GameManager.h"
#include "game/customers/Product.h"
#include "game/interaction/InteractableObjects.h"
#include "game/sound/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"

using namespace platform;

namespace {

// Only the mesh object changes layer; a product with no Product component or no mesh is left as it
// is.
void SetMeshLayer(SceneObject& product, int layer) {
    Product* p = product.GetComponent<Product>();
    if (p && p->meshObj) p->meshObj->layer = layer;
}

}  // namespace

// Appends to the list without clearing it, so it relies on the list being empty when it is called.
void InteractableObjects::LoadAndGenerateProduct() {
    bool box = type == enums::Type::box;
    if (!box && type != enums::Type::Shelf) return;
    auto& slots = box ? productsPlaceHolderBox : productsPlaceHolderShelf;
    auto& list = box ? productPlacedBox : productPlacedShelf;
    // Caps the saved count at the authored slots: 12 saved with 8 slots gives 8. Zero or less
    // gives 0 before the cast, which would turn -1 into a huge number.
    size_t n = productCount > 0 ? std::min(size_t(productCount), slots.size()) : 0;
    GameManager* gm = GameManager::instance;
    SceneObject* tmpl = gm && n > 0 ? gm->GetProductTemplate(productName) : nullptr;
    if (n > 0 && !tmpl) {
        // The label will say " - $"; the saved count stays until this container is saved again.
        Log::Warning("InteractableObjects: no product template named \"" + productName + "\" for " +
                     gameObject().Path());
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Transform* slot = slots[i].Get();
        Vec3 at = slot ? slot->position() : transform().position();
        SceneObject* copy = Instantiate(*tmpl, at, Quat(1, 0, 0, 0));
        // Box products take their slot's pose exactly and hang under it, so they travel with the
        // box. Shelf products hang under the section itself and keep the slot's world position.
        if (box) {
            copy->transform().SetParent(slot ? slot : &transform(), true);
            copy->transform().SetLocalPosition(Vec3(0));
            copy->transform().SetLocalRotation(Quat(1, 0, 0, 0));
        } else {
            copy->transform().SetParent(&transform(), true);
        }
        // SaveProducts stores the front item's name as productName, and this method looks the
        // template up by it, so the copy has to carry the template's name.
        copy->name = tmpl->name;
        if (box) SetMeshLayer(*copy, 0);
        list.push_back(copy);
    }
}

// The front item's name stands for the whole row, so the record holds one product kind per
// container.
void InteractableObjects::SaveProducts() {
    GameManager* gm = GameManager::instance;
    if (type == enums::Type::box) {
        if (productPlacedBox.empty()) return;
        productName = productPlacedBox.front() ? productPlacedBox.front()->name : std::string();
        productCount = int(productPlacedBox.size());
        Log::Debug("Produect Count in box" + std::to_string(productCount));
        if (gm) gm->SaveBoxData();
    } else if (type == enums::Type::Shelf) {
        if (productPlacedShelf.empty()) return;
        productName = productPlacedShelf.front() ? productPlacedShelf.front()->name : std::string();
        productCount = int(productPlacedShelf.size());
        if (gm) gm->SaveShelfData();
    }
}

// Unlike SaveProducts this also records an emptied section, with count 0. A null obj keeps the
// previous productName.
void InteractableObjects::MySaveProductsForCustomer(SceneObject* obj) {
    Log::Debug("MY SAVEEEE");
    if (type != enums::Type::Shelf) return;
    if (obj) productName = obj->name;
    productCount = int(productPlacedShelf.size());
    if (GameManager* gm = GameManager::instance) gm->SaveShelfData();
}

void InteractableObjects::PlaceTheProductOnTheShelf(SceneObject* product) {
    if (!product) return;
    productPlacedShelf.push_back(product);
    // The new item's slot is its list index: with three already placed the size becomes 4 and x is
    // 3. Past the last slot it lands at the section's own position.
    size_t x = productPlacedShelf.size() - 1;
    Transform* slot = x < productsPlaceHolderShelf.size() ? productsPlaceHolderShelf[x].Get() : nullptr;
    Vec3 to = slot ? slot->position() : transform().position();
    // The jump ends after this call returns, so the callback holds Refs and checks that both
    // objects still exist.
    Ref<SceneObject> item = product;
    Ref<InteractableObjects> section = this;
    DOJump(product->transform(), to, 0.5f, 1, 0.35f).SetEase(Ease::OutQuad).OnComplete([item, section] {
        // Each landing touches only its own product.
        if (!item || !section) return;
        item->transform().SetParent(&section->transform(), true);
        item->transform().SetLocalRotation(Quat(1, 0, 0, 0));
        if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::woosh1);
    });
    SetMeshLayer(*product, 0);
    // Saved while the product is still in the air: the count comes from the list, not from the
    // landing.
    SaveProducts();
}

void InteractableObjects::PlaceTheProductOnTheBox(SceneObject* product) {
    if (!product) return;
    productPlacedBox.push_back(product);
    size_t i = productPlacedBox.size() - 1;
    // Without a slot the product stays where it is but is still parented, counted and saved.
    if (Transform* slot = i < productsPlaceHolderBox.size() ? productsPlaceHolderBox[i].Get() : nullptr)
        product->transform().SetPositionAndRotation(slot->position(), slot->rotation());
    product->transform().SetParent(&transform(), true);
    SaveProducts();
}

void InteractableObjects::ListenToPriceChanges() {
    // Returning before GameManager exists leaves subscribed_ false, so a later call can still
    // subscribe; once set, the flag prevents a second subscription.
    if (type != enums::Type::Shelf || subscribed_ || !GameManager::instance) return;
    GameManager::instance->UpdatePrice.Add(this, &InteractableObjects::UpdateProductPrice);
    subscribed_ = true;
    UpdateProductPrice();
}
