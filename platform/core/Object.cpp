/*
 * Gives scene objects and components an identity and a shared handle that weak references read.
 * The constructor points the handle at the object and the destructor clears it, so a Ref that
 * outlives its target reads as empty. ResolveRefTarget is what lets a Ref accept either a scene
 * object or one of its components.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>
#include <cstdlib>
#include <map>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
uint64_t NextId() {
    static uint64_t next = 1;  // game loop thread only
    return next++;
}
}  // namespace

Object::Object() : id_(NextId()), handle_(std::make_shared<ObjectHandle>()) { handle_->target = this; }
// Delegating makes a fresh id and handle, so Refs to the source never follow the copy.
Object::Object(const Object&) : Object() {}
Object& Object::operator=(const Object&) { return *this; }
Object::~Object() { handle_->target = nullptr; }

Object* ResolveRefTarget(Object* obj, const std::type_info&, bool (*matches)(Object*)) {
    if (!obj) return nullptr;
    if (matches(obj)) return obj;
    // A scene object stands for its component of the wanted type, and a
    // component for its scene object (or a sibling component).
    SceneObject* so = dynamic_cast<SceneObject*>(obj);
    if (!so) {
        if (auto* c = dynamic_cast<Component*>(obj)) so = c->Owner();
    }
    if (!so) return nullptr;
    if (matches(so)) return so;
    for (auto& c : so->components())
        if (matches(c.get())) return c.get();
    return nullptr;
}

const char* TypeDisplayName(const std::type_info& t) {
    if (const ComponentType* ct = ComponentRegistry::Get().Find(t)) return ct->name.c_str();
    static std::map<const std::type_info*, std::string> cache;
    auto it = cache.find(&t);
    if (it == cache.end()) {
        int status = 0;
        char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
        // __cxa_demangle returns a malloc'ed buffer. The map copies it into a string before the
        // free, and map nodes do not move, so the returned c_str() stays valid.
        it = cache.emplace(&t, status == 0 && d ? d : t.name()).first;
        std::free(d);
    }
    return it->second.c_str();
}

}  // namespace platform
