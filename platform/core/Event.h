#pragma once
// A multicast action: listeners are added and removed by identity (object and method).
// A listener whose object has been destroyed is skipped and dropped.

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

template <class... Args>
class Event {
public:
    template <class T>
    void Add(T* obj, void (T::*method)(Args...)) {
        listeners_.push_back({Key(obj, method), static_cast<Object*>(obj)->Handle(),
                              [obj, method](Args... a) { (obj->*method)(a...); }});
    }
    template <class T>
    void Remove(T* obj, void (T::*method)(Args...)) {
        auto key = Key(obj, method);
        // Like a delegate, removing takes off the last matching subscription only.
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (it->key == key) {
                listeners_.erase(std::next(it).base());
                return;
            }
    }
    // Free-standing listener (not tied to an object); removed with Clear only.
    void Add(std::function<void(Args...)> fn) { listeners_.push_back({{}, nullptr, std::move(fn)}); }

    void Invoke(Args... args) {
        auto copy = listeners_;  // listeners may add or remove while we call
        for (auto& l : copy) {
            if (l.owner && !l.owner->target) continue;
            l.fn(args...);
        }
        std::erase_if(listeners_, [](const Listener& l) { return l.owner && !l.owner->target; });
    }
    void operator()(Args... args) { Invoke(args...); }
    size_t Count() const { return listeners_.size(); }
    bool Empty() const { return listeners_.empty(); }
    void Clear() { listeners_.clear(); }

private:
    struct IdKey {
        const void* obj = nullptr;
        std::vector<unsigned char> method;
        bool operator==(const IdKey&) const = default;
    };
    template <class T, class M>
    static IdKey Key(T* obj, M method) {
        IdKey k;
        k.obj = obj;
        k.method.resize(sizeof(M));
        std::memcpy(k.method.data(), &method, sizeof(M));
        return k;
    }
    struct Listener {
        IdKey key;
        std::shared_ptr<ObjectHandle> owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Listener> listeners_;
};

}  // namespace platform
