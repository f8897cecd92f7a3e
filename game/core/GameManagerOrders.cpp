// Ordering and delivery: the waiting items of the HUD queue, the delivery routine and
// the boxes it brings to the delivery point.
#include "game/core/GameManager.h"
#include "game/core/ProductLIst.h"
#include "game/ui/BuyButton.h"
#include "game/ui/ProductWaitingSlider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

void GameManager::GenerateBuyingProductQuiry(SceneObject* product) {
    if (!waitingProductForInstantiat || !rectWaitingProduct) {
        Log::Warning("GameManager: no waiting-item template or HUD queue; the order is not shown");
        return;
    }
    SceneObject* item = Instantiate(*waitingProductForInstantiat, rectWaitingProduct.Get());
    auto* slider = item->GetComponent<ProductWaitingSlider>();
    if (!slider || !product) return;
    slider->productName = product->name;
    slider->SetIconForQuiry(productList ? productList->GetProductSprite(product->name) : std::string());
}

void GameManager::MakeDelivery(float delay, BuyButton* btn, SceneObject* _product, float productPrice) {
    StartCoroutine(MakeDeliveryCo(delay, btn, _product, productPrice));
}

Routine GameManager::MakeDeliveryCo(float delay, BuyButton* btn, SceneObject* _product, float productPrice) {
    // The button and the template may be gone when the wait is over.
    Ref<BuyButton> button(btn);
    Ref<SceneObject> product(_product);
    co_await WaitForSeconds(delay);
    if (button && button->button) button->button->SetInteractable(true);
    if (product) GenerateBoxProduct(product.Get(), productPrice);
    ledger.CountDelivery();
    IncreaseShopPoints(30);
}

InteractableObjects* GameManager::GenerateBoxProduct(SceneObject* product, float /*price*/) {
    if (!product) return nullptr;
    InteractableObjects* box = CreateDeliveredBox(*product, product->name, 0);
    if (!box) return nullptr;
    // Full: one product per place; the box's own start-up fills them.
    box->productCount = int(box->productsPlaceHolderBox.size());
    SaveBoxData();
    return box;
}

InteractableObjects* GameManager::GenerateBoxByName(const std::string& p_name) {
    SceneObject* tmpl = GetProductTemplate(p_name);
    if (!tmpl || !boxPrefab) {
        Log::Warning("GameManager: no box of \"" + p_name + "\" (no such product template or no box template)");
        return nullptr;
    }
    SceneObject* obj = Instantiate(*boxPrefab, generateProcutPose.Get());
    InteractableObjects* box = obj->GetComponent<InteractableObjects>();
    if (box) box->_mainProduct = tmpl;
    return box;
}

int GameManager::WaitingOrderCount() const {
    if (!rectWaitingProduct) return 0;
    int n = 0;
    // An item destroyed this frame has already left the queue.
    for (Transform* child : rectWaitingProduct->children())
        if (!child->gameObject().IsDestroying()) ++n;
    return n;
}

bool GameManager::PurchaseQueueHasRoom() const {
    std::optional<int> limit = shopLevelData ? shopLevelData->LimitForLevel(shopLevel) : std::nullopt;
    return !limit || WaitingOrderCount() <= *limit;
}
