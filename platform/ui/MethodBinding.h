#pragma once
// Calls from scene data into game methods: how a button in a scene file reaches
// `GameManager.PlayUISoundWithClick(clip)` or `PlayerInteract.IntercatWithObject()`.
//
// 1. A component class lists, once, the methods scene data may call (in its .cpp,
//    next to MINIMART_COMPONENT):
//
//        MINIMART_METHODS(PlayerInteract) {
//            m("IntercatWithObject", &PlayerInteract::IntercatWithObject);
//            m("OnPressdownIntractbtn", &PlayerInteract::OnPressdownIntractbtn);
//        }
//
//    Methods return void and take no argument or one int, float, bool, enum or string
//    (by value or const reference). A lambda `void(T&, Arg)` works too, for overloads.
//
// 2. An event field of a widget holds a list of calls, each a record:
//
//        "onClick": [ { "target": "Managers/GameManager", "component": "GameManager",
//                       "method": "PlayUISoundWithClick", "argument": "3" } ]
//
//    "target" is the object's path, "component" its registered type name (may be left
//    out: the first component of the object that has the method), "argument" the text
//    of the argument, converted to the parameter's type. An event that carries a value
//    (a slider's new value) passes it when "argument" is left out.
//
// 3. Game code adds C++ listeners at run time with the event's `listeners`
//    (a platform::Event): button->onClick.listeners.Add(this, &UIManager::PauseClick).
//
// A call that cannot be resolved (no object, component or method, or an argument that
// does not convert) is logged once with its names and skipped; the other calls still run.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

namespace platform {

// The argument a call receives: authored text, or the event's own value.
struct CallArgument {
    std::string text;
    bool hasText = false;
    std::optional<float> dynamicValue;
};

namespace detail {
bool ParseArgument(const CallArgument& a, int& out);
bool ParseArgument(const CallArgument& a, float& out);
bool ParseArgument(const CallArgument& a, bool& out);
bool ParseArgument(const CallArgument& a, std::string& out);
template <class P>
bool ParseAny(const CallArgument& a, P& out) {
    if constexpr (std::is_enum_v<P>) {
        int v = 0;
        if (!ParseArgument(a, v)) return false;
        out = static_cast<P>(v);
        return true;
    } else if constexpr (std::is_same_v<P, double>) {
        float f = 0;
        if (!ParseArgument(a, f)) return false;
        out = f;
        return true;
    } else {
        return ParseArgument(a, out);
    }
}
}  // namespace detail

class MethodTable {
public:
    // Returns false with `error` when the argument does not fit.
    using Invoker = std::function<bool(Component&, const CallArgument&, std::string& error)>;

    template <class T>
    void operator()(const char* name, void (T::*method)()) {
        methods_[name] = [method](Component& c, const CallArgument&, std::string&) {
            (static_cast<T&>(c).*method)();
            return true;
        };
    }
    template <class T, class P>
    void operator()(const char* name, void (T::*method)(P)) {
        Add<T, std::remove_cvref_t<P>>(name, [method](T& t, std::remove_cvref_t<P> v) { (t.*method)(v); });
    }
    template <class T, class P>
    void Add(const char* name, std::function<void(T&, P)> fn) {
        methods_[name] = [fn](Component& c, const CallArgument& a, std::string& error) {
            P value{};
            if (!detail::ParseAny(a, value)) {
                error = a.hasText ? "the argument \"" + a.text + "\" does not fit the method"
                                  : "the method needs an argument";
                return false;
            }
            fn(static_cast<T&>(c), value);
            return true;
        };
    }
    template <class T, class F>
    requires std::is_invocable_v<F, T&>
    void operator()(const char* name, F fn) {
        methods_[name] = [fn](Component& c, const CallArgument&, std::string&) {
            fn(static_cast<T&>(c));
            return true;
        };
    }

    const Invoker* Find(const std::string& name) const {
        auto it = methods_.find(name);
        return it == methods_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Invoker> methods_;
};

class MethodRegistry {
public:
    static void Register(const std::type_info& type, std::function<void(MethodTable&)> fill);
    // The table of a component's exact class (built on first use); nullptr when it has none.
    static const MethodTable* Find(const std::type_info& type);
};

// One authored call.
struct MethodCall {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    std::string argument;
    bool hasArgument() const { return !argument.empty(); }
    void Fields(FieldVisitor& v) {
        v("target", target);
        v("component", component);
        v("method", method);
        v("argument", argument);
    }
    // False (logged once) when it could not be made.
    bool Invoke(std::optional<float> dynamicValue = std::nullopt) const;

private:
    mutable bool reported_ = false;
};

// An event of a widget: authored calls plus run-time C++ listeners.
template <class... Args>
class UIEvent {
public:
    UIEvent() = default;
    // A copy (a cloned template) keeps the authored calls; run-time listeners belong to
    // the original's subscribers and stay with it.
    UIEvent(const UIEvent& o) : calls(o.calls) {}
    UIEvent& operator=(const UIEvent& o) {
        calls = o.calls;
        return *this;
    }

    Event<Args...> listeners;
    std::vector<MethodCall> calls;

    void Invoke(Args... args) {
        // By index: a handler may change the list while it runs.
        for (size_t i = 0; i < calls.size(); ++i) {
            if constexpr (sizeof...(Args) == 1)
                calls[i].Invoke(static_cast<float>(args)...);
            else
                calls[i].Invoke();
        }
        listeners.Invoke(args...);
    }
    size_t Count() const { return calls.size() + listeners.Count(); }
};

template <class T>
struct MethodsRegistrar {
    explicit MethodsRegistrar(void (*fill)(MethodTable&)) { MethodRegistry::Register(typeid(T), fill); }
};

}  // namespace platform

// Lists the methods of component class T that scene data may call; the body uses `m`.
#define MINIMART_METHODS(T)                                                                         \
    static void MINIMART_REGISTRAR_CAT(minimart_methods_fill_, __LINE__)(::platform::MethodTable&); \
    static const ::platform::MethodsRegistrar<T> MINIMART_REGISTRAR_CAT(                            \
        minimart_methods_, __LINE__)(&MINIMART_REGISTRAR_CAT(minimart_methods_fill_, __LINE__));    \
    static void MINIMART_REGISTRAR_CAT(minimart_methods_fill_,                                      \
                                       __LINE__)([[maybe_unused]] ::platform::MethodTable & m)
