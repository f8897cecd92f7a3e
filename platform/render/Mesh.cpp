/*
 * Builds the basic shapes as indexed triangle lists, composes JSON models out of them and keeps
 * the results in one table by name. The generators emit vertices and triangles in whatever winding
 * is handy and end with Finish, which computes the bounds and turns the triangles to match their
 * normals. BuildModel makes one piece per part, shades and maps it in the piece's own space, then
 * Append bakes its placement and colour into the model. Get looks in the table, then among the
 * shapes, then for a model file, all under the table's mutex. Prefetch does the file work outside
 * that mutex on several threads and takes it again only to publish.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

namespace {
// Atomic because Prefetch constructs meshes on several threads at once. Counting starts at 1, so
// no new mesh is given 0.
std::atomic<uint64_t> g_nextMeshId{1};
constexpr float kPi = glm::pi<float>();
}  // namespace

// Only this constructor draws a new id; copying a MeshData copies the id with it. A model gets its
// own because BuildModel constructs it fresh and appends the copied pieces to it.
MeshData::MeshData() : id_(g_nextMeshId++) {}

// Call this after the last change to the vertices or indices: Append and the generators leave
// bounds and winding stale until it runs. Every index must be below vertices.size().
void MeshData::Finish() {
    // Models are grown part by part; the library keeps them for the whole run, so
    // without the growth room (up to half again) they were built with.
    vertices.shrink_to_fit();
    indices.shrink_to_fit();
    // An empty mesh gets zero bounds and leaves here, before vertices[0] is read.
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0);
        return;
    }
    // Starting from the first vertex rather than from zero keeps the origin out of the bounds of a
    // mesh that lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
    // Front faces are clockwise seen from outside, which in our left-handed space is a
    // positive dot between the raw cross product and the normals.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vertex& a = vertices[indices[i]];
        const Vertex& b = vertices[indices[i + 1]];
        const Vertex& c = vertices[indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Swapping two corners reverses the winding. Example: the first triangle of Quad has edges
        // (1,0,0) and (1,1,0), whose cross product is (0,0,1); its normals add up to (0,0,-3), the
        // dot is -3, and 0,1,2 becomes 0,2,1. A triangle without area gives 0 and stays as it is.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(indices[i + 1], indices[i + 2]);
    }
}

// Leaves the bounds and winding to a later Finish, which also turns back the triangles of a part
// mirrored by a negative scale. The other mesh must not be this one, since growing the vertices
// would invalidate the loop over them.
void MeshData::Append(const MeshData& other, const glm::mat4& m, const glm::vec4& tint) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: with
    // scale (2,1,1) a normal along (1,1,0) turns to (0.5,1,0), not to (2,1,0).
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // Taken before any vertex is added, as the other mesh's indices count from its own first
    // vertex: with 24 vertices already here, its index 3 becomes 27.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (Vertex v : other.vertices) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1));
        glm::vec3 n = nm * v.normal;
        // Normalizing a zero vector would give NaN, so a normal that vanishes becomes straight up.
        v.normal = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
        v.color *= tint;
        vertices.push_back(v);
    }
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

namespace shapes {
namespace {
// The corners must follow each other round the edge, because the quad is split along a-c. Which
// way round does not matter, as Finish settles it.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}
// Returns an index rather than a reference, so it stays good when the vector grows. The white
// colour lets the tint in Append come through unchanged.
uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, uv, glm::vec4(1)});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}
// One face of a box as a grid; `coords` are the grid lines in [-1, 1] before shaping.
template <class Shape>
void BoxFace(MeshData& m, int axis, float sign, const std::vector<float>& coords, Shape shape) {
    // The other two axes in cyclic order: axis 1 (y) gives u = 2 (z) and v = 0 (x).
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    size_t n = coords.size();
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i) {
            glm::vec3 p(0);
            p[axis] = sign;
            p[u] = coords[i];
            p[v] = coords[j];
            glm::vec3 pos, nor;
            shape(p, pos, nor);
            AddVertex(m, pos, nor, glm::vec2((coords[i] + 1) * 0.5f, (coords[j] + 1) * 0.5f));
        }
    // n grid lines make n - 1 cells each way, so the two lines of a plain box give four vertices
    // and one quad.
    for (size_t j = 0; j + 1 < n; ++j)
        for (size_t i = 0; i + 1 < n; ++i) {
            uint32_t a = base + static_cast<uint32_t>(j * n + i);
            AddQuad(m, a, a + 1, a + 1 + static_cast<uint32_t>(n), a + static_cast<uint32_t>(n));
        }
}
}  // namespace

MeshData Box(glm::vec3 size, unsigned open) {
    MeshData m;
    glm::vec3 h = size * 0.5f;
    // Each side has vertices of its own, since a corner needs a different normal on each of the
    // three sides it touches. The top is axis 1 with sign +1, so its bit is 2 << 2 = 8, and open =
    // 8 leaves it out.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
            if (!(open & ((sign < 0 ? 1u : 2u) << (2 * axis))))
                BoxFace(m, axis, sign, {-1.0f, 1.0f}, [&](glm::vec3 p, glm::vec3& pos, glm::vec3& nor) {
                    pos = p * h;
                    nor = glm::vec3(0);
                    nor[axis] = sign;
                });
    m.Finish();
    return m;
}

MeshData RoundedBox(glm::vec3 size, float radius, int segments) {
    glm::vec3 h = size * 0.5f;
    // A larger radius would make the inner box negative, so it stops at half the shortest side.
    radius = glm::clamp(radius, 0.0f, glm::min(h.x, glm::min(h.y, h.z)));
    // With no radius the inner box is the whole box, and the offsets that give the normals below
    // would have no length.
    if (radius <= 1e-4f) return Box(size);
    segments = glm::max(segments, 1);
    // Half size of the box that the rounding spheres' centres stay in; the surface lies one radius
    // outside it.
    glm::vec3 inner = h - glm::vec3(radius);
    MeshData m;
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float sign : {-1.0f, 1.0f}) {
            // Grid lines: the rounded rim in even angle steps, one flat span in the middle.
            auto line = [&](float half, float in) {
                std::vector<float> c;
                for (int i = 0; i <= segments; ++i) {
                    // The angle runs from 45 degrees at the rim to 0 where the flat part starts,
                    // and the tangent turns it into a distance along the face. With half 0.5,
                    // radius 0.1 and 3 segments the lines fall at -1, -0.915, -0.854 and -0.8; the
                    // second loop mirrors them on the positive side.
                    float a = (1.0f - float(i) / segments) * kPi * 0.25f;
                    c.push_back(-(in + radius * std::tan(a)) / half);
                }
                for (int i = segments; i >= 0; --i) {
                    float a = (1.0f - float(i) / segments) * kPi * 0.25f;
                    // When the radius is half this side, the inner size is 0 and both middle lines
                    // fall on 0. The cells between them then have no area, which Finish tolerates.
                    c.push_back((in + radius * std::tan(a)) / half);
                }
                return c;
            };
            std::vector<float> cu = line(h[u], inner[u]);
            std::vector<float> cv = line(h[v], inner[v]);
            uint32_t base = static_cast<uint32_t>(m.vertices.size());
            for (size_t j = 0; j < cv.size(); ++j)
                for (size_t i = 0; i < cu.size(); ++i) {
                    glm::vec3 p(0);
                    p[axis] = sign * h[axis];
                    p[u] = cu[i] * h[u];
                    p[v] = cv[j] * h[v];
                    // Each point of the sharp box is pulled to the nearest point of the inner box
                    // and pushed out again by the radius. For a 1 m cube with radius 0.1 the
                    // corner (0.5,0.5,0.5) has c = (0.4,0.4,0.4) and ends near 0.458 on each axis,
                    // while a point in the flat middle does not move. Neighbouring faces compute
                    // the same position and normal along their common edge, so no seam shows
                    // there.
                    glm::vec3 c = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - c;
                    glm::vec3 nor = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0);
                    glm::vec3 pos = c + nor * radius;
                    AddVertex(m, pos, nor, glm::vec2((cu[i] + 1) * 0.5f, (cv[j] + 1) * 0.5f));
                }
            // The row stride is the number of lines along u; j counts the rows along v.
            size_t n = cu.size();
            for (size_t j = 0; j + 1 < cv.size(); ++j)
                for (size_t i = 0; i + 1 < n; ++i) {
                    uint32_t a = base + static_cast<uint32_t>(j * n + i);
                    AddQuad(m, a, a + 1, a + 1 + static_cast<uint32_t>(n), a + static_cast<uint32_t>(n));
                }
        }
    }
    m.Finish();
    return m;
}

namespace {
// A fan round a centre vertex. Both caps use the same index order; ny gives the normals, and from
// those Finish turns the triangles of the upward one.
void Disc(MeshData& m, float radius, float y, float ny, int segments) {
    uint32_t c = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    // The rim's last vertex repeats the first one's place, so the fan can use first + i + 1
    // without wrapping round.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        AddVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) m.indices.insert(m.indices.end(), {c, first + i, first + i + 1});
}
}  // namespace

MeshData Cylinder(float radius, float height, int segments, bool top, bool bottom) {
    MeshData m;
    float hh = height * 0.5f;
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    // One more column than there are sides: the last stands where the first does but has u = 1, so
    // the texture does not run backwards across the final side. Each column adds its bottom
    // vertex, then its top one.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        glm::vec3 n(std::cos(a), 0, std::sin(a));
        AddVertex(m, n * radius + glm::vec3(0, -hh, 0), n, {float(i) / segments, 0});
        AddVertex(m, n * radius + glm::vec3(0, hh, 0), n, {float(i) / segments, 1});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = base + 2 * i;
        // Bottom vertices have even offsets and top ones odd, so the first side is 0, 2, 3, 1:
        // bottom, next bottom, next top, top.
        AddQuad(m, a, a + 2, a + 3, a + 1);
    }
    if (top) Disc(m, radius, hh, 1, segments);
    if (bottom) Disc(m, radius, -hh, -1, segments);
    m.Finish();
    return m;
}

MeshData Cone(float radius, float height, int segments, bool base) {
    MeshData m;
    float hh = height * 0.5f;
    // The upward part of the side normal before normalizing. Radius 0.5 and height 1 give 0.5, so
    // the normal at angle 0 is about (0.894, 0.447, 0). The height must not be 0.
    float slope = radius / height;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments, am = (a0 + a1) * 0.5f;
        auto nor = [&](float a) { return glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a))); };
        uint32_t p0 = AddVertex(m, {std::cos(a0) * radius, -hh, std::sin(a0) * radius}, nor(a0),
                                {float(i) / segments, 0});
        uint32_t p1 = AddVertex(m, {std::cos(a1) * radius, -hh, std::sin(a1) * radius}, nor(a1),
                                {float(i + 1) / segments, 0});
        // Each side has its own tip vertex with the normal of the side's middle, because one
        // shared tip could not hold a normal that suits all the sides.
        uint32_t tip = AddVertex(m, {0, hh, 0}, nor(am), {(i + 0.5f) / segments, 1});
        m.indices.insert(m.indices.end(), {p0, p1, tip});
    }
    if (base) Disc(m, radius, -hh, -1, segments);
    m.Finish();
    return m;
}

namespace {
// Rows of a sphere from latitude lat0 to lat1 (radians, -pi/2 south), shifted in y.
void SphereBand(MeshData& m, float radius, float lat0, float lat1, float yShift, int rings, int segments,
                float v0, float v1) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        // Divides by rings, so at least one is needed; the model reader keeps to that with its
        // lower limits.
        float t = float(r) / rings;
        // At a pole the whole row shrinks to practically one point, yet it keeps all segments + 1
        // vertices so that each has its own u.
        float lat = lat0 + (lat1 - lat0) * t;
        for (int s = 0; s <= segments; ++s) {
            float lon = 2 * kPi * s / segments;
            glm::vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            AddVertex(m, n * radius + glm::vec3(0, yShift, 0), n, {float(s) / segments, v0 + (v1 - v0) * t});
        }
    }
    // Vertices per row, counting the repeated one at the seam.
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + r * row + s;
            AddQuad(m, a, a + 1, a + 1 + row, a + row);
        }
}
}  // namespace

MeshData Sphere(float radius, int rings, int segments) {
    MeshData m;
    SphereBand(m, radius, -kPi / 2, kPi / 2, 0, rings, segments, 0, 1);
    m.Finish();
    return m;
}

MeshData Capsule(float radius, float height, int rings, int segments) {
    MeshData m;
    // The height includes both round ends: radius 0.5 and height 2 leave a middle from -0.5 to
    // 0.5. A height below the diameter gives 0, and the result is a sphere.
    float half = glm::max(height * 0.5f - radius, 0.0f);
    SphereBand(m, radius, -kPi / 2, 0, -half, rings, segments, 0, 0.25f);
    // The straight middle joins the two hemispheres.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float lon = 2 * kPi * s / segments;
        glm::vec3 n(std::cos(lon), 0, std::sin(lon));
        AddVertex(m, n * radius + glm::vec3(0, -half, 0), n, {float(s) / segments, 0.25f});
        // The middle repeats the rims of the two half spheres with the same positions and normals,
        // so the shading runs on smoothly. Along the height, v gives a quarter to each end and a
        // half to the middle.
        AddVertex(m, n * radius + glm::vec3(0, half, 0), n, {float(s) / segments, 0.75f});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = base + 2 * s;
        AddQuad(m, a, a + 2, a + 3, a + 1);
    }
    SphereBand(m, radius, 0, kPi / 2, half, rings, segments, 0.75f, 1);
    m.Finish();
    return m;
}

MeshData Plane(float size, int divisions) {
    MeshData m;
    // The divisions are divided by below, so 0 or less is built as 1.
    divisions = glm::max(divisions, 1);
    float h = size * 0.5f;
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i) {
            float u = float(i) / divisions, v = float(j) / divisions;
            AddVertex(m, {-h + size * u, 0, -h + size * v}, {0, 1, 0}, {u, v});
        }
    uint32_t row = static_cast<uint32_t>(divisions + 1);
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i) {
            uint32_t a = j * row + i;
            AddQuad(m, a, a + 1, a + 1 + row, a + row);
        }
    m.Finish();
    return m;
}

MeshData Quad(float size) {
    MeshData m;
    float h = size * 0.5f;
    AddVertex(m, {-h, -h, 0}, {0, 0, -1}, {0, 0});
    AddVertex(m, {h, -h, 0}, {0, 0, -1}, {1, 0});
    AddVertex(m, {h, h, 0}, {0, 0, -1}, {1, 1});
    AddVertex(m, {-h, h, 0}, {0, 0, -1}, {0, 1});
    AddQuad(m, 0, 1, 2, 3);
    m.Finish();
    return m;
}
}  // namespace shapes

namespace {
// The mutex guards both containers. Entries are shared pointers to const meshes, so one already
// handed out outlives its removal from the table. The names in reported have had their error
// logged.
struct Library {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const MeshData>> meshes;
    std::set<std::string> reported;
};
// A local static is built on first use, and the language makes that safe when several threads
// arrive together.
Library& Lib() {
    static Library lib;
    return lib;
}

// Builds a new mesh on each call and returns nullptr for any other name; sharing is left to Get.
std::shared_ptr<MeshData> Shape(const std::string& name) {
    std::shared_ptr<MeshData> m;
    if (name == "Box" || name == "Cube")
        m = std::make_shared<MeshData>(shapes::Box());
    else if (name == "RoundedBox")
        m = std::make_shared<MeshData>(shapes::RoundedBox());
    else if (name == "Cylinder")
        m = std::make_shared<MeshData>(shapes::Cylinder());
    else if (name == "Cone")
        m = std::make_shared<MeshData>(shapes::Cone());
    else if (name == "Sphere")
        m = std::make_shared<MeshData>(shapes::Sphere());
    else if (name == "Capsule")
        m = std::make_shared<MeshData>(shapes::Capsule());
    else if (name == "Plane")
        m = std::make_shared<MeshData>(shapes::Plane());
    else if (name == "Quad")
        m = std::make_shared<MeshData>(shapes::Quad());
    // Keeps the name that was asked for, so "Box" and "Cube" become two separate entries in the
    // table.
    if (m) m->name = name;
    return m;
}

// A missing key gives the default, but a malformed value throws, as does an element that is not a
// number. BuildModel catches both and turns them into its error text.
glm::vec3 ReadVec3(const nlohmann::json& j, const char* key, glm::vec3 def) {
    if (!j.contains(key)) return def;
    const auto& a = j[key];
    if (!a.is_array() || a.size() != 3)
        throw std::runtime_error(std::string("\"") + key + "\" needs 3 numbers");
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// A part's "uv" rectangle [u0, v0, u1, v1]: where in the model's texture the part's own 0..1
// coordinates land. u1 < u0 mirrors it, for a print seen from the other side.
glm::vec4 ReadUVRect(const nlohmann::json& a) {
    if (!a.is_array() || a.size() != 4) throw std::runtime_error("\"uv\" needs 4 numbers");
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>()};
}

// A part's "shade": eight light factors at the corners of its box (corner i at +x when i & 1,
// +y when i & 2, +z when i & 4; the generator bakes them from what stands round each corner),
// blended across the part into its vertex colours: soft occlusion in corners and where a part
// meets the floor, for nothing at run time.
void ShadeCorners(MeshData& piece, const nlohmann::json& a) {
    if (!a.is_array() || a.size() != 8) throw std::runtime_error("\"shade\" needs 8 numbers");
    float c[8];
    for (int i = 0; i < 8; ++i) c[i] = std::clamp(a[size_t(i)].get<float>(), 0.0f, 1.0f);
    // Uses the piece's bounds, so the generator must have run Finish on it. The tiny minimum size
    // avoids dividing by zero for flat shapes: a Plane has t.y = 0 everywhere and reads only
    // corners 0, 1, 4 and 5.
    glm::vec3 lo = piece.boundsMin, size = glm::max(piece.boundsMax - piece.boundsMin, glm::vec3(1e-6f));
    for (Vertex& v : piece.vertices) {
        glm::vec3 t = glm::clamp((v.position - lo) / size, 0.0f, 1.0f);
        // Blends along x on the four edges first, then along y, then along z. With one corner at
        // 0.2 and the rest at 1, the centre of the box gets 7.2 / 8 = 0.9.
        float x0 = glm::mix(c[0], c[1], t.x), x1 = glm::mix(c[2], c[3], t.x);
        float x2 = glm::mix(c[4], c[5], t.x), x3 = glm::mix(c[6], c[7], t.x);
        float f = glm::mix(glm::mix(x0, x1, t.y), glm::mix(x2, x3, t.y), t.z);
        v.color = glm::vec4(glm::vec3(v.color) * f, v.color.a);
    }
}

// A part's detail field, clamped to what the shape can be built with.
int Detail(const nlohmann::json& part, const char* key, int def, int lo, int hi, const std::string& model,
           size_t index) {
    if (!part.contains(key)) return def;
    const auto& j = part[key];
    if (!j.is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" needs a whole number");
    // Read as 64 bits so that a value too large for int, such as 5000000000, is clamped rather
    // than wrapped.
    int64_t v = j.get<int64_t>();
    if (v >= lo && v <= hi) return int(v);
    int c = int(std::clamp<int64_t>(v, lo, hi));
    Log::Warning("model \"" + model + "\" part " + std::to_string(index) + ": \"" + key + "\" " +
                 std::to_string(v) + " is out of " + std::to_string(lo) + ".." + std::to_string(hi) +
                 ", using " + std::to_string(c));
    return c;
}

// A box part's "open" list as shapes::Box's mask.
unsigned OpenSides(const nlohmann::json& list) {
    // The order is the bit order of Box's mask, index = 2 * axis, plus 1 for the positive side:
    // "+y" is index 3, bit 8. Keep the two in step.
    static const char* kSides[] = {"-x", "+x", "-y", "+y", "-z", "+z"};
    if (!list.is_array()) throw std::runtime_error("\"open\" needs a list of sides");
    unsigned mask = 0;
    for (const auto& side : list) {
        int found = -1;
        for (int i = 0; i < 6; ++i)
            if (side.is_string() && side.get<std::string>() == kSides[i]) found = i;
        if (found < 0)
            throw std::runtime_error("\"open\" has " + side.dump() + ", not one of -x +x -y +y -z +z");
        // Naming a side twice changes nothing, and an empty list leaves the box closed.
        mask |= 1u << found;
    }
    return mask;
}

// Round shapes a part builds at its own detail; false when the part asks for none, so the
// shared shape is used as it is.
bool RoundPart(const std::string& shape, const nlohmann::json& part, const std::string& model, size_t index,
               MeshData& piece) {
    bool cylinder = shape == "Cylinder", cone = shape == "Cone";
    if (!cylinder && !cone && shape != "Sphere" && shape != "Capsule") return false;
    // One of these fields is enough to build the part here; the others then take the shared
    // shape's defaults.
    if (!part.contains("segments") && !part.contains("rings") && !part.contains("caps")) return false;
    int segments =
        Detail(part, "segments", shape == "Capsule" ? shapes::kCapsuleSegments : shapes::kRoundSegments, 3,
               64, model, index);
    if (shape == "Sphere") {
        piece =
            shapes::Sphere(0.5f, Detail(part, "rings", shapes::kSphereRings, 2, 32, model, index), segments);
        return true;
    }
    if (shape == "Capsule") {
        // The sizes in this function must equal the defaults of the shared shapes, because the
        // part's scale is applied afterwards. Otherwise a part would change size as soon as it
        // named its detail.
        piece = shapes::Capsule(0.5f, 2, Detail(part, "rings", shapes::kCapsuleRings, 1, 16, model, index),
                                segments);
        return true;
    }
    std::string caps = part.value("caps", "both");
    bool top = caps == "both" || caps == "top", bottom = caps == "both" || caps == "bottom";
    // A Cone has only a base, so "top" and "bottom" are refused for it; below, only the bottom
    // flag reaches it.
    if (caps != "both" && caps != "none" && (cone || (caps != "top" && caps != "bottom")))
        throw std::runtime_error("\"caps\" \"" + caps + "\" is not one of " +
                                 (cone ? "both, none" : "both, top, bottom, none"));
    piece =
        cylinder ? shapes::Cylinder(0.5f, 1, segments, top, bottom) : shapes::Cone(0.5f, 1, segments, bottom);
    return true;
}

// The running engine's folder comes first; the path set at build time serves when there is no
// engine or its folder is empty.
std::string ContentDir() {
    if (Engine* e = Engine::CurrentOrNull(); e && !e->contentDir().empty()) return e->contentDir();
    return MINIMART_CONTENT_DIR;
}
}  // namespace

// Leaves the library's table alone, which is what lets Prefetch run it on several threads without
// the lock. Bad JSON and the readers' exceptions end as nullptr with the reason in error, and a
// half-built model is dropped.
std::shared_ptr<MeshData> MeshLibrary::BuildModel(const std::string& name, const std::string& text,
                                                  std::string& error) {
    try {
        auto doc = nlohmann::json::parse(text);
        if (!doc.contains("parts") || !doc["parts"].is_array()) {
            error = "a model needs a \"parts\" list";
            return nullptr;
        }
        auto model = std::make_shared<MeshData>();
        model->name = name;
        // A textured model's unprinted parts all read one texel of its texture (a white one).
        std::optional<glm::vec2> plain;
        if (doc.contains("plainUV")) {
            const auto& p = doc["plainUV"];
            if (!p.is_array() || p.size() != 2) throw std::runtime_error("\"plainUV\" needs 2 numbers");
            plain = glm::vec2(p[0].get<float>(), p[1].get<float>());
        }
        size_t index = 0;
        for (const auto& part : doc["parts"]) {
            std::string shape = part.value("shape", "Box");
            glm::vec3 scale = ReadVec3(part, "scale", glm::vec3(1));
            float radius = part.value("radius", 0.1f);
            MeshData piece;
            // Rounded boxes keep round corners under scaling by being built at their size.
            if (shape == "RoundedBox") {
                piece = shapes::RoundedBox(
                    scale, radius, Detail(part, "segments", shapes::kRoundedBoxSegments, 1, 8, name, index));
                // The size is already built in, so leaving the scale as it was would apply it
                // twice.
                scale = glm::vec3(1);
            } else if (RoundPart(shape, part, name, index, piece)) {
                // built at the detail the part asks for
            } else if ((shape == "Box" || shape == "Cube") && part.contains("open")) {
                piece = shapes::Box(glm::vec3(1), OpenSides(part["open"]));
            } else if (auto s = Shape(shape)) {
                piece = *s;
            } else {
                error = "part " + std::to_string(index) + " has an unknown shape \"" + shape + "\"";
                return nullptr;
            }
            glm::vec4 color(1);
            if (part.contains("color")) {
                const auto& c = part["color"];
                if (!c.is_array() || c.size() < 3) throw std::runtime_error("\"color\" needs 3 or 4 numbers");
                color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                         c.size() > 3 ? c[3].get<float>() : 1.0f};
            }
            // Has to come before Append, while the vertices are still in the part's own axes.
            // Append then multiplies the shaded colour by the part's colour.
            if (part.contains("shade")) ShadeCorners(piece, part["shade"]);
            if (part.contains("uv")) {
                glm::vec4 r = ReadUVRect(part["uv"]);
                // Example: with [0.5, 0, 1, 0.5] the middle (0.5, 0.5) lands on (0.75, 0.25); with
                // [1, 0, 0, 1] u = 0.25 becomes 0.75.
                for (Vertex& v : piece.vertices) v.uv = glm::vec2(r.x, r.y) + v.uv * glm::vec2(r.z - r.x, r.w - r.y);
            } else if (plain) {
                for (Vertex& v : piece.vertices) v.uv = *plain;
            }
            // Read from right to left: scale in the part's own axes, then rotate, then move. In
            // another order the position would be scaled or turned as well.
            glm::mat4 m = glm::translate(glm::mat4(1), ReadVec3(part, "position", glm::vec3(0))) *
                          glm::mat4_cast(QuatFromEuler(ReadVec3(part, "rotation", glm::vec3(0)))) *
                          glm::scale(glm::mat4(1), scale);
            model->Append(piece, m, color);
            ++index;
        }
        // Once, over all the parts: Append has updated neither the bounds nor the winding. An
        // empty parts list gives an empty but valid model.
        model->Finish();
        return model;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// The lock is held through reading and building, so two threads asking for one name build it once,
// while other callers wait. The mutex is not recursive, so nothing called from here may come back
// to Get or Register.
std::shared_ptr<const MeshData> MeshLibrary::Get(const std::string& name) {
    if (name.empty()) return nullptr;
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // The table comes first, so a registered mesh takes precedence over a built-in shape or file
    // of the same name.
    if (auto it = lib.meshes.find(name); it != lib.meshes.end()) return it->second;
    std::shared_ptr<const MeshData> mesh = Shape(name);
    if (!mesh) {
        std::string path = ContentDir() + "/models/" + name + ".json";
        std::string text, error;
        if (name.find("..") != std::string::npos) {
            error = "the name may not leave the models folder";
        } else if (ReadFile(path, text)) {
            mesh = BuildModel(name, text, error);
        } else {
            error = "no such shape or model file";
        }
        if (!mesh) {
            // Only the log entry is remembered, not the failure: a later Get tries the file again
            // and succeeds if it has appeared by then.
            if (lib.reported.insert(name).second)
                Log::Error("mesh \"" + name + "\": " + error + " (" + path + ")");
            return nullptr;
        }
    }
    lib.meshes[name] = mesh;
    return mesh;
}

void MeshLibrary::Prefetch(const std::vector<std::string>& names) {
    Library& lib = Lib();
    // Sorted and stripped of duplicates so that no two workers build the same model.
    std::vector<std::string> todo = names;
    std::sort(todo.begin(), todo.end());
    todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
    {
        std::lock_guard lock(lib.mutex);
        // Drops what the table already has and what has failed before, along with the empty names
        // and the ones with ".." that Get refuses.
        std::erase_if(todo, [&](const std::string& n) {
            return n.empty() || n.find("..") != std::string::npos || lib.meshes.count(n) ||
                   lib.reported.count(n);
        });
    }
    std::erase_if(todo, [](const std::string& n) { return Shape(n) != nullptr; });  // Get makes those
    if (todo.empty()) return;
    const std::string folder = ContentDir() + "/models/";
    // One slot per name, sized before the threads start. Each worker writes only its own slots, so
    // no lock is needed.
    std::vector<std::shared_ptr<MeshData>> built(todo.size());
    const unsigned hw = std::thread::hardware_concurrency();
    // One hardware thread is left free, with at most 8 workers and no more than there are names:
    // 16 hardware threads give 8, 4 give 3. An unknown count is reported as 0 and gives 1.
    const size_t workers = std::min<size_t>(todo.size(), std::clamp<unsigned>(hw > 1 ? hw - 1 : 1, 1, 8));
    // Each model is read and built on its own; what cannot be is left for Get to report.
    auto work = [&](size_t first) {
        // The names are dealt out in turn: with 3 workers and 7 names, worker 0 takes 0, 3 and 6,
        // worker 1 takes 1 and 4, worker 2 takes 2 and 5.
        for (size_t i = first; i < todo.size(); i += workers) {
            std::string text, error;
            if (ReadFile(folder + todo[i] + ".json", text)) built[i] = BuildModel(todo[i], text, error);
        }
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers; ++t) threads.emplace_back(work, t);
    // The calling thread does the first share itself, so only workers - 1 threads are started.
    work(0);
    // The workers use this function's locals by reference, so all must have finished before the
    // results are read or the function returns.
    for (std::thread& t : threads) t.join();
    std::lock_guard lock(lib.mutex);
    // Another thread may have added a name in the meantime; emplace keeps that entry, so callers
    // go on sharing one mesh.
    for (size_t i = 0; i < todo.size(); ++i)
        if (built[i]) lib.meshes.emplace(todo[i], std::move(built[i]));
}

// Unlike Prefetch, this replaces an existing entry. Whoever holds the earlier mesh keeps it, and
// later calls to Get return the new one.
void MeshLibrary::Register(const std::string& name, std::shared_ptr<const MeshData> mesh) {
    std::lock_guard lock(Lib().mutex);
    Lib().meshes[name] = std::move(mesh);
}

// Meshes still held elsewhere stay alive, but the next Get builds a new one with a new id.
// Forgetting the reported names lets Prefetch try them again and lets their errors be logged
// again.
void MeshLibrary::Clear() {
    std::lock_guard lock(Lib().mutex);
    Lib().meshes.clear();
    Lib().reported.clear();
}

}  // namespace platform
