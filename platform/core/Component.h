#pragma once
// Base of every behaviour attached to a scene object.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class FieldVisitor;
class Collision;

namespace detail {
int NextCastSlot();
// A small number per type asked for with Component::As, given on first use.
template <class T>
int CastSlot() {
    static const int slot = NextCastSlot();
    return slot;
}
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);  // copies authored state, never engine bookkeeping
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // Lifecycle steps; override only what is used.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}  // once per fixed physics step
    virtual void LateUpdate() {}
    // Also where a component undoes what its routines had half done: when its object goes
    // inactive or is destroyed, the engine stops the component's routines right after this,
    // without resuming them. (Disabling the component alone leaves its routines running.)
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics contact began with `other` (heard once per contact start).
    virtual void OnCollisionEnter(const Collision&) {}
    // A pointer tap that the UI did not take hit this object's collider.
    virtual void OnTap() {}

    // The authored fields, listed once: name and member.
    virtual void Fields(FieldVisitor&) {}
    // Registered type name ("GameManager"); used by scene files and dumps.
    virtual const char* TypeName() const = 0;
    // The per-frame steps this class overrides, a bit each: the engine calls only those
    // (a store has tens of thousands of components and few of them update). The type
    // helpers below work it out when compiling; anything else gets every step.
    enum : uint8_t { kFixedUpdateStep = 1, kUpdateStep = 2, kLateUpdateStep = 4, kEveryStep = 7 };
    virtual uint8_t FrameSteps() const { return kEveryStep; }
    virtual std::unique_ptr<Component> CloneComponent() const = 0;

    SceneObject& gameObject() const { return *owner_; }
    SceneObject* Owner() const { return owner_; }
    Transform& transform() const;

    // Behaviour enabled flag (Transform is always enabled).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Timed routines owned by this component; they end with its object or when it
    // becomes inactive. The routine runs at once up to its first wait.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Delayed call of a member function, by name for the log. Asked for from inside a delayed
    // call, the delay counts from when that call was due, not from the (later) frame it ran
    // in: a call that schedules itself again keeps its rate at any frame time.
    template <class T>
    void Invoke(void (T::*method)(), float delaySeconds, const char* name = "") {
        T* self = static_cast<T*>(this);
        ScheduleInvoke([self, method] { (self->*method)(); }, delaySeconds, name);
    }
    void CancelInvoke();
    bool IsInvoking() const;

    template <class T>
    T* GetComponent() const;

    // dynamic_cast<T*>(this), with the answer kept per type: the lookups made every frame
    // (GetComponent, the UI walk) do not compare type names again and again.
    template <class T>
    T* As();

protected:
    void ScheduleInvoke(std::function<void()> fn, float delay, const char* name);

private:
    friend class SceneObject;
    friend class Engine;
    friend class Scene;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool startQueued_ = false;
    uint64_t order_ = 0;          // creation order for Update
    static constexpr uint32_t kNoSlot = ~uint32_t(0);
    std::array<uint32_t, 4> listSlot_{kNoSlot, kNoSlot, kNoSlot, kNoSlot};  // in the engine's lists
    static constexpr int kCastSlots = 128;
    std::array<uint64_t, 2> castKnown_{};  // bit per CastSlot: answer kept
    std::array<uint64_t, 2> castIs_{};     // bit per CastSlot: is a T
};

template <class T>
T* Component::As() {
    if constexpr (std::is_base_of_v<T, Component>) {
        return this;
    } else {
        const int slot = detail::CastSlot<T>();
        if (slot >= kCastSlots) return dynamic_cast<T*>(this);
        const size_t word = size_t(slot) / 64;
        const uint64_t bit = uint64_t(1) << (slot % 64);
        if (castKnown_[word] & bit) {
            if (!(castIs_[word] & bit)) return nullptr;
            if constexpr (std::is_base_of_v<Component, T>)
                return static_cast<T*>(this);
            else
                return dynamic_cast<T*>(this);  // an interface beside Component
        }
        T* t = dynamic_cast<T*>(this);
        castKnown_[word] |= bit;
        if (t) castIs_[word] |= bit;
        return t;
    }
}

namespace detail {
// True when T's step is Component's own empty one. An override the check cannot see
// (private, say) counts as a step to call.
template <class T>
concept KeepsFixedUpdate = requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
template <class T>
concept KeepsUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
concept KeepsLateUpdate = requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };

template <class Derived>
uint8_t FrameStepsOf(const Component& self) {
    // A class derived from Derived may override more than Derived does.
    if (typeid(self) != typeid(Derived)) return Component::kEveryStep;
    uint8_t steps = 0;
    if constexpr (!KeepsFixedUpdate<Derived>) steps |= Component::kFixedUpdateStep;
    if constexpr (!KeepsUpdate<Derived>) steps |= Component::kUpdateStep;
    if constexpr (!KeepsLateUpdate<Derived>) steps |= Component::kLateUpdateStep;
    return steps;
}
}  // namespace detail

// CRTP helper: gives a component its type name and clone.
//   class GameManager : public platform::Behaviour<GameManager> { ... };
//   MINIMART_COMPONENT(GameManager)   // in the .cpp, registers it for scene files
template <class Derived>
class Behaviour : public Component {
public:
    const char* TypeName() const override;
    uint8_t FrameSteps() const override { return detail::FrameStepsOf<Derived>(*this); }
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace platform

#include "platform/core/ComponentRegistry.h"

template <class Derived>
const char* platform::Behaviour<Derived>::TypeName() const {
    return platform::ComponentTypeName<Derived>();
}
