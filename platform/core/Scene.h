#pragma once
// A set of scene objects loaded together, and found by name or path.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class Engine;

class Scene {
public:
    // live: lifecycle steps run for its objects. The template library is not live.
    Scene(Engine* engine, std::string name, bool live);
    ~Scene();
    Scene(const Scene&) = delete;

    std::string name;
    std::string sourceFile;

    bool IsLive() const { return live_; }
    Engine* engine() const { return engine_; }

    // Creates an active object (under `parent` if given) with just a Transform.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);

    std::vector<SceneObject*> Roots() const;
    // "A/B/C" from the roots; "Name[i]" is the i-th child (or root) of that name.
    SceneObject* FindPath(const std::string& path) const;
    // First object of that name anywhere (active only unless includeInactive).
    SceneObject* Find(const std::string& name, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* r : Roots()) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (SceneObject* r : Roots())
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size(); }

private:
    friend class Engine;
    friend class SceneObject;
    friend class Transform;
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);
    std::unique_ptr<SceneObject> Take(SceneObject* o);
    void Put(std::unique_ptr<SceneObject> o);

    Engine* engine_;
    bool live_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Transform*> roots_;
};

// Path helpers shared by scenes, templates and the scenario runner.
SceneObject* FindChildPath(Transform* from, const std::string& path);
std::vector<std::string> SplitPath(const std::string& path);

}  // namespace platform
