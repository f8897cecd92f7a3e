/*
 * Builds scene objects from JSON, keeps a library of templates built the same way, and writes
 * objects out as JSON. Loading has two passes: BuildObject creates objects, components and
 * children depth first while JsonFieldReader fills their fields, and references written as paths
 * are queued in refs_; ResolveRefs binds those once the tree exists. An object or reference that
 * names a template goes to TemplateLibrary::Get, which may load another file with its own loader
 * in the middle of this one. Content errors are counted and logged through Report, and loading
 * goes on with the rest.
 */
#include "platform/core/SceneFile.h"

#include <cmath>
#include <cstdint>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

using nlohmann::json;

// A path reference waiting for its target. ref points into the component being filled, so that
// field must stay at the same address until ResolveRefs has run.
struct SceneFileLoader::PendingRef {
    RefBase* ref;
    std::string path;
    std::string objPath;
    std::string field;
};

namespace {
const char* KindName(const json& j) { return j.type_name(); }

bool ReadVec(const json& j, float* out, int n, int minN) {
    // The size is checked before writing because out has room for n floats. A non-number in the
    // middle leaves earlier elements written, which is why callers pass a scratch array and copy
    // it only on success.
    if (!j.is_array() || int(j.size()) < minN || int(j.size()) > n) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ReadColor(const json& j, glm::vec4& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned v[4] = {0, 0, 0, 255};
        // Each turn takes one digit pair after the '#'. "#ff8000" gives ff, 80 and 00, so the
        // result is (1, 0.502, 0, 1): without a fourth pair alpha stays 255.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            char* end = nullptr;
            std::string byte = s.substr(i + 1, 2);
            v[i / 2] = unsigned(std::strtoul(byte.c_str(), &end, 16));
            // strtoul stops at the first character that is not a hex digit, so a leftover
            // character rejects the text.
            if (*end) return false;
        }
        out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
        return true;
    }
    // The list form is taken as written, without dividing by 255, and alpha is 1 when only three
    // numbers are given.
    float c[4] = {0, 0, 0, 1};
    if (!ReadVec(j, c, 4, 3)) return false;
    out = glm::vec4(c[0], c[1], c[2], c[3]);
    return true;
}
}  // namespace

// Reads one component's (or record's) fields from a JSON object.
class JsonFieldReader final : public FieldVisitor {
public:
    JsonFieldReader(SceneFileLoader& loader, const json* obj, std::string objPath, std::string prefix)
        : loader_(loader), obj_(obj), objPath_(std::move(objPath)), prefix_(std::move(prefix)) {}

    const json* Lookup(const char* name) {
        // An empty name stands for a list element, whose value VisitList has put in elem_.
        if (!*name) return elem_;
        if (!obj_ || !obj_->is_object()) return nullptr;
        // Noted even when the key is absent: ReportUnknown compares the object's keys with the
        // names the fields asked for.
        seen_.insert(name);
        auto it = obj_->find(name);
        return it == obj_->end() ? nullptr : &*it;
    }
    std::string FieldName(const char* name) const {
        // Prefixes nest: element 2 of the list "Shop.items" is "Shop.items[2]", and a field of a
        // record in it is "Shop.items[2].price".
        return *name ? prefix_ + name : prefix_ + "[" + std::to_string(index_) + "]";
    }
    void Wrong(const char* name, const char* wanted, const json& j) {
        loader_.Report(objPath_, FieldName(name), std::string("expected ") + wanted + ", got " + KindName(j));
    }

    void Visit(const char* name, bool& v) override {
        // A missing key or a wrong type leaves v as it was, so a default or a value copied from a
        // template survives. The other value visits keep to this too.
        if (const json* j = Lookup(name)) {
            if (j->is_boolean()) v = j->get<bool>();
            else if (j->is_number_integer()) v = j->get<int>() != 0;
            else Wrong(name, "a boolean", *j);
        }
    }
    void Visit(const char* name, int& v) override {
        if (const json* j = Lookup(name)) {
            // Whole numbers in the int range only: a larger one (or 1e60) would not convert.
            bool fits = false;
            // Unsigned is tested first because is_number_integer is true for it as well, and a
            // value above the int64 range would turn negative in the signed test.
            if (j->is_number_unsigned()) fits = j->get<uint64_t>() <= uint64_t(INT32_MAX);
            else if (j->is_number_integer()) fits = j->get<int64_t>() >= INT32_MIN && j->get<int64_t>() <= INT32_MAX;
            else if (j->is_number_float()) {
                double d = j->get<double>();
                // 3.0 is accepted as 3, while 3.5 is refused. Both limits are exact as doubles, so
                // the cast below stays in range.
                fits = std::isfinite(d) && d == std::floor(d) && d >= double(INT32_MIN) && d <= double(INT32_MAX);
            }
            if (fits) v = j->is_number_float() ? int(j->get<double>()) : int(j->get<int64_t>());
            else Wrong(name, "an integer", *j);
        }
    }
    void Visit(const char* name, float& v) override {
        if (const json* j = Lookup(name)) {
            if (j->is_number()) v = j->get<float>();
            else Wrong(name, "a number", *j);
        }
    }
    void Visit(const char* name, double& v) override {
        if (const json* j = Lookup(name)) {
            if (j->is_number()) v = j->get<double>();
            else Wrong(name, "a number", *j);
        }
    }
    void Visit(const char* name, std::string& v) override {
        if (const json* j = Lookup(name)) {
            if (j->is_string()) v = j->get<std::string>();
            else Wrong(name, "a text", *j);
        }
    }
    void Visit(const char* name, glm::vec2& v) override {
        if (const json* j = Lookup(name)) {
            float c[2];
            if (ReadVec(*j, c, 2, 2)) v = {c[0], c[1]};
            else Wrong(name, "[x, y]", *j);
        }
    }
    void Visit(const char* name, glm::vec3& v) override {
        if (const json* j = Lookup(name)) {
            float c[3];
            if (ReadVec(*j, c, 3, 3)) v = {c[0], c[1], c[2]};
            else Wrong(name, "[x, y, z]", *j);
        }
    }
    void Visit(const char* name, glm::vec4& v) override {
        if (const json* j = Lookup(name)) {
            if (!ReadColor(*j, v)) Wrong(name, "[r, g, b(, a)] or \"#rrggbb\"", *j);
        }
    }
    void VisitRef(const char* name, RefBase& r) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (j->is_null()) {
            // An explicit null clears the ref, even one that a template had set; leaving the key
            // out keeps it.
            r.Reset();
        } else if (j->is_string()) {
            // The target may be built later than this component, so only the path and the place to
            // report are noted.
            loader_.refs_.push_back(std::make_unique<SceneFileLoader::PendingRef>(
                SceneFileLoader::PendingRef{&r, j->get<std::string>(), objPath_, FieldName(name)}));
        } else if (j->is_object() && j->contains("template") && (*j)["template"].is_string()) {
            std::string t = (*j)["template"].get<std::string>();
            // A template lives outside the tree being loaded, so it can be bound at once. Get
            // loads its file on first use.
            SceneObject* tmpl = loader_.engine_.templates().Get(t);
            if (!tmpl) loader_.Report(objPath_, FieldName(name), "no template " + t);
            else if (!r.AssignObject(tmpl))
                loader_.Report(objPath_, FieldName(name), "template " + t + " has no " + r.TypeName());
        } else {
            Wrong(name, "a path or {\"template\": name}", *j);
        }
    }
    void VisitList(const char* name, ListAccess& l) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (!j->is_array()) {
            Wrong(name, "a list", *j);
            return;
        }
        // The list gets its final size before an element is visited, because VisitRef keeps the
        // addresses of refs inside elements and growing the list afterwards could move them.
        l.Resize(j->size());
        // One reader serves all elements. It has no object of its own; elem_ and index_ are set
        // for each turn and reach the values through the empty name.
        JsonFieldReader sub(loader_, nullptr, objPath_, FieldName(name));
        for (size_t i = 0; i < j->size(); ++i) {
            sub.elem_ = &(*j)[i];
            sub.index_ = i;
            l.VisitElement(i, sub);
        }
    }
    void VisitRecord(const char* name, RecordAccess& rec) override {
        const json* j = Lookup(name);
        if (!j) return;
        if (!j->is_object()) {
            Wrong(name, "an object", *j);
            return;
        }
        JsonFieldReader sub(loader_, j, objPath_, FieldName(name) + ".");
        rec.VisitFields(sub);
        // The nested reader has its own seen_, so unknown keys are checked for each record
        // separately and reported with the record's prefix.
        sub.ReportUnknown();
    }
    void ReportUnknown() {
        if (!obj_ || !obj_->is_object()) return;
        for (auto& [k, v] : obj_->items())
            if (!seen_.count(k)) loader_.Report(objPath_, prefix_ + k, "no such field");
    }

    const json* elem_ = nullptr;
    size_t index_ = 0;

private:
    SceneFileLoader& loader_;
    const json* obj_;
    std::string objPath_;
    std::string prefix_;
    std::set<std::string> seen_;
};

SceneFileLoader::SceneFileLoader(Engine& engine, Scene& scene, std::string fileLabel)
    : engine_(engine), scene_(scene), file_(std::move(fileLabel)) {}
// Defined here because destroying the entries of refs_ needs the complete PendingRef type.
SceneFileLoader::~SceneFileLoader() = default;

void SceneFileLoader::Report(const std::string& objPath, const std::string& field, const std::string& what) {
    ++errors_;
    // The parts join from file to field, as in "shop.json: Room/Shelf: Shop.price: expected a
    // number, got string". An empty object path stands for the top of the file.
    std::string where = file_ + ": " + (objPath.empty() ? "(root)" : objPath);
    if (!field.empty()) where += ": " + field;
    Log::Warning(where + ": " + what);
}

void SceneFileLoader::ApplyFields(Component& c, const json& fields, const std::string& objPath) {
    if (!fields.is_object()) {
        Report(objPath, c.TypeName(), "fields must be an object");
        return;
    }
    JsonFieldReader reader(*this, &fields, objPath, std::string(c.TypeName()) + ".");
    c.Fields(reader);
    reader.ReportUnknown();
}

SceneObject* SceneFileLoader::BuildObject(const json& j, Transform* parent, const std::string& parentPath) {
    if (!j.is_object()) {
        Report(parentPath, "", "an object entry must be a JSON object");
        return nullptr;
    }
    // A "name" that is not a text skips the object, as other content errors do.
    if (j.contains("name") && !j["name"].is_string()) {
        Report(parentPath, "name", "the object's name must be a text, not " + std::string(j["name"].type_name()) +
                                       "; object skipped");
        return nullptr;
    }
    // value() throws when the key holds another type, so the text check above has to come first.
    std::string name = j.value("name", std::string());
    SceneObject* o = nullptr;
    if (j.contains("template")) {
        std::string t = j["template"].is_string() ? j["template"].get<std::string>() : "";
        SceneObject* tmpl = t.empty() ? nullptr : engine_.templates().Get(t);
        // Giving up here also skips the entry's components and children, as there is no object to
        // put them on.
        if (!tmpl) {
            Report(parentPath.empty() ? name : parentPath + "/" + name, "template", "no template \"" + t + "\"");
            return nullptr;
        }
        o = engine_.InstantiateIn(scene_, *tmpl, parent);
        // Without a name in the entry, the instance keeps the one InstantiateIn gave it.
        if (!name.empty()) o->name = name;
    } else {
        if (name.empty()) Report(parentPath, "name", "object without a name");
        o = scene_.CreateObject(name, parent);
    }
    // Taken after naming and parenting, so that messages show where the object ended up.
    std::string path = o->Path();
    if (j.contains("tag")) {
        if (j["tag"].is_string()) o->tag = j["tag"].get<std::string>();
        else Report(path, "tag", "expected a text");
    }
    if (j.contains("layer")) {
        if (j["layer"].is_number_integer() && j["layer"].get<int>() >= 0 && j["layer"].get<int>() < 32)
            o->layer = j["layer"].get<int>();
        else Report(path, "layer", "expected an integer 0 to 31");
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean()) o->SetActive(j["active"].get<bool>());
        else Report(path, "active", "expected a boolean");
    }
    // Reads into a scratch array and calls apply only for three valid numbers; a missing key
    // leaves the transform's value, which matters for template instances.
    auto vec3 = [&](const char* key, auto apply) {
        if (!j.contains(key)) return;
        float c[3];
        if (ReadVec(j[key], c, 3, 3)) apply(Vec3(c[0], c[1], c[2]));
        else Report(path, key, "expected [x, y, z]");
    };
    Transform& t = o->transform();
    vec3("position", [&](Vec3 v) { t.SetLocalPosition(v); });
    vec3("rotation", [&](Vec3 v) { t.SetLocalEulerAngles(v); });
    vec3("scale", [&](Vec3 v) { t.SetLocalScale(v); });

    if (j.contains("components")) {
        const json& comps = j["components"];
        if (!comps.is_array()) Report(path, "components", "expected a list");
        else
            for (const json& cj : comps) {
                // Caught before value() below, which would throw on it. An entry that is not an
                // object passes this test and goes on with an empty type name.
                if (cj.is_object() && cj.contains("type") && !cj["type"].is_string()) {
                    Report(path, "components", "a component's type must be a text, not " +
                                                   std::string(cj["type"].type_name()) + "; component skipped");
                    continue;
                }
                std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
                const ComponentType* ct = ComponentRegistry::Get().Find(type);
                if (!ct) {
                    Report(path, "components", "unknown component \"" + type + "\"");
                    continue;
                }
                Component* c = nullptr;
                // The object already has a Transform, so this entry configures that one instead of
                // attaching a second.
                if (type == "Transform") c = &o->transform();
                else c = o->AttachComponent(ct->create());
                if (cj.contains("enabled") && cj["enabled"].is_boolean()) c->SetEnabled(cj["enabled"].get<bool>());
                if (cj.contains("fields")) ApplyFields(*c, cj["fields"], path);
            }
    }
    // Overrides for the components of a template instance: {"TypeName": {fields}}.
    if (j.contains("fields") && j["fields"].is_object()) {
        for (auto& [type, fields] : j["fields"].items()) {
            Component* target = nullptr;
            // The search does not stop at the first hit: among several components of one type, the
            // last receives the override.
            for (auto& c : o->components())
                if (type == c->TypeName()) target = c.get();
            if (!target) Report(path, "fields", "no component \"" + type + "\" to override");
            else ApplyFields(*target, fields, path);
        }
    }
    // On a template instance these are added beside the children that the template brought along.
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) Report(path, "children", "expected a list");
        else
            for (const json& c : ch) BuildObject(c, &t, path);
    }
    return o;
}

void SceneFileLoader::ResolveRefs(Transform* relativeRoot) {
    for (auto& p : refs_) {
        SceneObject* target = nullptr;
        // Inside a tree, paths start at its root: "." is the root itself and "A/B" begins with its
        // child A. In a scene they start from the scene's roots, so the first part names a root
        // object.
        if (relativeRoot) target = FindChildPath(relativeRoot, p->path);
        else target = scene_.FindPath(p->path);
        if (!target) {
            Report(p->objPath, p->field, "nothing at path \"" + p->path + "\"");
            continue;
        }
        if (!p->ref->AssignObject(target))
            Report(p->objPath, p->field, "\"" + p->path + "\" has no " + p->ref->TypeName());
    }
    // Emptied so that a later call cannot write through field addresses from this load.
    refs_.clear();
}

void SceneFileLoader::LoadScene(const json& doc) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        Report("", "objects", "a scene file is {\"objects\": [...]}");
        return;
    }
    for (const json& o : doc["objects"]) BuildObject(o, nullptr, "");
    ResolveRefs(nullptr);
}

SceneObject* SceneFileLoader::LoadObjectTree(const json& object, Transform* parent) {
    SceneObject* root = BuildObject(object, parent, "");
    // A null root has queued no refs, since BuildObject returns null only before it reads fields.
    if (root) ResolveRefs(&root->transform());
    return root;
}

// --- templates -------------------------------------------------------------

TemplateLibrary::TemplateLibrary(Engine* engine)
    : engine_(engine), store_(std::make_unique<Scene>(engine, "Templates", false)) {}
TemplateLibrary::~TemplateLibrary() = default;

bool TemplateLibrary::Exists(const std::string& name) const {
    // For a template not loaded yet this looks only for the file; Get can still fail on its
    // content.
    return loaded_.count(name) || FileExists(engine_->contentDir() + "/templates/" + name + ".json");
}

SceneObject* TemplateLibrary::Define(const std::string& name, const json& object) {
    SceneFileLoader loader(*engine_, *store_, "template " + name);
    // The mark makes a reference to this name from within its own tree an error instead of a
    // recursion. If the name was loaded before, Get finds that earlier template first, so a new
    // definition can build on the old one.
    loading_[name] = true;
    SceneObject* root = loader.LoadObjectTree(object, nullptr);
    loading_.erase(name);
    if (root) loaded_[name] = root;
    return root;
}

SceneObject* TemplateLibrary::Get(const std::string& name) {
    auto it = loaded_.find(name);
    if (it != loaded_.end()) return it->second;
    // If A uses B and B uses A, the second request for A ends here: A is marked but not yet in
    // loaded_. Without this test the two files would load each other without end.
    if (loading_.count(name)) {
        Log::Error("template " + name + " refers to itself");
        return nullptr;
    }
    std::string file = engine_->contentDir() + "/templates/" + name + ".json";
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("no template " + name + " (" + file + ")");
        return nullptr;
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const std::exception& e) {
        // Failures are not remembered, so the next Get for this name reads the file again.
        Log::Error(file + ": not valid JSON: " + e.what());
        return nullptr;
    }
    loading_[name] = true;
    SceneFileLoader loader(*engine_, *store_, file);
    SceneObject* root = loader.LoadObjectTree(doc, nullptr);
    loading_.erase(name);
    // loaded_ only points at the root; the object itself belongs to the store_ scene and has to
    // stay there while the name is in use.
    if (root) loaded_[name] = root;
    return root;
}

// --- dumps -----------------------------------------------------------------

namespace {
class DumpVisitor final : public FieldVisitor {
public:
    json out = json::object();
    // Points at this visitor's own out, so a copied visitor would write into the original.
    // Assigning a new value to out, as VisitList does, keeps the pointer good.
    json* target = &out;
    bool element = false;

    void Put(const char* name, json v) {
        // In element mode values are appended in visiting order and the name is ignored.
        if (element) target->push_back(std::move(v));
        else (*target)[name] = std::move(v);
    }
    void Visit(const char* n, bool& v) override { Put(n, v); }
    void Visit(const char* n, int& v) override { Put(n, v); }
    void Visit(const char* n, float& v) override { Put(n, v); }
    void Visit(const char* n, double& v) override { Put(n, v); }
    void Visit(const char* n, std::string& v) override { Put(n, v); }
    void Visit(const char* n, glm::vec2& v) override { Put(n, json::array({v.x, v.y})); }
    void Visit(const char* n, glm::vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Visit(const char* n, glm::vec4& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
    void VisitRef(const char* n, RefBase& r) override {
        Object* t = r.Target();
        if (!t) return Put(n, nullptr);
        SceneObject* so = dynamic_cast<SceneObject*>(t);
        if (!so)
            if (auto* c = dynamic_cast<Component*>(t)) so = c->Owner();
        // A component ref is written as the path of its scene object, without the component's
        // type; on loading, AssignObject finds the component again from the ref's own type. "?"
        // marks a target that leads to no scene object.
        Put(n, so ? json(so->Path()) : json("?"));
    }
    void VisitList(const char* n, ListAccess& l) override {
        DumpVisitor sub;
        sub.out = json::array();
        sub.element = true;
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, sub);
        Put(n, std::move(sub.out));
    }
    void VisitRecord(const char* n, RecordAccess& r) override {
        // The new visitor starts with element false, so a record's fields are stored by name even
        // when the record itself is a list element.
        DumpVisitor sub;
        r.VisitFields(sub);
        Put(n, std::move(sub.out));
    }
};
}  // namespace

json DumpFields(Component& c) {
    DumpVisitor d;
    c.Fields(d);
    return d.out;
}

nlohmann::ordered_json DumpObjectTree(const SceneObject& o) {
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["path"] = o.Path();
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    Vec3 p = o.transform().localPosition();
    Vec3 e = o.transform().localEulerAngles();
    j["position"] = {p.x, p.y, p.z};
    j["rotation"] = {e.x, e.y, e.z};
    j["components"] = nlohmann::ordered_json::array();
    // Starts at 1 to leave out the first component: an object is created with just a Transform,
    // and its position and rotation are written above.
    for (size_t i = 1; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        // The nested braces become one JSON object, as each inner pair starts with a string.
        // DumpFields returns plain json, so field keys come sorted by name, while the keys set
        // here keep their order of insertion.
        j["components"].push_back({{"type", c.TypeName()}, {"fields", DumpFields(c)}});
    }
    j["children"] = nlohmann::ordered_json::array();
    for (Transform* ch : o.transform().children()) j["children"].push_back(DumpObjectTree(ch->gameObject()));
    return j;
}

}  // namespace platform
