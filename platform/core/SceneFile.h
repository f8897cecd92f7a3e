#pragma once
// Scene and template files (JSON under content/), read through the field tables.
//
// An object:
//   { "name": "Desk", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "CashierTable", "fields": { "camPose": "Store/Desk/CamPose" } } ],
//     "children": [ ... ] }
// or an instance of a template with overrides:
//   { "template": "Box", "name": "Box", "position": [1, 0, 2], "fields": { "BoxScript": { ... } } }
// A scene file is { "objects": [ ... ] }; a template file is one object.
// References are paths of names ("Store/Desk/CamPose", "Name[1]" for the second
// of that name): from the scene root in scene files, from the template root in
// template files ("." is the root itself). {"template": "Box"} refers to a template.

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"

namespace platform {

// Templates (prefabs), loaded on first use from content/templates/NAME.json and
// kept in a scene whose objects never wake.
class TemplateLibrary {
public:
    explicit TemplateLibrary(Engine* engine);
    ~TemplateLibrary();
    // nullptr (and a logged error) when there is no such template.
    SceneObject* Get(const std::string& name);
    bool Exists(const std::string& name) const;
    // Builds a template from JSON in memory (tests, generated content).
    SceneObject* Define(const std::string& name, const nlohmann::json& object);
    Scene& scene() { return *store_; }

private:
    Engine* engine_;
    std::unique_ptr<Scene> store_;
    std::map<std::string, SceneObject*> loaded_;
    std::map<std::string, bool> loading_;
};

// Builds objects from JSON into `scene`. Problems are logged with the file, the
// object path and the field, and loading goes on.
class SceneFileLoader {
public:
    SceneFileLoader(Engine& engine, Scene& scene, std::string fileLabel);
    ~SceneFileLoader();
    // Builds every object of a scene document ({"objects": [...]}) and resolves references.
    void LoadScene(const nlohmann::json& doc);
    // Builds one object tree (a template document); references relative to its root.
    SceneObject* LoadObjectTree(const nlohmann::json& object, Transform* parent);
    size_t ErrorCount() const { return errors_; }

private:
    struct PendingRef;
    SceneObject* BuildObject(const nlohmann::json& j, Transform* parent, const std::string& path);
    void ApplyFields(Component& c, const nlohmann::json& fields, const std::string& objPath);
    void ResolveRefs(Transform* relativeRoot);
    void Report(const std::string& objPath, const std::string& field, const std::string& what);

    Engine& engine_;
    Scene& scene_;
    std::string file_;
    std::vector<std::unique_ptr<PendingRef>> refs_;
    size_t errors_ = 0;
    friend class JsonFieldReader;
};

// Debug dump of a component's fields (references as paths).
nlohmann::json DumpFields(Component& c);
nlohmann::ordered_json DumpObjectTree(const SceneObject& o);

}  // namespace platform
