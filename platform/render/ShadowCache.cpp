#include "platform/render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Frustum.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Visibility.h"

namespace platform {

namespace {
// How far the light may turn before the shadow maps follow (cos of 0.3 degrees).
const float kLightTurn = std::cos(glm::radians(0.3f));

// The rectangle (x0, y0, x1, y1) around both.
glm::ivec4 Union(const glm::ivec4& a, const glm::ivec4& b) {
    return glm::ivec4(glm::min(glm::ivec2(a), glm::ivec2(b)),
                      glm::max(glm::ivec2(a.z, a.w), glm::ivec2(b.z, b.w)));
}

// A number no earlier call gave, never 0 (which the caches keep for "none"), across backends,
// so that a renderer's note from an earlier one never matches.
uint64_t NextDrawing() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

ShadowCache::ShadowCache(int stillSize, int movingSize) {
    still_.size = stillSize;
    moving_.size = movingSize;
}

glm::mat4 ShadowCache::FitLight(glm::vec3 centre, float radius, glm::vec3 lightDir, int size) {
    glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(centre - lightDir * radius * 3.0f, centre, up);
    float texel = 2 * radius / float(size);
    glm::vec4 c = lightView * glm::vec4(centre, 1);
    glm::vec2 snap = glm::floor(glm::vec2(c) / texel) * texel - glm::vec2(c);
    glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6.0f);
    return glm::translate(glm::mat4(1), glm::vec3(snap.x / radius, snap.y / radius, 0)) * proj * lightView;
}

glm::ivec4 ShadowCache::TexelRect(const glm::mat4& viewProj, int size, const glm::vec3& mn,
                                  const glm::vec3& mx) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c =
            viewProj * glm::vec4((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z, 1);
        glm::vec2 p = (glm::vec2(c) / c.w * 0.5f + 0.5f) * float(size);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    lo = glm::clamp(glm::floor(lo) - 2.0f, 0.0f, float(size));
    hi = glm::clamp(glm::ceil(hi) + 2.0f, 0.0f, float(size));
    return glm::ivec4(int(lo.x), int(lo.y), int(hi.x), int(hi.y));
}

void ShadowCache::MergeRects(std::vector<glm::ivec4>& rects) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                if (Overlap(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
}

void ShadowCache::PlanStill(const std::vector<MeshRenderer*>& live, uint64_t frame, glm::vec3 eye,
                            float shadowDistance, glm::vec3 lightDir, bool& redrawAll,
                            std::vector<glm::ivec4>& patches) {
    stillCasters_.clear();
    movingCasters_.clear();
    patches.clear();
    std::vector<Box> changed;
    // Drawn whole when an occluder of the map comes or goes (the casters it hides from the
    // light are found again) or a caster went away.
    redrawAll = false;
    size_t expected = still_.casters;
    for (MeshRenderer* r : live) {
        if (!r->castShadows) continue;
        MeshRenderer::RenderCache& rc = r->renderCache;
        const MeshData* md = rc.mesh;
        const bool inMap = still_.valid && rc.stillDrawing == still_.drawing;
        if (frame - rc.movedFrame < Visibility::kStillFrames) {
            movingCasters_.push_back(r);
            if (inMap) {
                changed.push_back({rc.stillMin, rc.stillMax});
                redrawAll = redrawAll || rc.stillOccluder;
                rc.stillDrawing = 0;
                --expected;
            }
        } else {
            stillCasters_.push_back(r);
            if (!inMap) {
                changed.push_back({rc.boundsMin, rc.boundsMax});
                rc.stillDrawing = still_.drawing;
                rc.stillMin = rc.boundsMin, rc.stillMax = rc.boundsMax;
                rc.stillOccluder = IsOccluder(*md, r->material, rc.boundsMin, rc.boundsMax);
                redrawAll = redrawAll || rc.stillOccluder;
                ++expected;
            }
        }
    }
    // A caster of the map that is neither still nor moving now was taken away (destroyed,
    // hidden, no longer casting): the count tells.
    redrawAll = redrawAll || stillCasters_.size() != expected;
    // Both maps cover the shadow distance about the camera; the still one is fitted again
    // only when the camera has gone a quarter of it from the last fit.
    radius_ = std::max(shadowDistance * 0.6f, 1.0f);
    if (!still_.valid || glm::length(eye - still_.fitCentre) > radius_ * 0.25f) still_.fitCentre = eye;
    // The sun creeps across the sky all day: the maps keep the direction they were drawn
    // for until it has turned by a visible angle (a few millimetres of shadow), or the
    // still map would be drawn again every frame.
    if (!still_.valid || glm::dot(lightDir, shadowLightDir_) < kLightTurn) shadowLightDir_ = lightDir;
    glm::mat4 stillVP = FitLight(still_.fitCentre, radius_, shadowLightDir_, still_.size);
    redrawAll = redrawAll || !still_.valid ||
                std::memcmp(glm::value_ptr(stillVP), glm::value_ptr(still_.viewProj), sizeof(glm::mat4)) != 0;
    if (!redrawAll && !changed.empty()) {
        for (const Box& b : changed) patches.push_back(TexelRect(still_.viewProj, still_.size, b.mn, b.mx));
        std::erase_if(patches, [](const glm::ivec4& p) { return p.x >= p.z || p.y >= p.w; });
        MergeRects(patches);
        // Many small patches cost a pass over the casters each: past a few, one around them all.
        if (patches.size() > 8) {
            glm::ivec4 all = patches[0];
            for (const glm::ivec4& p : patches) all = Union(all, p);
            patches.assign(1, all);
        }
        int64_t area = 0;
        for (const glm::ivec4& p : patches) area += int64_t(p.z - p.x) * int64_t(p.w - p.y);
        redrawAll = area * 2 > int64_t(still_.size) * int64_t(still_.size);
    }
    if (redrawAll) {
        patches.clear();
        still_.viewProj = stillVP;
    }
    still_.casters = stillCasters_.size();
}

void ShadowCache::StillRedrawn() {
    still_.drawing = NextDrawing();
    for (MeshRenderer* r : stillCasters_) {
        MeshRenderer::RenderCache& rc = r->renderCache;
        rc.stillDrawing = still_.drawing;
        rc.stillMin = rc.boundsMin, rc.stillMax = rc.boundsMax;
        rc.stillOccluder = IsOccluder(*rc.mesh, r->material, rc.boundsMin, rc.boundsMax);
    }
    still_.valid = true;
}

bool ShadowCache::PlanMoving(const glm::mat4& viewProj, glm::vec3 eye, float floorY) {
    // The moving map is drawn for this view alone: what casts no shadow into it stays out.
    movingShadows_ = false;
    movingReach_.clear();
    reach_.reset();
    if (movingCasters_.empty()) return false;
    reach_.emplace(viewProj, shadowLightDir_, floorY, radius_ * 6.0f);
    std::erase_if(movingCasters_, [&](MeshRenderer* r) {
        return !reach_->Reaches(r->renderCache.boundsMin, r->renderCache.boundsMax);
    });
    if (movingCasters_.empty()) return false;
    moving_.viewProj = FitLight(eye, radius_, shadowLightDir_, moving_.size);
    return true;
}

void ShadowCache::MovingDrawn(size_t drawn) {
    movingShadows_ = drawn > 0;
    if (!movingShadows_) return;
    // The filter reads up to 1.75 texels from the receiver's own: two and a half is ample.
    const float margin = 2.5f * 2.0f * radius_ / float(moving_.size);
    for (MeshRenderer* r : movingCasters_) {
        Box b;
        reach_->Volume(r->renderCache.boundsMin, r->renderCache.boundsMax, margin, b.mn, b.mx);
        movingReach_.push_back(b);
    }
}

bool ShadowCache::MovingReach(const glm::vec3& mn, const glm::vec3& mx) const {
    for (const Box& b : movingReach_)
        if (glm::all(glm::lessThanEqual(mn, b.mx)) && glm::all(glm::lessThanEqual(b.mn, mx))) return true;
    return false;
}

void ShadowCache::InMap(const Map& map, const std::vector<MeshRenderer*>& casters,
                        const std::vector<glm::ivec4>* patches, std::vector<Caster>& out) {
    Frustum fr(map.viewProj);
    out.clear();
    out.reserve(casters.size());
    for (MeshRenderer* r : casters) {
        const MeshRenderer::RenderCache& rc = r->renderCache;
        const glm::vec3 &mn = rc.boundsMin, &mx = rc.boundsMax;
        if (!fr.Sphere((mn + mx) * 0.5f, glm::length(mx - mn) * 0.5f)) continue;
        glm::ivec4 texels(0);
        if (patches) {
            texels = TexelRect(map.viewProj, map.size, mn, mx);
            if (std::none_of(patches->begin(), patches->end(),
                             [&](const glm::ivec4& p) { return Overlap(p, texels); }))
                continue;
        }
        out.push_back({r, nullptr, texels});
    }
}

void ShadowCache::DropHidden(const Map& map, std::vector<Caster>& list, bool buildOccluders,
                             bool keepOccluders) {
    auto occluder = [](const Caster& e) {
        const MeshRenderer::RenderCache& rc = e.renderer->renderCache;
        return rc.mesh && IsOccluder(*rc.mesh, e.renderer->material, rc.boundsMin, rc.boundsMax);
    };
    // The still map's big casters are kept in a small CPU depth buffer and both maps leave
    // out what they hide.
    if (buildOccluders) {
        lightOcclusion_.Begin(map.viewProj, 256, 256);
        for (const Caster& e : list)
            if (occluder(e))
                lightOcclusion_.AddOccluder(*e.renderer->renderCache.mesh, e.renderer->renderCache.model);
        lightOcclusion_.Finish();
        lightOcclusionReady_ = lightOcclusion_.occluders() > 0;
    }
    if (!lightOcclusionReady_) return;
    std::erase_if(list, [&](const Caster& e) {
        if (keepOccluders && occluder(e)) return false;
        return !lightOcclusion_.Visible(e.renderer->renderCache.boundsMin, e.renderer->renderCache.boundsMax);
    });
}

}  // namespace platform
