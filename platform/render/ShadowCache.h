#pragma once
// Which shadows to draw again, decided without the GL. Shadows come from two maps fitted about
// the camera over the light's shadow distance: one of what stands still, drawn again only when
// that changes or the camera has gone far, and one of what moved lately, drawn each frame while
// there is any. Each frame the casters are sorted into the two; where the still map is out of
// date (under what came to rest since it was drawn, and under where what started moving stood
// then) only those patches of it are drawn again, unless the change is too big for patches.
// The backend draws what this plans (GLRenderer::ShadowPass).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/OcclusionBuffer.h"
#include "platform/render/ShadowReach.h"

namespace platform {

class MeshRenderer;
struct GpuMesh;

class ShadowCache {
public:
    // One map's fit and, for the still map, which drawing it holds.
    struct Map {
        int size = 0;
        glm::mat4 viewProj{1};
        glm::vec3 fitCentre{0};
        uint64_t drawing = 0;  // which drawing the map holds (MeshRenderer::RenderCache::stillDrawing)
        size_t casters = 0;    // the still casters that drawing was of, as kept up to date since
        bool valid = false;
    };
    // A caster to draw into a map, and the texels it covers there (when drawing patches).
    struct Caster {
        MeshRenderer* renderer;
        GpuMesh* mesh;  // filled in by the backend
        glm::ivec4 texels;
    };

    ShadowCache(int stillSize, int movingSize);

    // Sorts the shadow casters among `live` into still and moving, fits the still map about
    // `eye` and the light, and says how much of it to draw again: `redrawAll`, or the texel
    // rectangles (x0, y0, x1, y1, ends excluded) of `patches`, or nothing. A whole redraw
    // takes the new fit at once; call StillRedrawn once it is drawn.
    void PlanStill(const std::vector<MeshRenderer*>& live, uint64_t frame, glm::vec3 eye,
                   float shadowDistance, glm::vec3 lightDir, bool& redrawAll,
                   std::vector<glm::ivec4>& patches);
    // The still map now holds a new drawing of every still caster.
    void StillRedrawn();
    // Keeps the moving casters whose shadow can fall in the view and fits the moving map about
    // `eye`; false when none is left. `floorY`: the lowest point the view draws.
    bool PlanMoving(const glm::mat4& viewProj, glm::vec3 eye, float floorY);
    // The moving map was drawn with `drawn` casters in it: where their shadows can fall.
    void MovingDrawn(size_t drawn);

    // The casters among `casters` that reach into `map` (and, with `patches`, into one of them),
    // in order, into `out`.
    static void InMap(const Map& map, const std::vector<MeshRenderer*>& casters,
                      const std::vector<glm::ivec4>* patches, std::vector<Caster>& out);
    // Seen from the light, whatever lies wholly behind a roof, a wall or a shelf frame adds
    // nothing to a map: drops those casters. With `buildOccluders` the big casters among them
    // (the still map's) become the light's occluders first; with `keepOccluders` those stay in.
    void DropHidden(const Map& map, std::vector<Caster>& list, bool buildOccluders, bool keepOccluders);

    const Map& still() const { return still_; }
    const Map& moving() const { return moving_; }
    const std::vector<MeshRenderer*>& stillCasters() const { return stillCasters_; }
    const std::vector<MeshRenderer*>& movingCasters() const { return movingCasters_; }
    // The moving map holds a shadow this frame.
    bool movingShadows() const { return movingShadows_; }
    // A moving shadow can fall on a receiver with these bounds.
    bool MovingReach(const glm::vec3& mn, const glm::vec3& mx) const;

    // A light-space fit about `centre` covering `radius`, snapped to whole texels of a map of
    // `size` so edges do not crawl as the fit follows the camera.
    static glm::mat4 FitLight(glm::vec3 centre, float radius, glm::vec3 lightDir, int size);
    // The texels of a map of `size` that a world box covers, seen through `viewProj`, widened
    // by two texels for the rasteriser's rounding: x0, y0, x1, y1 (ends excluded).
    static glm::ivec4 TexelRect(const glm::mat4& viewProj, int size, const glm::vec3& mn,
                                const glm::vec3& mx);
    static bool Overlap(const glm::ivec4& a, const glm::ivec4& b) {
        return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
    }
    // Joins overlapping rectangles (x0, y0, x1, y1, ends excluded) until none overlap.
    static void MergeRects(std::vector<glm::ivec4>& rects);

private:
    struct Box {
        glm::vec3 mn, mx;
    };
    Map still_, moving_;
    float radius_ = 1;                    // both maps' fit radius, this frame
    glm::vec3 shadowLightDir_{0, -1, 0};  // the light direction both maps were fitted for
    OcclusionBuffer lightOcclusion_;      // the still map's big casters, seen from the light
    bool lightOcclusionReady_ = false;
    std::vector<MeshRenderer*> stillCasters_, movingCasters_;
    std::optional<ShadowReach> reach_;  // this frame's, for the moving casters
    bool movingShadows_ = false;
    // Where this frame's moving shadows can fall: each moving caster's box swept along the
    // light down to the lowest receiver, grown by the filter's reach.
    std::vector<Box> movingReach_;
};

}  // namespace platform
