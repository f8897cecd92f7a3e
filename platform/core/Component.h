#pragma once
// Base of every behaviour attached to a scene object.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class FieldVisitor;
class Collision;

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

    // Delayed call of a member function, by name for the log.
    template <class T>
    void Invoke(void (T::*method)(), float delaySeconds, const char* name = "") {
        T* self = static_cast<T*>(this);
        ScheduleInvoke([self, method] { (self->*method)(); }, delaySeconds, name);
    }
    void CancelInvoke();
    bool IsInvoking() const;

    template <class T>
    T* GetComponent() const;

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
};

// CRTP helper: gives a component its type name and clone.
//   class GameManager : public platform::Behaviour<GameManager> { ... };
//   MINIMART_COMPONENT(GameManager)   // in the .cpp, registers it for scene files
template <class Derived>
class Behaviour : public Component {
public:
    const char* TypeName() const override;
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
