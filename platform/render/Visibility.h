#pragma once
// What a camera draws, decided without the GL: each renderer's cache brought up to the frame
// (placement, world bounds, the frame it last moved), the camera's layers, view distances and
// frustum, and the occlusion buffer of the big simple things in view. The buffer is kept while
// the view and its occluders stay as they were, and with it each renderer's answer against it.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/OcclusionBuffer.h"

namespace platform {

class MeshData;
class MeshRenderer;
struct Material;
struct GpuMesh;  // the backend's copy of a mesh: carried along here, looked into only by the backend

// One renderer a view draws, at the placement it is drawn at.
struct DrawItem {
    MeshRenderer* renderer;
    GpuMesh* mesh;
    uint32_t texture;
    glm::mat4 model;
    glm::vec3 boundsMin{0}, boundsMax{0};
};

// Blended over the scene in the see-through pass; neither hides nor occludes anything.
bool SeeThrough(const Material& m);
// Few triangles, wide and tall, opaque: a wall, a door, a shelf frame.
bool IsOccluder(const MeshData& m, const Material& mat, const glm::vec3& mn, const glm::vec3& mx);

class Visibility {
public:
    // Frames a renderer must stand still before it counts as standing still (its shadow then
    // joins the still shadow map, see ShadowCache).
    static constexpr uint64_t kStillFrames = 30;

    // Brings the renderer's cache (placement, bounds, the frame it last moved) up to `frame` of
    // the backend numbered `backend`, once a frame; its mesh, or null when it has nothing to draw.
    static const MeshData* Refresh(MeshRenderer& r, uint64_t backend, uint64_t frame);

    // A camera's own tests: its layers, each layer's view distance, its frustum.
    class CameraCull {
    public:
        CameraCull(const Camera& cam, const glm::mat4& viewProj, glm::vec3 eye);
        bool DrawsLayer(int layer) const { return layer >= 0 && layer <= 31 && (mask_ & (1u << layer)); }
        // A sphere of a drawn layer within the layer's view distance and in the frustum.
        bool Sees(int layer, glm::vec3 centre, float radius) const {
            return !(glm::length(centre - eye_) - radius > cam_.CullDistance(layer)) &&
                   frustum_.Sphere(centre, radius);
        }
        // The same for a box, by the sphere around it.
        bool Sees(int layer, const glm::vec3& mn, const glm::vec3& mx) const {
            return Sees(layer, (mn + mx) * 0.5f, glm::length(mx - mn) * 0.5f);
        }

    private:
        const Camera& cam_;
        Frustum frustum_;
        glm::vec3 eye_;
        uint32_t mask_;
    };

    // Draws the occluders among `items` into the occlusion buffer (or keeps the buffer they
    // drew last) and drops the items wholly hidden behind them; how many it dropped. Off
    // (`enabled` false) or with fewer than two items, nothing is dropped and nothing is hidden.
    int CullOccluded(const glm::mat4& viewProj, glm::vec3 eye, int width, int height,
                     std::vector<DrawItem>& items, bool enabled);
    // Certainly hidden behind the occluders of the last CullOccluded (never when it had none).
    bool Hidden(const glm::vec3& mn, const glm::vec3& mx) const { return ready_ && !buffer_.Visible(mn, mx); }
    // Whether the last CullOccluded kept the buffer it found rather than drawing it again.
    bool kept() const { return kept_; }

private:
    OcclusionBuffer buffer_;
    bool ready_ = false;  // buffer_ holds this camera's occluders
    bool kept_ = false;
    // What buffer_ was drawn from: the same view and the same occluders, nearest first, at
    // the same places, draw the same buffer, so a camera standing still keeps it.
    struct OccluderKey {
        const MeshData* mesh;
        uint64_t meshId;
        glm::mat4 model;
        glm::vec3 boundsMin, boundsMax;
    };
    struct Source {
        glm::mat4 viewProj{0};
        int width = 0, height = 0;
        std::vector<OccluderKey> occluders;
        bool drawn = false;
    } source_;
    std::vector<OccluderKey> keys_;  // this frame's, compared with source_'s
    uint64_t drawing_ = 0;           // numbers buffer_'s drawings (MeshRenderer::RenderCache)
};

}  // namespace platform
