/*
 * A tap hides the card, then calls the game manager and the UI, skipping either one that has no
 * instance.
 */
#include "game/customers/CreditCard.h"

#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"

MINIMART_COMPONENT(CreditCard)

void CreditCard::OnTap() {
    gameObject().SetActive(false);
    if (GameManager* gm = GameManager::instance) gm->CustomerUnHandMoney();
    if (UIManager* ui = UIManager::instance) {
        ui->ShowCardPanel();
        ui->SetMethodPayementCard();
    }
}
