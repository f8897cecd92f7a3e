/*
 * Runs an endless coroutine, begun in Start, that takes the boxes in turn, carries each to the
 * hold point and releases it with a push, while Update keeps turning the thrower.
 */
#include "platform/physics/BoxThrower.h"

#include "platform/anim/Animation.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/physics/Rigidbody.h"

MINIMART_COMPONENT_NAMED(platform::BoxThrower, "BoxThrower")

namespace platform {

void BoxThrower::Fields(FieldVisitor& v) {
    v("boxes", boxes);
    v("holdPoint", holdPoint);
    v("throwForce", throwForce);
    v("interval", interval);
    v("holdSeconds", holdSeconds);
    v("turnSpeed", turnSpeed);
}

void BoxThrower::Start() {
    StartCoroutine(Loop());
}

void BoxThrower::Update() {
    transform().Rotate({0, turnSpeed * Time::deltaTime(), 0});
}

Routine BoxThrower::Loop() {
    size_t next = 0;
    for (;;) {
        // Every continue below leads back to this wait, so the loop cannot spin without
        // suspending. With the defaults a throw takes 3 + 0.4 + 1 = 4.4 seconds.
        co_await WaitForSeconds(interval);
        if (boxes.empty() || !holdPoint) continue;
        Ref<Rigidbody> rb = boxes[next++ % boxes.size()];
        if (!rb || !rb->gameObject().activeInHierarchy()) continue;
        Transform& box = rb->transform();
        // Into the hands.
        rb->SetKinematic(true);
        box.SetParent(holdPoint.Get());
        DOLocalJump(box, Vec3(0), 0.45f, 1, 0.4f);
        DOLocalRotate(box, Vec3(0), 0.5f);
        co_await WaitForSeconds(0.4f);
        if (Animation* lid = rb->GetComponent<Animation>()) lid->Play("Open");
        co_await WaitForSeconds(holdSeconds);
        // Either reference may have gone empty while the coroutine was suspended.
        if (!rb || !holdPoint) continue;
        // And away.
        box.SetParent(nullptr);
        // The body must be dynamic before the push, because a kinematic body does not respond to
        // forces.
        rb->SetKinematic(false);
        rb->AddRelativeForce({0, 0, throwForce}, ForceMode::Force);
        if (Animation* lid = rb->GetComponent<Animation>()) lid->Play("Close_0");
        ++throws;
    }
}

}  // namespace platform
