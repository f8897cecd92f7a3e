#pragma once
// Mesh data on the CPU: generated shapes and composed low-poly models.
//
// Mesh names used by MeshRenderer.mesh in scene files:
//   "Box", "RoundedBox", "Cylinder", "Cone", "Sphere", "Capsule", "Plane", "Quad"
// (unit sized: a 1 m box, a 1 m diameter sphere, a 10 m plane like most editors), or the name
// of a model file content/models/NAME.json:
//   { "parts": [ { "shape": "Box", "position": [0, 0.5, 0], "rotation": [0, 45, 0],
//                  "scale": [1, 1, 1], "color": [1, 0.5, 0, 1], "radius": 0.1 } ] }
// A model is merged into one mesh whose parts keep their colours as vertex colours, so it
// draws in one call; the material colour multiplies them.
// Round parts may say how finely they are built, since every triangle costs a software
// renderer time whether or not it shows: "segments" (sides of a Cylinder, Cone, Sphere or
// Capsule; steps of a RoundedBox's rounding), "rings" (Sphere, Capsule), and "caps" for a
// Cylinder ("both", "top", "bottom" or "none") or a Cone ("both" or "none": its base) to leave
// out a face that stands on something or inside another part; a Box's "open" lists the sides
// left out the same way ("-x", "+x", "-y", "+y", "-z", "+z", in the part's own axes). Out of
// range detail is clamped and logged.
// A model drawn with a texture (printed packaging) places each printed part in it with
// "uv": [u0, v0, u1, v1], the rectangle its own 0..1 coordinates map to (u1 < u0 mirrors it);
// the model's "plainUV": [u, v] is where every other part reads, a white texel, so its vertex
// colour shows as it is.
// "shade": eight factors (0..1) at the corners of a part's box, corner i at +x when i & 1, +y
// when i & 2, +z when i & 4, darken its vertex colours in between: baked soft occlusion.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

struct Vertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec2 uv{0};
    glm::vec4 color{1};
};

class MeshData {
public:
    MeshData();
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 boundsMin{0}, boundsMax{0};
    uint64_t id() const { return id_; }
    // Recomputes the bounds and makes every triangle face the way its normals point
    // (clockwise seen from outside, the engine's front-face convention).
    void Finish();
    // Appends another mesh placed by `m`, tinted by `tint`.
    void Append(const MeshData& other, const glm::mat4& m, const glm::vec4& tint = glm::vec4(1));

private:
    uint64_t id_;
};

namespace shapes {
// `open`: a bit for each side left out, (1 << (2 * axis)) for -axis, (2 << (2 * axis)) for +axis.
MeshData Box(glm::vec3 size = glm::vec3(1), unsigned open = 0);
// The detail of the built-in round shapes, also what a model part's round shape is built at
// when it names only some of its detail fields.
inline constexpr int kRoundSegments = 24, kSphereRings = 12, kCapsuleSegments = 20, kCapsuleRings = 6,
                     kRoundedBoxSegments = 3;
MeshData RoundedBox(glm::vec3 size = glm::vec3(1), float radius = 0.1f, int segments = kRoundedBoxSegments);
MeshData Cylinder(float radius = 0.5f, float height = 1, int segments = kRoundSegments, bool top = true,
                  bool bottom = true);
MeshData Cone(float radius = 0.5f, float height = 1, int segments = kRoundSegments, bool base = true);
MeshData Sphere(float radius = 0.5f, int rings = kSphereRings, int segments = kRoundSegments);
MeshData Capsule(float radius = 0.5f, float height = 2, int rings = kCapsuleRings,
                 int segments = kCapsuleSegments);
MeshData Plane(float size = 10, int divisions = 1);
MeshData Quad(float size = 1);  // faces -Z, like a sprite facing the camera
}  // namespace shapes

// Shared meshes by name (generated shapes and model files), loaded once.
class MeshLibrary {
public:
    // nullptr (and one logged error per name) when unknown.
    static std::shared_ptr<const MeshData> Get(const std::string& name);
    static void Register(const std::string& name, std::shared_ptr<const MeshData> mesh);
    // Builds the model files among `names` not built yet, on a few threads at once (a new
    // scene's models were most of its first frame's own work); Get then finds them.
    static void Prefetch(const std::vector<std::string>& names);
    // Builds a model from its JSON document (the format above).
    static std::shared_ptr<MeshData> BuildModel(const std::string& name, const std::string& json,
                                                std::string& error);
    static void Clear();
};

}  // namespace platform
