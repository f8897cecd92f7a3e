#pragma once
// Draws a mesh with a material on its object's layer. Disabling the component
// hides the object without touching its children or colliders.
//
// Scene fields: mesh (shape or model name, see Mesh.h), color, texture (see Texture.h),
// textureScale, emission (rgb added unlit), smoothness (0..1 highlight),
// castShadows, receiveShadows.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class MeshData;
class Texture;

struct Material {
    Vec4 color{1};
    Vec4 emission{0};
    std::string texture;
    Vec2 textureScale{1};
    float smoothness = 0.2f;
};

class MeshRenderer final : public Behaviour<MeshRenderer> {
public:
    std::string mesh = "Box";
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

    // The resolved mesh and texture (looked up again when the names change).
    const MeshData* meshData();
    std::shared_ptr<const MeshData> sharedMesh();
    void SetMesh(std::shared_ptr<const MeshData> m);
    Texture* texture();
    // World-space bounds of the mesh.
    void WorldBounds(Vec3& min, Vec3& max);

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // The renderer's bookkeeping: the placement it last saw and the frame it last moved,
    // so shadows of what stands still are drawn once and kept, and the world bounds at that
    // placement, so what did not move is not measured again each frame.
    struct RenderCache {
        Mat4 model{0};
        uint64_t movedFrame = 0;
        uint64_t meshId = 0;
        uint64_t renderer = 0;  // the backend that keeps it (GLRenderer's serial number; 0: none yet)
        uint64_t frame = 0;     // that backend's frame it was last brought up to date in
        const MeshData* mesh = nullptr;
        int layer = 0;  // its object's, as of that frame
        Vec3 boundsMin{0}, boundsMax{0};
        // The drawing of the still shadow map that holds this renderer's shadow (0: none), and
        // where the renderer stood then: its shadow is there until the map is drawn again.
        uint64_t stillDrawing = 0;
        Vec3 stillMin{0}, stillMax{0};
        bool stillOccluder = false;  // it hid other casters from the light in that drawing
        // The camera's occlusion buffer it was last tested against (GLRenderer numbers its
        // drawings; 0: none), at which bounds, and whether it was in sight: while both hold, the
        // answer holds.
        uint64_t occlusionDrawing = 0;
        Vec3 occlusionMin{0}, occlusionMax{0};
        bool occlusionVisible = true;
    };
    RenderCache renderCache;

private:
    std::shared_ptr<const MeshData> mesh_;
    std::string meshName_;
    std::shared_ptr<Texture> texture_;
    std::string textureName_;
};

}  // namespace platform
