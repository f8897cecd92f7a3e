/*
 * Passes a component's enable changes, routines and delayed calls to the current engine, which
 * finds them again by the component's handle. Scheduling and stopping need a running engine;
 * flipping the enabled flag does not.
 */
#include "platform/core/Component.h"

#include <atomic>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

int detail::NextCastSlot() {
    static std::atomic<int> next{0};
    return next++;
}

// The copy's listSlot_ must start at kNoSlot, or Engine::Enlist would take it as already listed
// and skip it.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an engine or owner only the flag changes; CallEnable reads it when the object wakes.
    if (auto* e = Engine::CurrentOrNull(); e && owner_) e->OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy()) {
        Log::Warning("routine not started: " + (owner_ ? owner_->name : std::string("?")) + " is inactive");
        return {};
    }
    return Engine::Current().routines().Start(Handle(), std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& h) {
    if (h) Engine::Current().routines().Stop(h.Id());
}

void Component::StopAllCoroutines() { Engine::Current().routines().StopAll(Handle().get()); }

void Component::ScheduleInvoke(std::function<void()> fn, float delay, const char* name) {
    Engine& e = Engine::Current();
    // A call due at 1.00 s but run at 1.03 s, asking for 0.5 s more, gets 1.50 s, not 1.53 s.
    const int64_t from = e.routines().RunningCallDue().value_or(e.time().timeTicks);
    e.routines().Invoke(Handle(), std::move(fn), from + SecondsToTicks(delay), name ? name : "");
}

void Component::CancelInvoke() { Engine::Current().routines().CancelInvokes(Handle().get()); }
bool Component::IsInvoking() const { return Engine::Current().routines().HasInvokes(Handle().get()); }

}  // namespace platform
