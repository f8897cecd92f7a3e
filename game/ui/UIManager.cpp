#include "game/ui/UIManager.h"

MINIMART_COMPONENT(UIManager)
