/*
 * Turns collider settings into Bullet shapes and into plain triangles. Enabling a collider hands
 * it to a physics world, and world_ then decides whether shape changes and removal are passed on.
 * BuildShape bakes the scale into the shape's dimensions but leaves center out, whereas
 * LocalBounds and AppendTriangles for capsules and meshes include it. With asBodyPart set, each
 * kind builds a padded variant for use inside a compound, and a mesh becomes a convex hull.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

// The padded body parts below derive from Bullet's shapes, so this file compiles their
// inline members, where GCC takes btBoxShape::getPlane's vector for uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Mesh.h"

MINIMART_COMPONENT_NAMED(platform::BoxCollider, "BoxCollider")
MINIMART_COMPONENT_NAMED(platform::SphereCollider, "SphereCollider")
MINIMART_COMPONENT_NAMED(platform::CapsuleCollider, "CapsuleCollider")
MINIMART_COMPONENT_NAMED(platform::MeshCollider, "MeshCollider")

namespace platform {

namespace {
// Prefers the world of the engine that owns the component's scene and falls back to the current
// one, so the result can still be null when there is neither.
PhysicsWorld* WorldOf(const Component& c) {
    SceneObject* o = c.Owner();
    if (o && o->scene() && o->scene()->engine())
        if (PhysicsWorld* w = PhysicsWorld::Of(*o->scene()->engine())) return w;
    return PhysicsWorld::Current();
}

// A static triangle mesh that owns its triangles.
struct OwnedMeshShape final : btBvhTriangleMeshShape {
    // The base class is initialised before the member, so m.get() is read while m still owns the
    // triangles. Bullet keeps only the raw pointer, so the triangles have to live as long as the
    // shape.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : btBvhTriangleMeshShape(m.get(), true), mesh(std::move(m)) {}
    std::unique_ptr<btTriangleMesh> mesh;
};

// A body's colliders ride in a compound shape, and the compound keeps a part's contact
// with another shape only while the part's bounding box overlaps that shape's. Exact
// boxes lose a resting contact whenever the part lifts by a hair: the part falls one
// step, sinks in and is pushed out, again and again, and never comes to rest (a ragdoll
// lying on the pavement kept twitching for good). A part's box is padded by Bullet's
// own contact-breaking distance; the contacts themselves still come from the real shape.
template <class Shape>
class PaddedPart final : public Shape {
public:
    using Shape::Shape;
    void getAabb(const btTransform& t, btVector3& mn, btVector3& mx) const override {
        // The padding is added after the box has been computed for the pose t, so it is equally
        // wide along the world axes however the part is turned.
        Shape::getAabb(t, mn, mx);
        const btVector3 pad(Collider::kPartPad, Collider::kPartPad, Collider::kPartPad);
        mn -= pad;
        mx += pad;
    }
};

void AppendBox(const Transform& t, const Vec3& mn, const Vec3& mx, std::vector<Vec3>& verts,
               std::vector<int>& tris) {
    // Indices count from the vertices already in the list, so several colliders can be appended to
    // the same arrays.
    int base = int(verts.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary
        // 101) has the largest x, the smallest y and the largest z. The face table relies on this
        // numbering.
        Vec3 p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        verts.push_back(t.TransformPoint(p));
    }
    // Each face lists its corners counter-clockwise seen from outside, so the normals point
    // outward; keep that order when editing. The loop splits each quad along the diagonal from its
    // first to its third corner.
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto& f : faces) {
        tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
        tris.insert(tris.end(), {base + f[0], base + f[2], base + f[3]});
    }
}
}  // namespace

Collider::Collider() = default;

// Only the settings are copied. world_ and shapeDirty_ are not taken from the original, because
// its registration does not carry over to the copy.
Collider::Collider(const Collider& o)
    : Component(o),
      isTrigger(o.isTrigger),
      center(o.center),
      friction(o.friction),
      bounciness(o.bounciness) {}

Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = WorldOf(*this)) w->AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(this);
}

// A registered collider reports the change to its world at once; otherwise only the flag records
// it.
void Collider::MarkShapeDirty() {
    if (world_)
        world_->ColliderChanged(this);
    else
        shapeDirty_ = true;
}

void Collider::FieldsCommon(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("center", center);
    v("friction", friction);
    v("bounciness", bounciness);
}

// Transforms all eight corners, since after a rotation any of them may be the outermost. The
// result encloses the local box, not the exact shape: a unit cube turned 45 degrees about y comes
// out about 1.41 wide in x and z.
void Collider::WorldBounds(Vec3& outMin, Vec3& outMax) const {
    Vec3 mn, mx;
    LocalBounds(mn, mx);
    // Starting from reversed extremes lets the first corner set both ends.
    outMin = Vec3(std::numeric_limits<float>::max());
    outMax = Vec3(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        Vec3 p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        Vec3 w = transform().TransformPoint(p);
        outMin = glm::min(outMin, w);
        outMax = glm::max(outMax, w);
    }
}

// The general version outputs the local bounding box, so a shape that does not override it is
// represented by its box.
void Collider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    Vec3 mn, mx;
    LocalBounds(mn, mx);
    AppendBox(transform(), mn, mx, verts, tris);
}

// --- box ---

void BoxCollider::Fields(FieldVisitor& v) {
    FieldsCommon(v);
    v("size", size);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale, bool asBodyPart) const {
    // Bullet takes half extents. The absolute value copes with negative scale, and the floor of
    // 1e-3 keeps a flat box from having zero thickness. A floor 0.1 thick has a half height of
    // 0.05 and so gets a margin of 0.025 instead of 0.04.
    Vec3 h = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-3f));
    std::unique_ptr<btBoxShape> s;
    if (asBodyPart)
        s = std::make_unique<PaddedPart<btBoxShape>>(btVector3(h.x, h.y, h.z));
    else
        s = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    // Thin boxes (floors, walls, lids) keep a margin smaller than themselves.
    s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
    return s;
}

void BoxCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    AppendBox(transform(), center - size * 0.5f, center + size * 0.5f, verts, tris);
}

// --- sphere ---

void SphereCollider::Fields(FieldVisitor& v) {
    FieldsCommon(v);
    v("radius", radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale, bool asBodyPart) const {
    // A Bullet sphere cannot be stretched, so the largest axis scale applies to all of it: radius
    // 0.5 at scale (1, 2, 1) gives 1.0.
    float s = std::max({scale.x, scale.y, scale.z});
    float r = std::max(radius * s, 1e-3f);
    if (asBodyPart) return std::make_unique<PaddedPart<btSphereShape>>(r);
    return std::make_unique<btSphereShape>(r);
}

// --- capsule ---

void CapsuleCollider::Fields(FieldVisitor& v) {
    FieldsCommon(v);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
}

void CapsuleCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
    int d = std::clamp(direction, 0, 2);
    Vec3 half(radius);
    // The half length never drops below the radius, which matches BuildShape, where a capsule
    // shorter than its diameter becomes a sphere.
    half[d] = std::max(height * 0.5f, radius);
    mn = center - half;
    mx = center + half;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale, bool asBodyPart) const {
    int d = std::clamp(direction, 0, 2);
    float along = scale[d];
    // The two axes other than d set the thickness, and the larger scale wins to keep the
    // cross-section round.
    float across = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    float r = std::max(radius * across, 1e-3f);
    float h = std::max(height * along, 2 * r);
    // height spans the whole capsule including its caps, while Bullet wants only the distance
    // between the cap centres. Radius 0.5 and height 2 give 1; height 0.5 is first raised to 1 and
    // gives 0, a plain sphere.
    float cyl = h - 2 * r;
    if (asBodyPart) {
        if (d == 0) return std::make_unique<PaddedPart<btCapsuleShapeX>>(r, cyl);
        if (d == 2) return std::make_unique<PaddedPart<btCapsuleShapeZ>>(r, cyl);
        return std::make_unique<PaddedPart<btCapsuleShape>>(r, cyl);
    }
    if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
}

// --- mesh ---

void MeshCollider::Fields(FieldVisitor& v) {
    FieldsCommon(v);
    v("vertices", vertices);
    v("triangles", triangles);
    v("mesh", mesh);
}

void MeshCollider::OnEnable() {
    // Vertices already present take precedence over the named mesh. Loading comes before
    // registration so that the triangles are in place when the world receives the collider.
    if (vertices.empty() && !mesh.empty()) SetMesh(mesh);
    Collider::OnEnable();
}

// On failure the new name is kept but the previous vertices and triangles stay as they were, and
// the shape is not marked dirty.
bool MeshCollider::SetMesh(const std::string& meshName) {
    mesh = meshName;
    auto data = MeshLibrary::Get(meshName);
    if (!data) return false;  // the library has said why
    std::vector<Vec3> verts;
    verts.reserve(data->vertices.size());
    for (const Vertex& v : data->vertices) verts.push_back(v.position);
    std::vector<int> tris(data->indices.begin(), data->indices.end());
    SetMesh(std::move(verts), std::move(tris));
    return true;
}

void MeshCollider::SetMesh(std::vector<Vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    triangles = std::move(tris);
    MarkShapeDirty();
}

// Requires whole triangles and indices within the vertex list. BuildShape and AppendTriangles
// index without further checks, so they must ask this first.
bool MeshCollider::Valid() const {
    if (triangles.empty() || triangles.size() % 3 != 0) return false;
    for (int i : triangles)
        if (i < 0 || size_t(i) >= vertices.size()) return false;
    return true;
}

void MeshCollider::LocalBounds(Vec3& mn, Vec3& mx) const {
    // Without vertices the bounds shrink to a single point at center.
    if (vertices.empty()) {
        mn = mx = center;
        return;
    }
    mn = mx = vertices[0];
    for (const Vec3& v : vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    mn += center;
    mx += center;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale, bool asBodyPart) const {
    if (!Valid()) {
        Log::Warning("MeshCollider on '" + (Owner() ? Owner()->Path() : std::string("?")) +
                     "': the mesh has no usable triangles; it collides with nothing");
        // An empty shape still gives the caller a valid object to hold.
        return std::make_unique<btEmptyShape>();
    }
    if (asBodyPart) {
        // Bullet's BVH triangle mesh is meant for static geometry, so a moving part uses the
        // convex hull of the vertices, which fills in hollows. Passing false to addPoint puts off
        // the bounds update, so recalcLocalAabb must follow once all points are in.
        auto hull = std::make_unique<PaddedPart<btConvexHullShape>>();
        for (const Vec3& v : vertices)
            hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        auto at = [&](int k) {
            const Vec3& v = vertices[size_t(k)];
            return btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z);
        };
        mesh->addTriangle(at(triangles[i]), at(triangles[i + 1]), at(triangles[i + 2]));
    }
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

void MeshCollider::AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    if (!Valid()) return;
    // Taken before the vertices are appended: with 10 already in the list, this mesh's index 0
    // becomes 10.
    int base = int(verts.size());
    for (const Vec3& v : vertices) verts.push_back(transform().TransformPoint(v + center));
    for (int i : triangles) tris.push_back(base + i);
}

}  // namespace platform
