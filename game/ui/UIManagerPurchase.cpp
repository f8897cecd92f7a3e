// The purchase panel's entry points on the HUD.
#include "game/ads/AdsManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/ShopManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

// The bindings of this class are split: the keypad's methods are registered in a block of their
// own in UIManagerCheckout.cpp.
MINIMART_METHODS(UIManager) {
    m("OpenPurcahsePanel", &UIManager::OpenPurcahsePanel);
    m("ClosePurchasePanel", &UIManager::ClosePurchasePanel);
}

namespace {
// An unassigned panel gives null quietly; only a panel without the component is worth a warning.
// Callers must check the result.
ShopManager* PanelShop(const Ref<SceneObject>& panel) {
    ShopManager* shop = panel ? panel->GetComponent<ShopManager>() : nullptr;
    if (panel && !shop) Log::Warning("UIManager: the purchase panel has no ShopManager");
    return shop;
}
}  // namespace

void UIManager::OpenPurcahsePanel() {
    AdsManager::ShowInterstitial();
    if (purcahsePanel) purcahsePanel->SetActive(true);
    // Selected after the panel is switched on, so the ShopManager is already active when it
    // changes category.
    if (ShopManager* shop = PanelShop(purcahsePanel)) shop->SelectCatagory(0);
}

void UIManager::ClosePurchasePanel() {
    if (purcahsePanel) purcahsePanel->SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::BackButtonClick);
}

// Differs from OpenPurcahsePanel in two ways: no interstitial is requested first, and category 1
// is selected instead of 0.
void UIManager::OpenPurchasePanelShortOfMoney() {
    if (purcahsePanel) purcahsePanel->SetActive(true);
    if (ShopManager* shop = PanelShop(purcahsePanel)) shop->SelectCatagory(1);
}
