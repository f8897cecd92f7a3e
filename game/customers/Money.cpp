/*
 * On a tap the cash hides itself, then reports to the GameManager and the UIManager, each skipped
 * when absent.
 */
#include "game/customers/Money.h"

#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"

MINIMART_COMPONENT(Money)

void Money::OnTap() {
    gameObject().SetActive(false);
    if (GameManager* gm = GameManager::instance) {
        gm->SetReceied();
        gm->CustomerUnHandMoney();
    }
    if (UIManager* ui = UIManager::instance) {
        ui->ShowChnagePanel();
        ui->SetMethodPayementCash();
    }
}
