/*
 * A tap on a product starts a coroutine that takes it off the game manager's books, charges for it
 * and destroys it after a short flight.
 */
#include "game/customers/Product.h"

#include "game/core/GameManager.h"
#include "game/core/ProductLIst.h"
#include "game/sound/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Tween.h"

using namespace platform;

MINIMART_COMPONENT(Product)

void Product::OnTap() {
    StartCoroutine(CheckProduct());
}

// Scanning: charge the player's price, fly to the checkout point, vanish a second later.
Routine Product::CheckProduct() {
    // Off before anything is charged: the object lives on for another second, and a second tap in
    // that time would charge it again.
    if (p_collider) p_collider->SetEnabled(false);
    if (Outline) Outline->SetEnabled(false);
    GameManager* gm = GameManager::instance;
    if (gm) {
        gm->RemoveProduct(&gameObject());
        float price = gm->GetProductPrice(gameObject().name);
        float cost = gm->productList ? gm->productList->GetProductOriginalPrice(gameObject().name) : 0.0f;
        gm->ledger.Scanned(gameObject().name, GameManager::Cents(price), GameManager::Cents(cost));
        gm->SetTotal(price);
        DOJump(transform(), gm->CheckOutPos(), 0.35f, 1, 0.65f);
    }
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::ClickProduct);
    // The 0.65 s jump fits inside this wait, leaving about 0.35 s at the checkout point.
    co_await WaitForSeconds(1);
    Destroy(&gameObject());
}
