#include "game/interaction/MarkerComponents.h"

MINIMART_COMPONENT(Door)
MINIMART_COMPONENT(BoxScript)
MINIMART_COMPONENT(GetCashTrigger)
MINIMART_COMPONENT(ShelfBuyer)
MINIMART_COMPONENT(BoardFaces)

bool BoardFaces::ShowsOpen() const {
    // At rest the board's forward axis points into the store; turned half round, to the street.
    return transform().forward().z < 0;
}

void BoardFaces::Update() {
    bool open = ShowsOpen();
    if (openFaces && openFaces->activeSelf() != open) openFaces->SetActive(open);
    if (closedFaces && closedFaces->activeSelf() == open) closedFaces->SetActive(!open);
}
