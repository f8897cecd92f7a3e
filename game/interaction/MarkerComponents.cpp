/*
 * Applies MINIMART_COMPONENT once to each of four empty marker classes.
 */
#include "game/interaction/MarkerComponents.h"

MINIMART_COMPONENT(Door)
MINIMART_COMPONENT(BoxScript)
MINIMART_COMPONENT(GetCashTrigger)
MINIMART_COMPONENT(ShelfBuyer)
