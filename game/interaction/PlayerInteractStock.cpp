// Stocking: while the interact button is held on a section, one product every 0.2 s
// jumps from the box in the hands into the section's next free slot. Take-back moves
// the section's last product into the held box.
#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Tween.h"

using namespace platform;

namespace {

InteractableObjects* Kind(SceneObject* o, enums::Type type) {
    InteractableObjects* c = o ? o->GetComponent<InteractableObjects>() : nullptr;
    return c && c->type == type ? c : nullptr;
}

}  // namespace

bool PlayerInteract::IsItSameProduct(const SceneObject* obj1, const SceneObject* obj2) {
    return obj1 && obj2 && obj1->name == obj2->name;
}

void PlayerInteract::PlaceProducts() {
    // The target may have changed or gone while the button is held; then the repetition ends.
    InteractableObjects* section = Kind(newtarget.Get(), enums::Type::Shelf);
    InteractableObjects* box = Kind(pickedObject.Get(), enums::Type::box);
    if (!section || section->GetInteractableState() == enums::State::full) return;
    if (!placeProducts) return;
    if (!box || box->productPlacedBox.empty()) return;
    SceneObject* product = box->productPlacedBox.back().Get();
    if (!product) {
        box->productPlacedBox.pop_back();  // destroyed meanwhile; nothing to move
        return;
    }
    if (!section->productPlacedShelf.empty() &&
        !IsItSameProduct(section->productPlacedShelf.front().Get(), product))
        return;
    box->productPlacedBox.pop_back();
    box->productCount = int(box->productPlacedBox.size());
    if (GameManager* gm = GameManager::instance) gm->SaveBoxData();
    section->PlaceTheProductOnTheShelf(product);
    section->UpdateProductPrice();
    // Not cancelled by a release: a press within 0.2 s runs a second repetition beside it.
    if (placeProducts) Invoke(&PlayerInteract::PlaceProducts, 0.2f, "PlaceProducts");
    if (box->productCount == 0)
        if (TutorialManager* t = TutorialManager::AtTask(3)) t->NextTarget();
}

void PlayerInteract::TakeBackPlacedProducts() {
    InteractableObjects* section = Kind(newtarget.Get(), enums::Type::Shelf);
    InteractableObjects* box = Kind(pickedObject.Get(), enums::Type::box);
    if (!section || !box) return;
    if (section->productPlacedShelf.empty()) return;
    SceneObject* product = section->productPlacedShelf.back().Get();
    if (!product) return;
    if (!box->productPlacedBox.empty() && !IsItSameProduct(box->productPlacedBox.front().Get(), product))
        return;
    // A box has no slot beyond its last one.
    if (box->productPlacedBox.size() >= box->productsPlaceHolderBox.size()) return;
    section->productPlacedShelf.pop_back();
    // A product still in the air from stocking would land back on the section.
    Engine::Current().tweens().KillAll(product->transform().Handle().get());
    if (!section->productPlacedShelf.empty())
        section->SaveProducts();
    else
        section->MySaveProductsForCustomer(product);
    box->PlaceTheProductOnTheBox(product);
}

void PlayerInteract::UpdateTakeBackButton() {
    if (!takeBackButton) return;
    InteractableObjects* section = Kind(newtarget.Get(), enums::Type::Shelf);
    InteractableObjects* box = Kind(pickedObject.Get(), enums::Type::box);
    // Only where a take-back would move something: a product on the section, a free slot in
    // the box, and the box empty or holding that same product.
    bool show = section && box && !section->productPlacedShelf.empty() &&
                box->productPlacedBox.size() < box->productsPlaceHolderBox.size() &&
                (box->productPlacedBox.empty() ||
                 IsItSameProduct(box->productPlacedBox.front().Get(), section->productPlacedShelf.back().Get()));
    if (takeBackButton->activeSelf() != show) takeBackButton->SetActive(show);
}
