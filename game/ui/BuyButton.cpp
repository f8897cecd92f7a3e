/*
 * Shows one product's box price and lock, and carries out its order. OnEnable renews the lock from
 * the shop level, Start computes the price and wires the click, and a click leads through Buy to
 * the BuyBuyBuy routine. That routine makes its refusal checks first, then queues the item, takes
 * the money, records the order and starts the delivery. It never waits between these steps, so the
 * balance and queue room it checked still hold when it pays.
 */
#include "game/ui/BuyButton.h"

#include <cmath>
#include <cstdio>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/core/ProductLIst.h"
#include "game/core/ShopLevelData.h"
#include "game/sound/SoundManager.h"
#include "game/ui/ShopManager.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"

using namespace platform;
using Prefs::Pref;

MINIMART_COMPONENT(BuyButton)

void BuyButton::Fields(FieldVisitor& v) {
    v("product", product);
    v("_price", _price);
    v("button", button);
    v("icon", icon);
    v("productPrice", productPrice);
    v("unlockedAtLevel", unlockedAtLevel);
    v("unlockStatusText", unlockStatusText);
    v("itemParticle", itemParticle);
}

std::string BuyButton::ProductName() const {
    return product ? product->name : std::string();
}

float BuyButton::BoxPrice(float unitCost) {
    // To the cent, so the caption and the charge agree (0.9 makes 8.1, not 8.0999).
    return float(std::round(double(unitCost) * 9.0 * 100.0) / 100.0);
}

std::string BuyButton::PriceText(float price) {
    char buf[48];
    // Seven significant digits hide float noise and %g drops trailing zeros, so the float nearest
    // 8.1 prints as "8.1$" and 27 as "27$".
    std::snprintf(buf, sizeof buf, "%.7g$", double(price));
    return buf;
}

void BuyButton::OnEnable() {
    // The lock follows the level each time the page or the panel is shown.
    GameManager* gm = GameManager::instance;
    // Without a controller the level is unknown and the entry stays locked.
    bool unlocked = gm && gm->shopLevel >= unlockedAtLevel;
    if (unlockStatusText) {
        if (!unlocked) unlockStatusText->SetText("Unlock At Lvl " + std::to_string(unlockedAtLevel));
        unlockStatusText->gameObject().SetActive(!unlocked);
    }
    if (button) button->SetInteractable(unlocked);
}

void BuyButton::Start() {
    if (button) button->onClick.listeners.Add(this, &BuyButton::OnClick);
    GameManager* gm = GameManager::instance;
    float cost = gm && gm->productList ? gm->productList->GetProductOriginalPrice(ProductName()) : 0.0f;
    // Replaces whatever productPrice was loaded through Fields; the caption and the later charge
    // both use this value.
    productPrice = BoxPrice(cost);
    if (_price) _price->SetText(PriceText(productPrice));
}

void BuyButton::Buy() {
    StartCoroutine(BuyBuyBuy());
}

Routine BuyButton::BuyBuyBuy() {
    GameManager* gm = GameManager::instance;
    SoundManager* sound = SoundManager::Instance;
    if (!gm) co_return;
    // A product the controller cannot box is refused before any money moves.
    std::string name = ProductName();
    if (!product || !gm->GetProductTemplate(name)) {
        Log::Warning("BuyButton: no product template named \"" + name + "\" to deliver; order refused");
        co_return;
    }
    // The price must be strictly below the balance, so a 27$ box needs more than 27$. Written as a
    // negation, the test also refuses a NaN price.
    if (!(productPrice < Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT))) {
        if (gm->shopManager) gm->shopManager->SelectCatagory(1);
        if (sound) sound->PlayUiClipByID(Clip::Reward);
        co_return;
    }
    if (!gm->PurchaseQueueHasRoom()) {
        if (UIManager::instance) UIManager::instance->ShowHintPanel(QueueFullHint, 2.0f);
        co_return;
    }
    if (sound) sound->PlayUiClipByID(Clip::Reward);
    if (itemParticle) itemParticle->Play();
    gm->GenerateBuyingProductQuiry(product.Get());
    Pref::DecreaseFloatPref(Pref::PREF_MONEY_COUNT, productPrice);
    gm->ledger.RecordOrder(name, GameManager::Cents(productPrice));
    // Started on the controller rather than on this button, and given the price actually charged.
    gm->StartCoroutine(gm->MakeDeliveryCo(gm->timeWaitingDelivery, this, product.Get(), productPrice));
    if (TutorialManager* t = TutorialManager::AtTask(1)) t->NextTarget();
    co_return;
}
