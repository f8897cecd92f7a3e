/*
 * Owns a list of components and answers typed lookups on the object itself, down through its
 * children or up through its parents. The tree links live in the Transform, so each walk goes from
 * transform to transform and back to the object. Downward searches also consult the cached active
 * flag. Construction is private, leaving it to the friend classes.
 */
#pragma once
// A named object in a scene: tag, layer, active flag, transform, components, children.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Scene;

class SceneObject final : public Object {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(const std::string& t) const { return tag == t; }

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    // Path of names from the scene root, with "[i]" where a name repeats among siblings.
    std::string Path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        // Ownership moves into components_ before the raw pointer is returned, and in a live scene
        // the engine has already been told of the component by then.
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        // Scans in attach order, so the first match wins. Components being destroyed can still be
        // in the list and are passed over.
        for (auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole subtree, since its children cannot be
        // active in the hierarchy either.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_->children())
            if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        // Appends to `out` without clearing it, which lets the recursion share one vector.
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* ch : transform_->children())
            ch->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts at this object, not its parent, and ignores active state.
        for (const SceneObject* o = this; o; o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // The raw list, including components that are being destroyed, which the typed lookups skip.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    SceneObject(Scene* scene, std::string name);
    void RefreshActiveInHierarchy(bool parentActive);

    Scene* scene_ = nullptr;
    size_t sceneIndex_ = 0;  // slot in the owning scene's object list
    bool activeSelf_ = true;
    // Cached result of activeSelf_ combined with the parent's activeInHierarchy_; roots count
    // their parent as active.
    bool activeInHierarchy_ = true;
    Transform* transform_ = nullptr;  // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    // A component not yet attached has no owner and finds nothing.
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace platform
