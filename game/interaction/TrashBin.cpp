#include "game/interaction/TrashBin.h"

#include "game/sound/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

MINIMART_COMPONENT(TrashBin)

void TrashBin::OnCollisionEnter(const Collision& collision) {
    // The box is the body, whichever of its colliders touched the bin.
    SceneObject* other = collision.rigidbody ? collision.rigidbody->Owner() : collision.gameObject;
    if (!other || !other->CompareTag("Box")) return;
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::trash);
    other->SetActive(false);
}
