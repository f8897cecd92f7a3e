#pragma once
// Base of everything a Ref can point at (scene objects and components), and
// the weak reference itself.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace platform {

class Object;

// Shared between an object and every Ref to it; cleared when the object dies.
struct ObjectHandle {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    Object(const Object&);             // a copy is a new object with its own identity
    Object& operator=(const Object&);  // identity is never assigned
    virtual ~Object();

    uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }
    // Destroy() was called; the object stays readable until the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    friend class Engine;
    friend class Scene;
    bool destroying_ = false;

private:
    uint64_t id_;
    std::shared_ptr<ObjectHandle> handle_;
};

// Type-erased part of a Ref, used by the field tables (loading, clone remapping, dumps).
class RefBase {
public:
    virtual ~RefBase() = default;
    Object* Target() const { return handle_ ? handle_->target : nullptr; }
    explicit operator bool() const { return Target() != nullptr; }
    void Reset() { handle_.reset(); }
    // Points this ref at `obj` if it has the right type (for component refs the
    // matching component on a scene object is looked up). Returns false on a mismatch.
    virtual bool AssignObject(Object* obj) = 0;
    // Name of the referenced type, for error messages.
    virtual const char* TypeName() const = 0;

protected:
    void SetHandle(const Object* obj) { handle_ = obj ? obj->Handle() : nullptr; }
    std::shared_ptr<ObjectHandle> handle_;
};

class SceneObject;
class Component;

// Implemented in SceneObject.cpp: resolves a SceneObject or one of its components.
Object* ResolveRefTarget(Object* obj, const std::type_info& wanted, bool (*matches)(Object*));
const char* TypeDisplayName(const std::type_info& t);

// A weak reference. Reads as empty once its target has been destroyed, so
// `if (ref)` is the "is it still there" test used throughout the game.
template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) { Set(obj); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) {
        Set(other.Get());
    }

    T* Get() const { return Cast(Target()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }

    Ref& operator=(T* obj) {
        Set(obj);
        return *this;
    }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }

    bool AssignObject(Object* obj) override {
        if (!obj) {
            Reset();
            return true;
        }
        Object* r = ResolveRefTarget(obj, typeid(T), &Matches);
        if (!r) return false;
        Set(Cast(r));
        return true;
    }
    const char* TypeName() const override { return TypeDisplayName(typeid(T)); }

private:
    // T is an object type, or an interface that some component implements (a lower layer
    // naming what it needs of a higher one, e.g. MoveStick): that one is cast across.
    static constexpr bool kIsObject = std::is_base_of_v<Object, T>;
    static T* Cast(Object* o) {
        if constexpr (kIsObject)
            return static_cast<T*>(o);
        else
            return dynamic_cast<T*>(o);
    }
    static bool Matches(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
    void Set(T* obj) {
        // Cast through Object keeps the pointer adjustment right for T.
        if constexpr (kIsObject)
            SetHandle(obj ? static_cast<const Object*>(obj) : nullptr);
        else
            SetHandle(obj ? dynamic_cast<const Object*>(obj) : nullptr);
    }
};

}  // namespace platform
