/*
 * On waking, replaces any authored startPose with a corner offset that ignores the object's
 * rotation.
 */
#include "game/interaction/ProductPlaceScript.h"

#include "platform/core/SceneObject.h"

using namespace platform;

MINIMART_COMPONENT(ProductPlaceScript)

void ProductPlaceScript::Awake() {
    startPose = transform().position() + Vec3(-x_Axis / 2 + 0.1f, -y_Axis / 2 + 0.1f, -z_Axis / 2 + 0.1f);
}
