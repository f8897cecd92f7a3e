#include "game/interaction/ShelfManager.h"

MINIMART_COMPONENT(ShelfManager)
