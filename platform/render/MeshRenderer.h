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
    // so shadows of what stands still are drawn once and kept.
    struct RenderCache {
        Mat4 model{0};
        uint64_t movedFrame = 0;
        uint64_t meshId = 0;
    };
    RenderCache renderCache;

private:
    std::shared_ptr<const MeshData> mesh_;
    std::string meshName_;
    std::shared_ptr<Texture> texture_;
    std::string textureName_;
};

}  // namespace platform
