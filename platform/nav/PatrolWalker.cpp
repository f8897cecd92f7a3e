/*
 * Alternates between walking to a point and standing at it, advancing a little each frame. Start
 * caches the agent and animator found on the same object; Update drives the agent until it reports
 * arrival, then lets the wait run out and moves next_ on. That counter picks both the point and
 * the gesture.
 */
#include "platform/nav/PatrolWalker.h"

#include "platform/anim/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"

MINIMART_COMPONENT_NAMED(platform::PatrolWalker, "PatrolWalker")

namespace platform {

void PatrolWalker::Fields(FieldVisitor& v) {
    v("points", points);
    v("gestures", gestures);
    v("waitSeconds", waitSeconds);
    v("walkSpeedParameter", walkSpeedParameter);
}

void PatrolWalker::Start() {
    agent_ = GetComponent<NavMeshAgent>();
    animator_ = GetComponent<Animator>();
}

void PatrolWalker::Update() {
    if (!agent_ || points.empty()) return;
    Transform* target = points[next_ % points.size()].Get();
    if (!target) {
        // An empty reference is passed over, one per frame, so it cannot stall the patrol.
        ++next_;
        return;
    }
    Vec3 dest = target->position();
    if (!standing_) {
        agent_->SetDestination(dest);
        if (animator_)
            animator_->SetFloat("Speed", glm::length(agent_->velocity()) > 0.05f ? walkSpeedParameter : 0.0f);
        if (!agent_->arrived()) return;
        Vec3 p = transform().position();
        ++arrivals;
        if (p.x == dest.x && p.z == dest.z) ++exactArrivals;
        standing_ = true;
        waited_ = 0;
        if (animator_) {
            animator_->SetFloat("Speed", 0);
            // With 3 points and 2 gestures, next_ = 3 means point 0 with gesture 1.
            if (!gestures.empty()) animator_->Play(gestures[(next_) % gestures.size()]);
        }
        return;
    }
    waited_ += Time::deltaTime();
    if (waited_ >= waitSeconds) {
        standing_ = false;
        ++next_;
    }
}

}  // namespace platform
