// The backend's shadow pass: draws what the shadow cache plans (ShadowCache) into the still
// and the moving shadow maps.
#include <algorithm>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace platform {

// Brings the two shadow maps up to date each frame with as little drawing as the cache's plan
// allows. ShadowPass asks for the plan, has the still map redrawn whole, patched or left alone,
// then does the moving map, and reports back what was drawn. DrawCasters does the work for both:
// it gathers the casters in the map, drops the hidden ones and draws the rest in instanced
// batches. It changes the framebuffer, viewport and program, and ShadowPass puts back the first
// two.
size_t GLRenderer::DrawCasters(ShadowMap& map, const ShadowCache::Map& fit,
                               const std::vector<MeshRenderer*>& casters, bool buildOccluders,
                               const std::vector<glm::ivec4>* patches) {
    using Entry = ShadowCache::Caster;
    std::vector<Entry>& list = casterList_;
    ShadowCache::InMap(fit, casters, patches, list);
    size_t kept = 0;
    // Packs the casters that have a mesh to the front, in place. All lookups finish before
    // instances_ is filled, because building a mesh overwrites it.
    for (Entry& e : list)
        if ((e.mesh = MeshOf(*e.renderer))) list[kept++] = e;
    list.resize(kept);
    // The occluders of the still map are in it whatever hides them.
    shadows_.DropHidden(fit, list, buildOccluders, buildOccluders || patches);
    // A moving map with nothing in it is neither cleared nor sampled.
    if (list.empty() && !buildOccluders && !patches) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, fit.size, fit.size);
    // Clearing depth obeys the depth mask too, so this must come before the clears below.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // thin walls and planes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so that surfaces don't
    // shadow themselves.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(fit.viewProj));
    // Brings casters that share a mesh together, so that each run becomes one draw.
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.mesh->vao < b.mesh->vao; });
    auto& stats = system_.mutableStats();
    auto draw = [&](const std::vector<Entry>& entries) {
        instances_.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            instances_[i].model = entries[i].renderer->renderCache.model;
        if (entries.empty()) return;
        UploadInstances();
        // For meshes A, A, B the first pass draws two instances of A from element 0, the second
        // one of B from element 2.
        for (size_t i = 0; i < entries.size();) {
            size_t j = i + 1;
            while (j < entries.size() && entries[j].mesh == entries[i].mesh) ++j;
            glBindVertexArray(entries[i].mesh->vao);
            PointInstances(i);
            glDrawElementsInstanced(GL_TRIANGLES, entries[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(j - i));
            stats.drawCalls++;
            stats.shadowTriangles += int64_t(entries[i].mesh->indexCount / 3) * int64_t(j - i);
            i = j;
        }
    };
    if (!patches) {
        glClear(GL_DEPTH_BUFFER_BIT);
        draw(list);
    } else {
        // Each patch is cleared and drawn again from what reaches into it; the rest of the
        // map keeps what it holds.
        glEnable(GL_SCISSOR_TEST);
        std::vector<Entry> part;
        for (const glm::ivec4& p : *patches) {
            // A patch holds its minimum corner in x, y and its maximum in z, w: (10, 20, 74, 52)
            // gives 64 by 32 texels. The scissor bounds the clear and the draws alike, so casters
            // reaching outside leave the neighbouring texels untouched.
            glScissor(p.x, p.y, p.z - p.x, p.w - p.y);
            glClear(GL_DEPTH_BUFFER_BIT);
            part.clear();
            for (const Entry& e : list)
                if (ShadowCache::Overlap(p, e.texels)) part.push_back(e);
            draw(part);
        }
        // Left on, it would clip later clears and draws to the last patch.
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    return list.size();
}

bool GLRenderer::ShadowPass(const ViewSetup& v, float shadowDistance, glm::vec3 lightDir, float floorY) {
    bool redrawAll = false;
    std::vector<glm::ivec4> patches;
    shadows_.PlanStill(live_, frame_, v.position, shadowDistance, lightDir, redrawAll, patches);
    if (redrawAll) {
        DrawCasters(still_, shadows_.still(), shadows_.stillCasters(), true);
        shadows_.StillRedrawn();
        ++staticShadowRedraws;
    } else if (!patches.empty()) {
        DrawCasters(still_, shadows_.still(), shadows_.stillCasters(), false, &patches);
        ++staticShadowPatches;
    }
    // Passes on the number of casters drawn, 0 when the map was left untouched.
    if (shadows_.PlanMoving(v.viewProj, v.position, floorY))
        shadows_.MovingDrawn(DrawCasters(moving_, shadows_.moving(), shadows_.movingCasters(), false));
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo_);
    glViewport(0, 0, v.width, v.height);
    return true;
}

}  // namespace platform
