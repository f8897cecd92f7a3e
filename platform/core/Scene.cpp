/*
 * Owns a scene's objects and finds them by name or path. objects_ holds ownership in no particular
 * order, while roots_ holds non-owning transforms in visible order, which decides the match a
 * search returns first. An object remembers its slot in objects_, so Take removes it without a
 * search, and code that moves objects between slots must keep that index in step. Path lookups
 * split the text at slashes and pick one child per segment through PickNamed.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

Scene::Scene(Engine* engine, std::string n, bool live) : name(std::move(n)), engine_(engine), live_(live) {}

Scene::~Scene() {
    // Children before parents is not needed: objects only point at each other.
    roots_.clear();
    objects_.clear();
}

SceneObject* Scene::CreateObject(std::string n, Transform* parent) {
    auto o = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(n)));
    SceneObject* raw = o.get();
    raw->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    // The object enters as a root even when a parent is given; SetParent then places it under that
    // parent.
    roots_.push_back(&raw->transform());
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->gameObject());
    return out;
}

void Scene::AddRoot(Transform* t) {
    // A transform listed twice would show up twice in Roots.
    if (std::find(roots_.begin(), roots_.end(), t) == roots_.end()) roots_.push_back(t);
}
void Scene::RemoveRoot(Transform* t) { std::erase(roots_, t); }

std::unique_ptr<SceneObject> Scene::Take(SceneObject* o) {
    size_t i = o->sceneIndex_;
    // Rejects an object this scene does not hold: its index then lies outside the vector or names
    // another object.
    if (i >= objects_.size() || objects_[i].get() != o) return nullptr;
    auto out = std::move(objects_[i]);
    // Order of ownership does not matter; roots_ keeps the visible order.
    if (i + 1 != objects_.size()) {
        // The last object fills the gap: taking slot 1 of 4 moves slot 3 there and updates its
        // index.
        objects_[i] = std::move(objects_.back());
        objects_[i]->sceneIndex_ = i;
    }
    objects_.pop_back();
    RemoveRoot(&o->transform());
    return out;
}

void Scene::Put(std::unique_ptr<SceneObject> o) {
    if (!o) return;
    // roots_ is left alone here; an object without a parent is reached by searches only after
    // AddRoot.
    o->scene_ = this;
    o->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(o));
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Empty parts are dropped, so "/A//B/" gives A and B, and "/" gives no parts.
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

namespace {
// "Name[2]" -> ("Name", 2); "Name" -> ("Name", 0)
std::pair<std::string, size_t> ParseSegment(const std::string& seg) {
    if (!seg.empty() && seg.back() == ']') {
        size_t open = seg.rfind('[');
        if (open != std::string::npos) {
            // For "Shelf[2]" open is 5 and the length is 8 - 5 - 2 = 1, which leaves "2".
            std::string num = seg.substr(open + 1, seg.size() - open - 2);
            if (!num.empty() && std::all_of(num.begin(), num.end(), ::isdigit))
                return {seg.substr(0, open), size_t(std::strtoul(num.c_str(), nullptr, 10))};
        }
    }
    return {seg, 0};
}
Transform* PickNamed(const std::vector<Transform*>& list, const std::string& seg) {
    auto [name, index] = ParseSegment(seg);
    size_t seen = 0;
    for (Transform* t : list) {
        if (t->gameObject().name != name) continue;
        // The index counts only siblings of the same name, from zero, so "Shelf" and "Shelf[0]"
        // pick the same one.
        if (seen++ == index) return t;
    }
    // A name that really ends in "[n]" is found as written.
    if (name != seg)
        for (Transform* t : list)
            if (t->gameObject().name == seg) return t;
    return nullptr;
}
}  // namespace

SceneObject* FindChildPath(Transform* from, const std::string& path) {
    if (!from) return nullptr;
    if (path.empty() || path == ".") return &from->gameObject();
    Transform* cur = from;
    for (const std::string& seg : SplitPath(path)) {
        // "." and ".." have a meaning only in these relative paths; Scene::FindPath looks them up
        // as ordinary names.
        if (seg == ".") continue;
        if (seg == "..") {
            cur = cur->parent();
            if (!cur) return nullptr;
            continue;
        }
        cur = PickNamed(cur->children(), seg);
        if (!cur) return nullptr;
    }
    return &cur->gameObject();
}

SceneObject* Scene::FindPath(const std::string& path) const {
    auto parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    Transform* cur = PickNamed(roots_, parts[0]);
    for (size_t i = 1; cur && i < parts.size(); ++i) cur = PickNamed(cur->children(), parts[i]);
    return cur ? &cur->gameObject() : nullptr;
}

SceneObject* Scene::Find(const std::string& n, bool includeInactive) const {
    if (n.find('/') != std::string::npos) {
        SceneObject* o = FindPath(n);
        return o && (includeInactive || o->activeInHierarchy()) ? o : nullptr;
    }
    // Pushing in reverse makes the stack yield siblings in visible order, with a parent before its
    // children.
    std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        SceneObject& o = t->gameObject();
        // This drops the whole subtree, since the children of an inactive object are not pushed.
        if (!includeInactive && !o.activeInHierarchy()) continue;
        if (o.name == n) return &o;
        auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace platform
