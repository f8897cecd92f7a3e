#pragma once
// Component types by name, so scene and template files can name them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace platform {

class Component;

struct ComponentType {
    std::string name;
    const std::type_info* type = nullptr;
    std::function<std::unique_ptr<Component>()> create;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    void Register(ComponentType type);
    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(const std::type_info& type) const;
    const std::map<std::string, ComponentType>& All() const { return byName_; }

private:
    std::map<std::string, ComponentType> byName_;
};

namespace detail {
template <class T>
struct ComponentNameHolder {
    static inline const char* name = nullptr;
};
}  // namespace detail

template <class T>
const char* ComponentTypeName() {
    const char* n = detail::ComponentNameHolder<T>::name;
    return n ? n : typeid(T).name();
}

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        detail::ComponentNameHolder<T>::name = name;
        ComponentRegistry::Get().Register({name, &typeid(T), [] { return std::make_unique<T>(); }});
    }
};

}  // namespace platform

#define MINIMART_REGISTRAR_CAT2(a, b) a##b
#define MINIMART_REGISTRAR_CAT(a, b) MINIMART_REGISTRAR_CAT2(a, b)
// Registers a component class under its own name for scene files: MINIMART_COMPONENT(GameManager)
#define MINIMART_COMPONENT(T) MINIMART_COMPONENT_NAMED(T, #T)
// For classes inside a namespace: MINIMART_COMPONENT_NAMED(platform::Camera, "Camera")
#define MINIMART_COMPONENT_NAMED(T, NAME)                                                  \
    static const ::platform::ComponentRegistrar<T> MINIMART_REGISTRAR_CAT(minimart_component_, \
                                                                           __COUNTER__)(NAME);
