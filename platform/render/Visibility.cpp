#include "platform/render/Visibility.h"

#include <algorithm>
#include <cstring>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

namespace {
// Further than a tenth of a millimetre (or as much turned): physics settling by a hair
// does not count as moving.
bool Moved(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c) {
        glm::vec4 d = glm::abs(a[c] - b[c]);
        if (std::max({d.x, d.y, d.z, d.w}) > 1e-4f) return true;
    }
    return false;
}

// The mesh's world bounds placed by `w`, widened by what Moved lets pass unseen, so bounds
// kept from a placement a hair away from the present one still hold the mesh.
void BoundsAt(const MeshData& m, const glm::mat4& w, glm::vec3& mn, glm::vec3& mx) {
    glm::vec3 c = (m.boundsMin + m.boundsMax) * 0.5f, e = (m.boundsMax - m.boundsMin) * 0.5f;
    glm::vec3 wc = glm::vec3(w * glm::vec4(c, 1));
    glm::vec3 we =
        glm::abs(glm::vec3(w[0])) * e.x + glm::abs(glm::vec3(w[1])) * e.y + glm::abs(glm::vec3(w[2])) * e.z;
    glm::vec3 reach = glm::abs(c) + e;
    we += glm::vec3(1e-4f * (1 + reach.x + reach.y + reach.z));
    mn = wc - we;
    mx = wc + we;
}

// A number no earlier call gave, never 0 (which the caches keep for "none"), across backends,
// so that a renderer's note from an earlier one never matches.
uint64_t NextDrawing() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

bool SeeThrough(const Material& m) {
    return m.color.a < 1.0f;
}

bool IsOccluder(const MeshData& m, const Material& mat, const glm::vec3& mn, const glm::vec3& mx) {
    if (m.indices.size() > 3 * 256 || SeeThrough(mat)) return false;
    glm::vec3 e = mx - mn;
    float lo = std::min({e.x, e.y, e.z}), hi = std::max({e.x, e.y, e.z});
    float mid = e.x + e.y + e.z - lo - hi;
    return mid >= 0.9f;
}

const MeshData* Visibility::Refresh(MeshRenderer& r, uint64_t backend, uint64_t frame) {
    MeshRenderer::RenderCache& rc = r.renderCache;
    if (rc.renderer == backend && rc.frame == frame) return rc.mesh;
    const bool first = rc.renderer != backend;
    rc.renderer = backend;
    rc.frame = frame;
    rc.layer = r.gameObject().layer;
    const MeshData* md = r.meshData();
    rc.mesh = md && !md->indices.empty() ? md : nullptr;
    if (!rc.mesh) return nullptr;
    const glm::mat4& model = r.transform().localToWorldMatrix();
    if (first || rc.meshId != md->id() || Moved(model, rc.model)) {
        rc.model = model;
        rc.meshId = md->id();
        // Seen for the first time (a store just loaded) it counts as standing still: its
        // shadow goes into the still map, drawn once, rather than into the moving one drawn
        // each frame of its first half second.
        rc.movedFrame = first ? frame - kStillFrames : frame;
        BoundsAt(*md, model, rc.boundsMin, rc.boundsMax);
    }
    return rc.mesh;
}

Visibility::CameraCull::CameraCull(const Camera& cam, const glm::mat4& viewProj, glm::vec3 eye)
    : cam_(cam), frustum_(viewProj), eye_(eye), mask_(uint32_t(cam.cullingMask)) {}

int Visibility::CullOccluded(const glm::mat4& viewProj, glm::vec3 eye, int width, int height,
                             std::vector<DrawItem>& items, bool enabled) {
    ready_ = false;
    kept_ = false;
    if (!enabled || items.size() < 2) return 0;
    int w = 256, h = std::max(1, 256 * height / std::max(width, 1));
    std::vector<uint8_t> occluder(items.size(), 0);
    struct Near {
        float distance;
        size_t item;
    };
    std::vector<Near> order;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        const MeshData* md = it.renderer->renderCache.mesh;
        if (md && IsOccluder(*md, it.renderer->material, it.boundsMin, it.boundsMax)) {
            glm::vec3 d = glm::clamp(eye, it.boundsMin, it.boundsMax) - eye;
            order.push_back({glm::dot(d, d), i});
            occluder[i] = 1;
        }
    }
    // Nearest first, and an occluder wholly behind the ones already drawn adds nothing (what
    // it hides they hide): a shelf frame three aisles back is not rasterised. Leaving one out
    // only ever hides less, so the test need not be conservative.
    std::sort(order.begin(), order.end(),
              [](const Near& a, const Near& b) { return a.distance < b.distance; });
    // The buffer is a function of the view and of the occluders in this order (mesh and
    // placement, and the bounds the skip test uses): when all are as last drawn, it is kept.
    // Compared as they are now, not through what moved, so nothing that changes them (a
    // wall moved, shown, hidden, made see-through, given another mesh) can be missed.
    keys_.clear();
    for (const Near& n : order) {
        const DrawItem& it = items[n.item];
        const MeshData* md = it.renderer->renderCache.mesh;
        keys_.push_back({md, md->id(), it.model, it.boundsMin, it.boundsMax});
    }
    auto same = [](const OccluderKey& a, const OccluderKey& b) {
        return a.mesh == b.mesh && a.meshId == b.meshId &&
               std::memcmp(&a.model, &b.model, sizeof(a.model)) == 0 &&
               std::memcmp(&a.boundsMin, &b.boundsMin, sizeof(a.boundsMin)) == 0 &&
               std::memcmp(&a.boundsMax, &b.boundsMax, sizeof(a.boundsMax)) == 0;
    };
    Source& src = source_;
    const bool kept =
        src.drawn && src.width == w && src.height == h &&
        std::memcmp(&src.viewProj, &viewProj, sizeof(viewProj)) == 0 &&
        std::equal(keys_.begin(), keys_.end(), src.occluders.begin(), src.occluders.end(), same);
    if (!kept) {
        buffer_.Begin(viewProj, w, h);
        for (const Near& n : order) {
            const DrawItem& it = items[n.item];
            if (buffer_.Visible(it.boundsMin, it.boundsMax))
                buffer_.AddOccluder(*it.renderer->renderCache.mesh, it.model);
        }
        if (buffer_.occluders()) buffer_.Finish();
        drawing_ = NextDrawing();
        src.drawn = true;
        src.width = w, src.height = h;
        src.viewProj = viewProj;
        src.occluders.swap(keys_);
    }
    kept_ = kept;
    if (!buffer_.occluders()) return 0;
    ready_ = true;
    auto visible = [&](const DrawItem& it) {
        // A renderer that stands where it stood when tested against this very drawing gets the
        // same answer: only the new and the moved are tested again while the buffer is kept.
        // A buffer drawn this frame (the camera moving) will likely be drawn again next frame:
        // its answers are not noted, which would cost a write to every renderer for nothing.
        if (!kept) return buffer_.Visible(it.boundsMin, it.boundsMax);
        MeshRenderer::RenderCache& rc = it.renderer->renderCache;
        // (Bounds with a NaN never compare equal, so they are always tested again.)
        if (rc.occlusionDrawing == drawing_ && rc.occlusionMin == it.boundsMin &&
            rc.occlusionMax == it.boundsMax)
            return rc.occlusionVisible;
        rc.occlusionDrawing = drawing_;
        rc.occlusionMin = it.boundsMin, rc.occlusionMax = it.boundsMax;
        rc.occlusionVisible = buffer_.Visible(it.boundsMin, it.boundsMax);
        return rc.occlusionVisible;
    };
    size_t k = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (occluder[i] || visible(items[i])) items[k++] = items[i];
    const int dropped = int(items.size() - k);
    items.resize(k);
    return dropped;
}

}  // namespace platform
