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
    int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(width_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(height_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (x0 > x1 || y0 > y1) return;
    float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
        float py = float(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            float px = float(x) + 0.5f;
            // Barycentric weights, either winding.
            float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float z = w0 * a.z + w1 * b.z + w2 * c.z;
            float& d = depth_[size_t(y) * size_t(width_) + size_t(x)];
            if (z < d) d = std::max(z, -1.0f);
        }
    }
}

void OcclusionBuffer::Finish() {
    // Each pixel takes the farthest depth of its 3x3 neighbourhood: a pixel only partly
    // covered at an occluder's edge, or beside a gap, no longer hides anything.
    scratch_.resize(depth_.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float m = depth_[size_t(y) * size_t(width_) + size_t(x)];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    m = std::max(m, depth_[size_t(ny) * size_t(width_) + size_t(nx)]);
                }
            scratch_[size_t(y) * size_t(width_) + size_t(x)] = m;
        }
    depth_.swap(scratch_);
}

bool OcclusionBuffer::Visible(const glm::vec3& mn, const glm::vec3& mx) const {
    if (occluders_ == 0) return true;
    float sx0 = 1e30f, sy0 = 1e30f, sx1 = -1e30f, sy1 = -1e30f, zmin = 1e30f;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        glm::vec4 c = viewProj_ * glm::vec4(p, 1);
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
