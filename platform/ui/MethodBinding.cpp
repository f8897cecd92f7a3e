/*
 * Finds and runs the component methods that scene data names. Register collects fill functions by
 * class, and Find runs them into a table the first time that class is asked for.
 * MethodCall::Invoke walks the target's components, takes the method's invoker from the table and
 * passes it the argument, which the ParseArgument overloads convert to the parameter's type.
 */
#include "platform/ui/MethodBinding.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {

namespace detail {
bool ParseArgument(const CallArgument& a, int& out) {
    if (!a.hasText) {
        if (!a.dynamicValue) return false;
        // An event value loses its fraction, so 2.9 becomes 2.
        out = static_cast<int>(*a.dynamicValue);
        return true;
    }
    const char* s = a.text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // The whole text must be a number: "3" passes, "3x" does not. The explicit limits matter where
    // long is wider than int; errno is cleared beforehand because strtol leaves it alone on
    // success.
    if (end == s || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}
bool ParseArgument(const CallArgument& a, float& out) {
    if (!a.hasText) {
        if (!a.dynamicValue) return false;
        out = *a.dynamicValue;
        return true;
    }
    const char* s = a.text.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s || *end != '\0') return false;
    out = v;
    return true;
}
bool ParseArgument(const CallArgument& a, bool& out) {
    if (!a.hasText) {
        if (!a.dynamicValue) return false;
        out = *a.dynamicValue != 0;
        return true;
    }
    // Only these four exact spellings count; "True" is refused.
    if (a.text == "true" || a.text == "1")
        out = true;
    else if (a.text == "false" || a.text == "0")
        out = false;
    else
        return false;
    return true;
}
// Never fails: with neither text nor event value the method gets an empty string. An event value
// of 0.5 arrives as "0.500000".
bool ParseArgument(const CallArgument& a, std::string& out) {
    if (!a.hasText && a.dynamicValue) {
        out = std::to_string(*a.dynamicValue);
        return true;
    }
    out = a.text;
    return true;
}
}  // namespace detail

std::vector<std::string> MethodTable::Names() const {
    std::vector<std::string> out;
    for (auto& [name, _] : methods_) out.push_back(name);
    return out;
}

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::type_index, std::vector<std::function<void(MethodTable&)>>> fillers;
    std::map<std::type_index, std::unique_ptr<MethodTable>> tables;
};
// Built on first use, so registrars that run during static initialisation in other source files
// find it ready.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

void MethodRegistry::Register(const std::type_info& type, std::function<void(MethodTable&)> fill) {
    std::lock_guard lock(Reg().mutex);
    Reg().fillers[std::type_index(type)].push_back(std::move(fill));
    // Drops the built table so the next Find includes the new methods. A pointer from an earlier
    // Find for this class is invalid after this.
    Reg().tables.erase(std::type_index(type));
}

const MethodTable* MethodRegistry::Find(const std::type_info& type) {
    Registry& r = Reg();
    std::lock_guard lock(r.mutex);
    std::type_index key(type);
    if (auto it = r.tables.find(key); it != r.tables.end()) return it->second.get();
    auto f = r.fillers.find(key);
    if (f == r.fillers.end()) return nullptr;
    auto table = std::make_unique<MethodTable>();
    // Runs with the registry locked, so a fill function must not call Register or Find. If two
    // fill functions list the same name, the later one wins.
    for (auto& fill : f->second) fill(*table);
    return (r.tables[key] = std::move(table)).get();
}

bool MethodCall::Invoke(std::optional<float> dynamicValue) const {
    auto fail = [&](const std::string& why) {
        // The flag is not reset here, so later failures of this call stay silent even when the
        // reason differs; they still return false.
        if (!reported_) {
            reported_ = true;
            Log::Warning("UI call " + component + "." + method + " on \"" +
                         (target ? target->Path() : std::string("(missing object)")) + "\": " + why);
        }
        return false;
    };
    SceneObject* obj = target.Get();
    if (!obj || obj->IsDestroying()) return fail("the target object does not exist");
    // Authored text wins over the event's value: with "3" authored, a slider moved to 0.5 still
    // passes 3.
    CallArgument arg{argument, hasArgument(), dynamicValue};
    for (const auto& c : obj->components()) {
        if (c->IsDestroying()) continue;
        if (!component.empty() && component != c->TypeName()) continue;
        const MethodTable* table = MethodRegistry::Find(typeid(*c));
        const MethodTable::Invoker* inv = table ? table->Find(method) : nullptr;
        if (!inv) {
            // With no component named, the search goes on to the next one. A named component
            // settles it at the first match, even if another of the same type follows.
            if (component.empty()) continue;
            return fail("the component lists no such method");
        }
        std::string error;
        if (!(*inv)(*c, arg, error)) return fail(error);
        return true;
    }
    return fail(component.empty() ? "no component of the object has this method"
                                  : "the object has no such component");
}

}  // namespace platform
