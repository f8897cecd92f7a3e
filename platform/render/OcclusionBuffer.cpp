#include "platform/render/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace platform {

namespace {
// Points closer to the eye than this (clip w) are cut off the occluders; an occludee
// reaching there is visible.
constexpr float kNearW = 0.05f;
}  // namespace

void OcclusionBuffer::Begin(const glm::mat4& viewProj, int width, int height) {
    viewProj_ = viewProj;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    occluders_ = 0;
    depth_.assign(size_t(width_) * size_t(height_), 1.0f);
}

void OcclusionBuffer::AddOccluder(const MeshData& mesh, const glm::mat4& model) {
    glm::mat4 mvp = viewProj_ * model;
    clip_.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) clip_[i] = mvp * glm::vec4(mesh.vertices[i].position, 1);
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        Triangle(clip_[mesh.indices[i]], clip_[mesh.indices[i + 1]], clip_[mesh.indices[i + 2]]);
    ++occluders_;
}

void OcclusionBuffer::Triangle(glm::vec4 a, glm::vec4 b, glm::vec4 c) {
    // Clip against the plane w = kNearW (a triangle becomes at most a quad).
    glm::vec4 in[3] = {a, b, c}, out[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const glm::vec4& p = in[i];
        const glm::vec4& q = in[(i + 1) % 3];
        bool pin = p.w >= kNearW, qin = q.w >= kNearW;
        if (pin) out[n++] = p;
        if (pin != qin) out[n++] = glm::mix(p, q, (kNearW - p.w) / (q.w - p.w));
    }
    if (n < 3) return;
    glm::vec3 s[4];
    for (int i = 0; i < n; ++i) {
        glm::vec3 ndc = glm::vec3(out[i]) / out[i].w;
        s[i] = glm::vec3((ndc.x * 0.5f + 0.5f) * float(width_), (ndc.y * 0.5f + 0.5f) * float(height_), ndc.z);
    }
    Raster(s[0], s[1], s[2]);
    if (n == 4) Raster(s[0], s[2], s[3]);
}

void OcclusionBuffer::Raster(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-8f) return;
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(height_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    float fx0 = std::max(0.0f, std::floor(std::min({a.x, b.x, c.x})));
    float fx1 = std::min(float(width_ - 1), std::ceil(std::max({a.x, b.x, c.x})));
    if (fx0 > fx1 || y0 > y1) return;
    // Each edge as e(p) = ex * p.x + ey * p.y + e0, positive inside whichever the winding.
    const float sign = area > 0 ? 1.0f : -1.0f;
    const glm::vec3* v[3] = {&a, &b, &c};
    float ex[3], ey[3], e0[3];
    for (int i = 0; i < 3; ++i) {
        const glm::vec3& p = *v[(i + 1) % 3];
        const glm::vec3& q = *v[(i + 2) % 3];
        ex[i] = (p.y - q.y) * sign;
        ey[i] = (q.x - p.x) * sign;
        e0[i] = (p.x * q.y - p.y * q.x) * sign;
    }
    // Depth is a plane over the screen: z = a.z + dzdx (x - a.x) + dzdy (y - a.y).
    const float inv = 1.0f / area;
    const float dzdx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) * inv;
    const float dzdy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) * inv;
    for (int y = y0; y <= y1; ++y) {
        const float py = float(y) + 0.5f;
        // The run of pixel centres inside all three edges on this row.
        float lo = fx0 + 0.5f, hi = fx1 + 0.5f;
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            const float rest = ey[i] * py + e0[i];
            if (ex[i] > 0) lo = std::max(lo, -rest / ex[i]);
            else if (ex[i] < 0) hi = std::min(hi, -rest / ex[i]);
            else empty = rest < 0;
        }
        if (empty || lo > hi) continue;
        const int xs = int(std::ceil(lo - 0.5f)), xe = int(std::floor(hi - 0.5f));
        float* row = &depth_[size_t(y) * size_t(width_)];
        float z = a.z + dzdx * (float(xs) + 0.5f - a.x) + dzdy * (py - a.y);
        for (int x = xs; x <= xe; ++x, z += dzdx)
            if (z < row[x]) row[x] = std::max(z, -1.0f);
    }
}

void OcclusionBuffer::Finish() {
    // Each pixel takes the farthest depth of its 3x3 neighbourhood: a pixel only partly
    // covered at an occluder's edge, or beside a gap, no longer hides anything. Along the
    // rows first, then down the columns.
    scratch_.resize(depth_.size());
    const size_t w = size_t(width_);
    for (int y = 0; y < height_; ++y) {
        const float* in = &depth_[size_t(y) * w];
        float* out = &scratch_[size_t(y) * w];
        for (int x = 0; x < width_; ++x) {
            float m = in[x];
            if (x > 0) m = std::max(m, in[x - 1]);
            if (x + 1 < width_) m = std::max(m, in[x + 1]);
            out[x] = m;
        }
    }
    for (int y = 0; y < height_; ++y) {
        const float* up = &scratch_[size_t(std::max(y - 1, 0)) * w];
        const float* mid = &scratch_[size_t(y) * w];
        const float* down = &scratch_[size_t(std::min(y + 1, height_ - 1)) * w];
        float* out = &depth_[size_t(y) * w];
        for (int x = 0; x < width_; ++x) out[x] = std::max({up[x], mid[x], down[x]});
    }
}

bool OcclusionBuffer::Visible(const glm::vec3& mn, const glm::vec3& mx) const {
    if (occluders_ == 0) return true;
    float sx0 = 1e30f, sy0 = 1e30f, sx1 = -1e30f, sy1 = -1e30f, zmin = 1e30f;
    // The corners in clip space from the corner at `mn` and the three edges leaving it.
    const glm::vec4 base = viewProj_ * glm::vec4(mn, 1);
    const glm::vec3 size = mx - mn;
    const glm::vec4 ex = viewProj_[0] * size.x, ey = viewProj_[1] * size.y, ez = viewProj_[2] * size.z;
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = base;
        if (i & 1) c += ex;
        if (i & 2) c += ey;
        if (i & 4) c += ez;
        if (c.w < kNearW) return true;
        glm::vec3 ndc = glm::vec3(c) / c.w;
        sx0 = std::min(sx0, ndc.x), sx1 = std::max(sx1, ndc.x);
        sy0 = std::min(sy0, ndc.y), sy1 = std::max(sy1, ndc.y);
        zmin = std::min(zmin, ndc.z);
    }
    int x0 = std::max(0, int(std::floor((sx0 * 0.5f + 0.5f) * float(width_))));
    int x1 = std::min(width_ - 1, int(std::floor((sx1 * 0.5f + 0.5f) * float(width_))));
    int y0 = std::max(0, int(std::floor((sy0 * 0.5f + 0.5f) * float(height_))));
    int y1 = std::min(height_ - 1, int(std::floor((sy1 * 0.5f + 0.5f) * float(height_))));
    if (x0 > x1 || y0 > y1) return true;  // off the buffer: the frustum test decides
    for (int y = y0; y <= y1; ++y) {
        const float* row = &depth_[size_t(y) * size_t(width_)];
        for (int x = x0; x <= x1; ++x)
            if (row[x] >= zmin) return true;
    }
    return false;
}

}  // namespace platform
