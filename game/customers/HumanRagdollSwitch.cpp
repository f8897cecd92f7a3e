/*
 * Throws a ragdoll by aiming the locator at it and pushing its bodies along that heading, tilted
 * upward.
 */
#include "game/customers/HumanRagdollSwitch.h"

#include <vector>

#include "platform/physics/Rigidbody.h"

MINIMART_COMPONENT(HumanRagdollSwitch)

using namespace platform;

void HumanRagdollSwitch::OnHit(const Vec3&, const Quat&, Transform*) {}

void HumanRagdollSwitch::CopyVelocitiesToRagdoll(SceneObject* ragdoll, Transform* locator) {
    if (!ragdoll || !locator) return;
    locator->LookAt(ragdoll->transform().position());
    Vec3 d = locator->forward() + Vec3(0, 1, 0);
    float len = glm::length(d);
    // A level forward (0, 0, 1) gives about (0, 0.71, 0.71); straight down cancels to zero, which
    // cannot be normalised.
    d = len > 1e-5f ? d / len : Vec3(0);
    std::vector<Rigidbody*> bodies;
    ragdoll->GetComponentsInChildren<Rigidbody>(bodies);
    for (Rigidbody* rb : bodies) rb->AddForce(d * 20.0f, ForceMode::Impulse);
}
