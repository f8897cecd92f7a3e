/*
 * Keeps one map from type name to factory, filled by the registrars and searched by name or by C++
 * type.
 */
#include "platform/core/ComponentRegistry.h"

#include <cstdio>

namespace platform {

ComponentRegistry& ComponentRegistry::Get() {
    // Built on the first call, so a static registrar in another source file can run before this
    // file's statics.
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Register(ComponentType type) {
    if (byName_.count(type.name)) {
        std::fprintf(stderr, "component type %s registered twice\n", type.name.c_str());
        return;
    }
    byName_.emplace(type.name, std::move(type));
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
    for (auto& [n, t] : byName_)
        if (*t.type == type) return &t;
    return nullptr;
}

}  // namespace platform
