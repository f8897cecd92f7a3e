#include "game/customers/NpcCustomer.h"

#include "game/core/GameManager.h"
#include "game/interaction/ShelfManager.h"

MINIMART_COMPONENT(NpcCustomer)

void NpcCustomer::ResetDistination() {
    GameManager* gm = GameManager::instance;
    if (gm && ShelfIndex >= 0 && size_t(ShelfIndex) < gm->shelfes.size()) {
        ShelfManager* unit = gm->shelfes[size_t(ShelfIndex)].Get();
        if (unit && !unit->shelfPositions.empty() && unit->shelfPositions[0]) target = unit->shelfPositions[0]->position();
    }
    isPlaceProductforBill = false;
}

void NpcCustomer::Leave() {
    customerState = enums::CustomerState::Leave;
    if (GameManager::instance) target = GameManager::instance->KillNPC();
}
