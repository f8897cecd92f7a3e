// PhysicsWorld: contacts. After each step the pairs that touch are compared with
// those that touched after the last one, and each new pair is told to both sides.

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorldInternal.h"

namespace platform {

using namespace physics;

namespace {
// Contacts closer than this count as touching (Bullet keeps points a little apart).
constexpr float kTouchDistance = 0.01f;

struct ContactEvent {
    uint64_t key;
    Collider* collider[2];
    Rigidbody* body[2];
    Vec3 point[2];
    Vec3 normalOnB;
    float separation;
    Vec3 velocity[2];
    bool trigger;
};

void Deliver(SceneObject* target, const Collision& c) {
    if (!target || target->IsDestroying() || !target->activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (auto& up : target->components()) comps.push_back(up.get());
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& ref : refs) {
        Component* comp = ref.Get();
        if (!comp || comp->IsDestroying() || comp->Owner() != target) continue;
        if (!target->activeInHierarchy()) return;
        comp->OnCollisionEnter(c);
    }
}
}  // namespace

void PhysicsWorld::GatherContacts() {
    // Sorted lists, kept between steps: a store has hundreds of resting contacts, and a
    // hash set made anew every step cost an allocation for each of them.
    std::vector<uint64_t>& now = touchingNow_;
    now.clear();
    std::vector<ContactEvent> events;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int pts = m->getNumContacts();
        const btManifoldPoint* touching = nullptr;
        for (int p = 0; p < pts; ++p)
            if (m->getContactPoint(p).getDistance() <= kTouchDistance) {
                touching = &m->getContactPoint(p);
                break;
            }
        if (!touching) continue;
        auto* ra = static_cast<Record*>(m->getBody0()->getUserPointer());
        auto* rb = static_cast<Record*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        uint64_t sa = ra->serial & 0xffffffffu, sb = rb->serial & 0xffffffffu;
        uint64_t key = sa < sb ? (sa << 32 | sb) : (sb << 32 | sa);
        now.push_back(key);
        if (std::binary_search(touching_.begin(), touching_.end(), key)) continue;
        // The same pair once a step, however many manifolds it has.
        if (std::any_of(events.begin(), events.end(), [key](const ContactEvent& e) { return e.key == key; }))
            continue;
        ContactEvent e{};
        e.key = key;
        e.collider[0] = PartHit(m->getBody0(), touching->m_index0);
        e.collider[1] = PartHit(m->getBody1(), touching->m_index1);
        if (!e.collider[0] || !e.collider[1]) continue;
        e.body[0] = ra->body;
        e.body[1] = rb->body;
        e.point[0] = Gl(touching->getPositionWorldOnA());
        e.point[1] = Gl(touching->getPositionWorldOnB());
        e.normalOnB = Gl(touching->m_normalWorldOnB);
        e.separation = touching->getDistance();
        for (int s = 0; s < 2; ++s) {
            const btRigidBody* b = btRigidBody::upcast(s == 0 ? m->getBody0() : m->getBody1());
            e.velocity[s] = b ? Gl(b->getLinearVelocity()) : Vec3(0);
        }
        e.trigger = e.collider[0]->isTrigger || e.collider[1]->isTrigger;
        events.push_back(e);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_.swap(now);
    for (const ContactEvent& e : events) {
        for (int s = 0; s < 2; ++s) {
            int o = 1 - s;
            Collider* self = e.collider[s];
            Collider* other = e.collider[o];
            Collision c;
            c.collider = other;
            c.gameObject = other->Owner();
            c.rigidbody = e.body[o];
            c.transform = e.body[o] ? &e.body[o]->transform() : &other->transform();
            c.relativeVelocity = e.velocity[o] - e.velocity[s];
            c.isTrigger = e.trigger;
            ContactPoint cp;
            cp.point = e.point[s];
            cp.normal = s == 0 ? e.normalOnB : -e.normalOnB;
            cp.separation = e.separation;
            c.contacts.push_back(cp);
            SceneObject* owner = e.body[s] ? e.body[s]->Owner() : self->Owner();
            Deliver(owner, c);
            if (self->Owner() != owner) Deliver(self->Owner(), c);
        }
    }
}

}  // namespace platform
