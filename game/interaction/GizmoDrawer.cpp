/*
 * Applies the component macro to GizmoDrawer, whose code is in its header.
 */
#include "game/interaction/GizmoDrawer.h"

MINIMART_COMPONENT(GizmoDrawer)
