/*
 * Builds an object around its Transform and keeps its cached active flag in step with its
 * ancestors. Activation runs top-down: SetActive changes the object's own flag, and
 * RefreshActiveInHierarchy combines it with the parent's state and recurses only where the result
 * changes. The engine hears of attached components and active changes only while the scene is
 * live.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (scene_ && scene_->IsLive() && scene_->engine()) scene_->engine()->OnComponentAttached(raw);
    return raw;
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Under an inactive parent this changes only the object's own flag; the effective state stays
    // false and no callback runs.
    Transform* p = transform_->parent();
    RefreshActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_ && scene_->IsLive() && scene_->engine()) scene_->engine()->OnActiveChanged(this, now);
    // Children may be re-parented by the callbacks above; walk a copy.
    auto kids = transform_->children();
    // Passes the member, not `now`, because a callback may have switched this object again in the
    // meantime.
    for (Transform* c : kids)
        if (c->parent() == transform_) c->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

std::string SceneObject::Path() const {
    std::string seg = name;
    Transform* p = transform_->parent();
    const std::vector<Transform*>* siblings = nullptr;
    std::vector<Transform*> rootList;
    if (p) {
        siblings = &p->children();
    } else if (scene_) {
        rootList = scene_->roots_;
        siblings = &rootList;
    }
    if (siblings) {
        size_t same = 0, index = 0;
        for (Transform* s : *siblings) {
            if (s->gameObject().name != name) continue;
            if (s == transform_) index = same;
            ++same;
        }
        // Two siblings named Box become Box[0] and Box[1]; a lone Box stays plain.
        if (same > 1) seg += "[" + std::to_string(index) + "]";
    }
    return p ? p->gameObject().Path() + "/" + seg : seg;
}

}  // namespace platform
