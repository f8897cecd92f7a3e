// How the world canvases (price tags, signs, labels on shelves) are sent to the GPU. Each
// used to be a draw of its own with its placement as a uniform; on a software rasteriser a
// draw costs the main thread tens of microseconds whatever its size, and a grown store shows
// hundreds of canvases. Now the canvases in view are placed in the world on the CPU and
// drawn far to near in runs that share a texture: the same quads in the same order (so the
// same blending), in a few draws.
#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shaders.h"
#include "platform/render/UIDrawList.h"

namespace platform {

namespace {
// Whether the camera sees a world canvas from behind, where culling hides every quad of it
// (all wound counter-clockwise in the canvas's plane), so it need not be sent at all. For
// points of one plane the winding on the screen has the sign of det(centre, x axis, y axis)
// in clip x, y, w, wherever they lie; only a clear answer counts, so a canvas seen nearly
// edge-on goes to the GPU as before and culling decides there.
bool SeenFromBehind(const glm::mat4& viewProj, const UIWorldCanvas& c) {
    if (c.mirrored) return false;
    auto xyw = [](const glm::vec4& p) { return glm::vec3(p.x, p.y, p.w); };
    glm::vec3 o = xyw(viewProj * glm::vec4(c.centre, 1));
    glm::vec3 x = xyw(viewProj * glm::vec4(glm::vec3(c.model[0]), 0));
    glm::vec3 y = xyw(viewProj * glm::vec4(glm::vec3(c.model[1]), 0));
    float lo = glm::length(o), lx = glm::length(x), ly = glm::length(y);
    if (!(lo > 0 && lx > 0 && ly > 0)) return false;
    return glm::dot(o / lo, glm::cross(x / lx, y / ly)) < -1e-2f;
}
}  // namespace

void GLRenderer::PrepareWorldUi() {
    if (worldVao_) return;
    glGenVertexArrays(1, &worldVao_);
    glGenBuffers(1, &worldVbo_);
    glGenBuffers(1, &worldIbo_);
    glBindVertexArray(worldVao_);
    glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, worldIbo_);
    const GLsizei stride = sizeof(WorldVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(WorldVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(WorldVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(WorldVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(WorldVertex, local));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(WorldVertex, shape));
    glBindVertexArray(0);
}

void GLRenderer::DrawWorldUI(const ViewSetup& v, const Camera& cam) {
    const UIWorldDrawList* world = system_.uiWorldDrawList;
    if (!world || world->canvases.empty() || world->list.indices.empty()) return;
    struct Entry {
        const UIWorldCanvas* canvas;
        float distance;
    };
    std::vector<Entry> visible;
    const Visibility::CameraCull cull(cam, v.viewProj, v.position);
    for (const UIWorldCanvas& c : world->canvases) {
        if (!cull.DrawsLayer(c.layer) || !cull.Sees(c.layer, c.centre, c.radius)) continue;
        if (visibility_.Hidden(c.centre - glm::vec3(c.radius), c.centre + glm::vec3(c.radius))) continue;
        visible.push_back({&c, glm::length(c.centre - v.position)});
    }
    if (visible.empty()) return;
    PrepareWorldUi();
    // Panels blend over what lies behind them: farthest first.
    std::sort(visible.begin(), visible.end(),
              [](const Entry& a, const Entry& b) { return a.distance > b.distance; });

    // Each canvas's vertices placed in the world once, its batches' indices moved onto them;
    // a run ends where the texture changes.
    const UIDrawList& list = world->list;
    struct Run {
        const Texture* texture;
        uint32_t first, count;
    };
    std::vector<Run> runs;
    worldVerts_.clear();
    worldIdx_.clear();
    for (const Entry& e : visible) {
        const UIWorldCanvas& c = *e.canvas;
        // After the sort, so the order of the rest is the one it always was.
        if (SeenFromBehind(v.viewProj, c)) continue;
        uint32_t lo = ~0u, hi = 0;
        const uint32_t end = std::min<uint32_t>(c.firstBatch + c.batchCount, uint32_t(list.batches.size()));
        for (uint32_t i = c.firstBatch; i < end; ++i) {
            const UIBatch& b = list.batches[i];
            for (uint32_t k = b.firstIndex; k < b.firstIndex + b.indexCount && k < list.indices.size(); ++k) {
                lo = std::min(lo, list.indices[k]);
                hi = std::max(hi, list.indices[k]);
            }
        }
        if (lo > hi || hi >= list.vertices.size()) continue;
        const uint32_t base = uint32_t(worldVerts_.size());
        for (uint32_t k = lo; k <= hi; ++k) {
            const UIVertex& u = list.vertices[k];
            worldVerts_.push_back({glm::vec3(c.model * glm::vec4(u.position, 0, 1)), u.uv, u.color, u.local, u.shape});
        }
        for (uint32_t i = c.firstBatch; i < end; ++i) {
            const UIBatch& b = list.batches[i];
            if (!b.indexCount) continue;
            if (runs.empty() || runs.back().texture != b.texture)
                runs.push_back({b.texture, uint32_t(worldIdx_.size()), 0});
            for (uint32_t k = b.firstIndex; k < b.firstIndex + b.indexCount && k < list.indices.size(); ++k) {
                worldIdx_.push_back(list.indices[k] - lo + base);
                runs.back().count++;
            }
        }
    }
    if (runs.empty()) return;

    glUseProgram(worldUi_.id);
    glUniformMatrix4fv(worldUi_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    SetLightUniforms(worldUi_, v, true);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Seen from behind a panel shows nothing rather than mirrored text.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // A panel laid flat on a model's face stays in front of it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(worldVao_);
    glBindBuffer(GL_ARRAY_BUFFER, worldVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(worldVerts_.size() * sizeof(WorldVertex)), worldVerts_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(worldIdx_.size() * sizeof(uint32_t)), worldIdx_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    auto& stats = system_.mutableStats();
    for (const Run& r : runs) {
        glBindTexture(GL_TEXTURE_2D, TextureId(r.texture));
        stats.stateChanges++;
        glDrawElements(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT, (void*)(uintptr_t(r.first) * sizeof(uint32_t)));
        stats.drawCalls++;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

}  // namespace platform
