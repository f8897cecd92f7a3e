// PhysicsWorld: ray casts, overlaps and taps. Casts walk the world's own compact tree
// of every collider and test primitive shapes with plain math (RayShapes.h); meshes
// and hulls go to Bullet's own test.

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/RayShapes.h"

namespace platform {

using namespace physics;

namespace {

// Answers which colliders a ray or a box meets. Raycast and RaycastAll normalise the direction,
// call Sync and hand a RayWalker to CastThrough, which visits candidates from the query tree; the
// walker filters their colliders and tests their shapes. PrepareQueries rebuilds that tree when it
// is dirty, and Refit updates it for a single record between rebuilds. OverlapBox does not use the
// tree but runs a Bullet contact test with a temporary box. SendTap builds on Raycast and tells
// the components of the object that was hit.
constexpr float kMaxRay = 100000.0f;

struct RayFilter {
    uint32_t mask;
    bool hitTriggers;
    bool Accept(const Collider* c) const {
        if (!c) return false;
        // The layer is reduced to 0..31 so the shift stays within the 32-bit mask; layer 3 tests
        // bit 8.
        if (!(mask & (1u << (unsigned(c->Owner()->layer) & 31u)))) return false;
        if (c->isTrigger && !hitTriggers) return false;
        return true;
    }
};

// Walks the broadphase along the ray and tests each candidate's shapes,
// shortening the ray at every hit so farther candidates are skipped.
struct RayWalker final : btBroadphaseRayCallback {
    btVector3 from, dir;
    float length = 0;
    RayFilter filter{};
    // When set, hits collects every accepted hit and the reach stays at length; otherwise only
    // best is kept. A null best.collider means nothing has been hit yet.
    bool all = false;
    struct Hit {
        float t;
        Collider* collider;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    Hit best{0, nullptr, btVector3(0, 0, 0)};

    RayWalker(const btVector3& f, const btVector3& d, float len) : from(f), dir(d), length(len) {
        for (int i = 0; i < 3; ++i) {
            // A zero component would divide by zero, so a very large number takes the place of its
            // inverse.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = len;
    }

    void Found(float t, Collider* c, const btVector3& n) {
        if (all) {
            hits.push_back({t, c, n});
            return;
        }
        // At equal distances the first hit found stays.
        if (!best.collider || t < best.t) {
            best = {t, c, n};
            m_lambda_max = t;
        }
    }

    void TestShape(const btCollisionShape* shape, const btTransform& wt, Collider* c) {
        // In nearest mode a shape is tested only as far as the best hit so far; when collecting
        // all, the full length counts each time.
        float limit = all ? length : float(m_lambda_max);
        // The ray is taken into the shape's own frame. For a pure rotation the transpose is the
        // inverse, and lengths do not change, so t remains a world distance.
        Vec3 o = Gl(wt.invXform(from));
        Vec3 d = Gl(wt.getBasis().transpose() * dir);
        float t;
        Vec3 n;
        bool hit = false;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                hit = RayBox(o, d, Gl(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()),
                             limit, t, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                hit = RaySphere(o, d, Vec3(0), static_cast<const btSphereShape*>(shape)->getRadius(), limit,
                                t, n);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* cap = static_cast<const btCapsuleShape*>(shape);
                // getHalfHeight is half the distance between the cap centres and leaves the caps
                // out; the radius is passed separately.
                hit = RayCapsule(o, d, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), limit, t, n);
                break;
            }
            case EMPTY_SHAPE_PROXYTYPE:
                return;
            default: {
                // Meshes and hulls: Bullet's own test.
                btCollisionWorld::ClosestRayResultCallback cb(from, from + dir * limit);
                btTransform a(btQuaternion::getIdentity(), from),
                    b(btQuaternion::getIdentity(), from + dir * limit);
                btCollisionObject proxy;
                // Bullet's single-object test wants a collision object, so a temporary one carries
                // the shape at its world placement. It is never added to the world.
                proxy.setCollisionShape(const_cast<btCollisionShape*>(shape));
                proxy.setWorldTransform(wt);
                btCollisionWorld::rayTestSingle(a, b, &proxy, shape, wt, cb);
                if (!cb.hasHit()) return;
                // Bullet gives a fraction of the tested segment, and Found wants a distance: 0.25
                // of a limit of 40 is 10.
                t = cb.m_closestHitFraction * limit;
                Found(t, c, cb.m_hitNormalWorld.normalized());
                return;
            }
        }
        // The normal was found in the shape's frame and is rotated back to the world's.
        if (hit) Found(t, c, wt.getBasis() * Bt(n));
    }

    bool process(const btBroadphaseProxy* proxy) override {
        Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    void Visit(const btCollisionObject* obj) {
        const auto* shape = obj->getCollisionShape();
        // Each part of a compound is filtered by its own collider, as parts of one body can differ
        // in layer or trigger flag. A part's world placement is the body's transform times the
        // child's.
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* comp = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < comp->getNumChildShapes(); ++i) {
                Collider* c = PartHit(obj, i);
                if (!filter.Accept(c)) continue;
                TestShape(comp->getChildShape(i), obj->getWorldTransform() * comp->getChildTransform(i), c);
            }
        } else {
            Collider* c = PartHit(obj, 0);
            if (filter.Accept(c)) TestShape(shape, obj->getWorldTransform(), c);
        }
    }
};
}  // namespace

// Must run before the tree is walked. With 100 items the tree is rebuilt once it has had more than
// 4 * 100 + 256 = 656 refits.
void PhysicsWorld::PrepareQueries() {
    // Moving bodies stretch the tree a little at every refit; rebuild it now and then.
    if (queryTree_.refits > 4 * int(queryTree_.Size()) + 256) queryTreeDirty_ = true;
    if (queryTreeDirty_) {
        std::vector<QueryTree::Item> items;
        items.reserve(records_.size());
        // Empty slots and records outside the world are left out. The item's id is the record's
        // index, which CastThrough uses to look it up in records_.
        for (auto& r : records_)
            if (r && r->inWorld) items.push_back({AabbOf(r->object.get()), r->index});
        queryTree_.Build(std::move(items));
        queryTreeDirty_ = false;
    }
}

void PhysicsWorld::Refit(const Record& r) {
    NoteMoved(r);
    // A dirty tree is not refitted, because the next query builds it again from current boxes. The
    // move is still noted above, since the capsule mover relies on that log whatever the tree's
    // state.
    if (!queryTreeDirty_ && r.inWorld) queryTree_.Refit(queryTree_.SlotOf(r.index), AabbOf(r.object.get()));
}

// The walker must offer from, dir, m_lambda_max and Visit.
template <class Walker>
void PhysicsWorld::CastThrough(Walker& w) {
    PrepareQueries();
    float o[3] = {w.from.x(), w.from.y(), w.from.z()};
    float d[3] = {w.dir.x(), w.dir.y(), w.dir.z()};
    TreeRay ray(o, d);
    float maxT = float(w.m_lambda_max);
    queryTree_.Ray(ray, maxT, [&](int id) {
        w.Visit(records_[size_t(id)]->object.get());
        // Takes over the walker's reach after each visit, so a hit at 5 on a ray of 100 leaves a
        // maxT of 5. A walker that collects all hits keeps its full length.
        maxT = float(w.m_lambda_max);
    });
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    float len = glm::length(ray.direction);
    // Written as negated comparisons so that a NaN length is refused too. On every false return
    // hit is left as the caller passed it.
    if (!(len > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    Sync(false, 0);
    Vec3 dir = ray.direction / len;
    // An infinite distance is allowed and cut to kMaxRay here, which keeps the end points computed
    // from it finite.
    float dist = std::min(maxDistance, kMaxRay);
    RayWalker walker(Bt(ray.origin), Bt(dir), dist);
    walker.filter = {layerMask, queriesHitTriggers};
    CastThrough(walker);
    if (!walker.best.collider) return false;
    hit.distance = walker.best.t;
    hit.point = ray.origin + dir * hit.distance;
    Vec3 nrm = Gl(walker.best.normal);
    float nl = glm::length(nrm);
    // A zero normal stays zero instead of turning into NaN.
    hit.normal = nl > 0 ? nrm / nl : Vec3(0);
    hit.collider = walker.best.collider;
    hit.object = walker.best.collider->Owner();
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, uint32_t layerMask) {
    std::vector<Collider*> out;
    Vec3 h = glm::abs(halfExtents);
    // A box that is flat on some axis, or has a NaN extent, gives an empty list; negative extents
    // were made positive above.
    if (!(h.x > 0 && h.y > 0 && h.z > 0)) return out;
    Sync(false, 0);
    btBoxShape shape(Bt(h));
    // The margin is kept to at most half the smallest half extent, so a thin box is not all
    // margin: a half extent of 0.01 gets 0.005.
    shape.setMargin(std::min(0.01f, std::min({h.x, h.y, h.z}) * 0.5f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(Bt(rotation, center));
    struct Gather final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        RayFilter filter{};
        std::vector<Collider*>* out = nullptr;
        // Every object in the world is asked about; the filter decides by layer and kind.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override {
            if (cp.getDistance() >= 0) return 0;  // touching is not reaching in
            bool aIsProbe = a->getCollisionObject() == probe;
            const btCollisionObject* other = aIsProbe ? b->getCollisionObject() : a->getCollisionObject();
            Collider* c = PartHit(other, aIsProbe ? indexB : indexA);
            // A collider can report several contact points, so it is looked up before being added
            // and appears once in the result.
            if (filter.Accept(c) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } gather;
    gather.probe = &probe;
    gather.filter = {layerMask, queriesHitTriggers};
    gather.out = &out;
    world_->contactTest(&probe, gather);
    return out;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    std::vector<RaycastHit> out;
    float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return out;
    Sync(false, 0);
    Vec3 dir = ray.direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    RayWalker walker(Bt(ray.origin), Bt(dir), dist);
    walker.all = true;
    walker.filter = {layerMask, queriesHitTriggers};
    CastThrough(walker);
    // The tree does not yield hits by distance, so they are sorted nearest first; the stable sort
    // keeps equal distances in the order found. Each shape adds at most one hit, but a body with
    // several parts can appear several times.
    std::stable_sort(walker.hits.begin(), walker.hits.end(), [](auto& a, auto& b) { return a.t < b.t; });
    for (auto& h : walker.hits) {
        RaycastHit r;
        r.distance = h.t;
        r.point = ray.origin + dir * r.distance;
        Vec3 n = Gl(h.normal);
        float nl = glm::length(n);
        r.normal = nl > 0 ? n / nl : Vec3(0);
        r.collider = h.collider;
        r.object = h.collider->Owner();
        out.push_back(r);
    }
    return out;
}

bool PhysicsWorld::SendTap(const Ray& ray, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    if (!Raycast(ray, maxDistance, layerMask, hit)) return false;
    SceneObject* target = hit.object;
    std::vector<Ref<Component>> refs;
    // References are gathered before any OnTap runs, since a handler may destroy components or
    // change the list being walked. Each one is checked again just before its call.
    for (auto& c : target->components()) refs.emplace_back(c.get());
    for (auto& ref : refs) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        c->OnTap();
    }
    // True means the ray hit something, even when no component was active to receive the tap.
    return true;
}

}  // namespace platform
