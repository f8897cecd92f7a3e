// The backend's passes over a view: the depth prepass, the lit opaque and see-through
// meshes, particles, lines, outlines and the screen's UI (the world canvases are in
// GLRendererBatches.cpp, the shadow maps in GLRendererShadows.cpp, the sky and the lit
// programs' lighting in GLRenderer.cpp).
#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/UIDrawList.h"

namespace platform {

namespace {
glm::u8vec4 Bytes(glm::vec4 c) {
    return glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

void GLRenderer::EndFragmentCount() {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint passed = 0;
    glGetQueryObjectuiv(fragmentQuery_, GL_QUERY_RESULT, &passed);
    system_.mutableStats().litFragments += int64_t(passed);
    fragmentCounting_ = false;
}

// What a lit fragment behind a wall, the floor or a shelf frame costs is wasted: the draws
// holding those occluders go through once for depth alone (no colour, a trivial shader),
// pushed back by a polygon offset, so the lit pass that follows, with its usual depth test
// and order, shades almost nothing they hide. Pushed back, the laid depth never hides
// anything the lit pass would have shown: a face lying on an occluder (a sign on a wall)
// still wins or loses against it exactly as before, so the picture does not change.
void GLRenderer::DepthPrepass(const ViewSetup& v, const std::vector<DrawItem>& items) {
    bool counting = fragmentCounting_;  // the count is of lit fragments only
    if (counting) EndFragmentCount();
    glUseProgram(prepass_.id);
    glUniformMatrix4fv(prepass_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 8.0f);
    auto& stats = system_.mutableStats();
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        bool occluder = false;
        for (; j < items.size() && items[j].mesh == items[i].mesh && items[j].texture == items[i].texture; ++j) {
            const MeshData* md = items[j].renderer->meshData();
            occluder = occluder || (md && IsOccluder(*md, items[j].renderer->material, items[j].boundsMin,
                                                     items[j].boundsMax));
        }
        if (occluder) {
            glBindVertexArray(items[i].mesh->vao);
            PointInstances(i);
            glDrawElementsInstanced(GL_TRIANGLES, items[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(j - i));
            stats.drawCalls++;
        }
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (counting) {
        glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
        fragmentCounting_ = true;
    }
}

void GLRenderer::DrawTranslucent(const ViewSetup& v, std::vector<DrawItem>& items, glm::vec3 dir, glm::vec3 lc) {
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        return glm::distance(glm::vec3(a.model[3]), v.position) > glm::distance(glm::vec3(b.model[3]), v.position);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawOpaque(v, items, false, 0, dir, lc, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GLRenderer::DrawOpaque(const ViewSetup& v, std::vector<DrawItem>& items, bool shadows,
                            float shadowStrength, glm::vec3 dir, glm::vec3 lc, bool translucent) {
    litPass_ = LitPass{&v, translucent, dir, lc, 0};
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, still_.tex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, moving_.tex);
    glActiveTexture(GL_TEXTURE0);
    // Fewest draws: one per texture and mesh, each object an instance (see-through ones keep
    // their far-to-near order). Within a draw, by the renderer's own number: of two faces at
    // the same depth the one drawn first shows, and which that is must not hang on what else is
    // in view (a shelf culled behind a wall flipped a stripe on the far wall).
    if (!translucent)
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.mesh->vao != b.mesh->vao) return a.mesh->vao < b.mesh->vao;
            return a.renderer->InstanceId() < b.renderer->InstanceId();
        });
    instances_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        const Material& mat = it.renderer->material;
        Instance& in = instances_[i];
        in.model = it.model;
        in.normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
        in.color = mat.color;
        in.emission = glm::vec4(glm::vec3(mat.emission), glm::clamp(mat.smoothness, 0.0f, 1.0f));
        in.texShadow = glm::vec4(mat.textureScale,
                                 shadows && it.renderer->receiveShadows ? shadowStrength : 0.0f, 0.0f);
    }
    UploadInstances();
    if (!translucent && options.depthPrepass) DepthPrepass(v, items);
    uint32_t boundTex = ~0u;
    int boundVariant = -1;
    Program* lit = nullptr;
    auto& stats = system_.mutableStats();
    // Which instances a moving shadow can fall on: only those need the moving map's lookups
    // (elsewhere they all come out lit, and the still map's alone give the same pixels).
    movingHere_.assign(items.size(), 0);
    if (shadows_.movingShadows())
        for (size_t k = 0; k < items.size(); ++k)
            movingHere_[k] = instances_[k].texShadow.z > 0 && (!options.movingShadowReach ||
                                                                shadows_.MovingReach(items[k].boundsMin, items[k].boundsMax));
    // The one flush, once this share of the pass's triangles is submitted (litFlushShare).
    int64_t flushAt = -1, submitted = 0;
    if (!translucent && options.litFlushShare > 0) {
        int64_t total = 0;
        for (const DrawItem& it : items) total += it.mesh->indexCount / 3;
        flushAt = int64_t(double(total) * double(options.litFlushShare));
    }
    for (size_t i = 0; i < items.size();) {
        // One draw: consecutive instances of one mesh and texture that agree on the moving
        // map (split where they do not, so the instances keep their order).
        size_t j = i + 1;
        while (j < items.size() && items[j].mesh == items[i].mesh && items[j].texture == items[i].texture &&
               movingHere_[j] == movingHere_[i])
            ++j;
        // The variant: what this draw's texture needs, and shadows only where one of its
        // instances receives them.
        int albedo = items[i].texture == whiteTex_ ? 0 : 1;
        if (albedo == 1 && softwareGL_) {
            const Texture* t = items[i].renderer->texture();
            if (t && t->repeat) albedo = 2;
        }
        int shadow = movingHere_[i] ? 2 : 0;
        for (size_t k = i; k < j && shadow == 0; ++k)
            if (instances_[k].texShadow.z > 0) shadow = 1;
        if (shadow == 2) movingShadowInstances += int(j - i);
        const int variant = albedo * kLitShadowModes + shadow;
        if (variant != boundVariant) {
            lit = UseLit(albedo, shadow);
            boundVariant = variant;
        }
        if (!lit) {
            i = j;
            continue;
        }
        if (items[i].texture != boundTex) {
            glBindTexture(GL_TEXTURE_2D, items[i].texture);
            boundTex = items[i].texture;
            stats.stateChanges++;
        }
        glBindVertexArray(items[i].mesh->vao);
        PointInstances(i);
        stats.stateChanges++;
        glDrawElementsInstanced(GL_TRIANGLES, items[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(j - i));
        stats.drawCalls++;
        const int64_t triangles = int64_t(items[i].mesh->indexCount / 3) * int64_t(j - i);
        stats.triangles += triangles;
        submitted += triangles;
        if (flushAt >= 0 && submitted >= flushAt) {
            glFlush();
            flushAt = -1;
        }
        i = j;
    }
    glBindVertexArray(0);
}

void GLRenderer::DrawParticles(const ViewSetup& v) {
    struct Entry {
        ParticleSystem* ps;
        float distance;
    };
    std::vector<Entry> list;
    for (ParticleSystem* ps : system_.particles)
        if (ps->isActiveAndEnabled() && ps->particleCount() > 0)
            list.push_back({ps, glm::length(ps->transform().position() - v.position)});
    if (list.empty()) return;
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
    BeginStreamPass(v);
    for (const Entry& e : list) {
        ParticleSystem& ps = *e.ps;
        stream_.clear();
        streamIdx_.clear();
        const glm::mat4& world = ps.transform().localToWorldMatrix();
        bool local = !ps.worldSpace();
        for (const Particle& p : ps.particles()) {
            float t = glm::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            float size = (ps.startSize + (ps.endSize - ps.startSize) * t) * p.sizeFactor * 0.5f;
            glm::vec4 col = glm::mix(ps.startColor, ps.endColor, t);
            glm::vec3 pos = local ? glm::vec3(world * glm::vec4(p.position, 1)) : p.position;
            glm::vec3 right = v.right * size, up = v.up * size;
            if (ps.lengthScale > 0) {
                glm::vec3 vel = local ? glm::vec3(world * glm::vec4(p.velocity, 0)) : p.velocity;
                float speed = glm::length(vel);
                if (speed > 1e-4f) {
                    glm::vec3 axis = vel / speed;
                    glm::vec3 side = glm::cross(axis, glm::normalize(pos - v.position));
                    if (glm::length(side) > 1e-4f) {
                        right = glm::normalize(side) * size;
                        up = axis * (size + speed * ps.lengthScale * 0.5f);
                    }
                }
            }
            uint32_t base = uint32_t(stream_.size());
            glm::u8vec4 c = Bytes(col);
            stream_.push_back({pos - right - up, {0, 0}, c});
            stream_.push_back({pos + right - up, {1, 0}, c});
            stream_.push_back({pos + right + up, {1, 1}, c});
            stream_.push_back({pos - right + up, {0, 1}, c});
            streamIdx_.insert(streamIdx_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        if (ps.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, TextureId(ps.particleTexture()));
        DrawStream();
    }
    EndStreamPass();
}

// The state the streamed, blended passes (particles, lines) draw in: the unlit program, no
// depth writes, both faces, the stream buffers bound; EndStreamPass puts the usual state back.
void GLRenderer::BeginStreamPass(const ViewSetup& v) {
    glUseProgram(unlit_.id);
    glUniformMatrix4fv(unlit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    SetLightUniforms(unlit_, v, true);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
}

void GLRenderer::EndStreamPass() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// Uploads the streamed vertices and indices into the bound stream buffers and draws them.
void GLRenderer::DrawStream() {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stream_.size() * sizeof(StreamVertex)), stream_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIdx_.size() * sizeof(uint32_t)), streamIdx_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(streamIdx_.size()), GL_UNSIGNED_INT, nullptr);
    system_.mutableStats().drawCalls++;
}

void GLRenderer::DrawLines(const ViewSetup& v) {
    bool begun = false;
    for (LineRenderer* l : system_.lines) {
        if (!l->isActiveAndEnabled() || l->positionCount() < 2) continue;
        std::vector<glm::vec3> pts = l->WorldPoints();
        if (l->loop) pts.push_back(pts.front());
        if (l->fadeIn > 1e-3f) {
            // A point where the fade ends, so it covers fadeIn metres and not the whole first leg.
            float run = 0;
            for (size_t i = 1; i < pts.size(); ++i) {
                float leg = glm::length(pts[i] - pts[i - 1]);
                if (run + leg > l->fadeIn + 1e-3f) {
                    float t = (l->fadeIn - run) / leg;
                    if (t > 1e-3f) pts.insert(pts.begin() + long(i), glm::mix(pts[i - 1], pts[i], t));
                    break;
                }
                run += leg;
            }
        }
        stream_.clear();
        streamIdx_.clear();
        glm::u8vec4 c = Bytes(l->color);
        float hw = l->width * 0.5f;
        float tile = l->textureLength > 1e-3f ? l->textureLength : 1.0f;
        // The pattern runs towards the line's end.
        float shift = l->scrollSpeed * Time::time();
        float along = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            glm::vec3 a = pts[i > 0 ? i - 1 : i], b = pts[i + 1 < pts.size() ? i + 1 : i];
            glm::vec3 tangent = b - a;
            if (l->liesFlat()) tangent.y = 0;
            if (glm::length(tangent) < 1e-6f) tangent = glm::vec3(1, 0, 0);
            glm::vec3 across = l->liesFlat() ? glm::vec3(0, 1, 0) : glm::normalize(pts[i] - v.position);
            glm::vec3 side = glm::cross(glm::normalize(tangent), across);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) * hw : glm::vec3(hw, 0, 0);
            if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
            glm::u8vec4 ci = c;
            if (l->fadeIn > 1e-3f) ci.a = uint8_t(float(c.a) * glm::clamp(along / l->fadeIn, 0.0f, 1.0f));
            float u = (along - shift) / tile;
            stream_.push_back({pts[i] - side, {u, 0}, ci});
            stream_.push_back({pts[i] + side, {u, 1}, ci});
        }
        for (uint32_t i = 0; i + 1 < uint32_t(pts.size()); ++i) {
            uint32_t a = 2 * i;
            streamIdx_.insert(streamIdx_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
        if (!begun) {
            begun = true;
            BeginStreamPass(v);
        }
        if (l->additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, TextureId(l->lineTexture()));
        DrawStream();
    }
    if (begun) EndStreamPass();
}

void GLRenderer::DrawOutlines(const ViewSetup& v) {
    int ref = 0;
    bool any = false;
    for (Outline* o : system_.outlines) {
        if (!o->isActiveAndEnabled() || o->color.a <= 0 || o->width <= 0) continue;
        std::vector<MeshRenderer*> parts = o->gameObject().GetComponentsInChildren<MeshRenderer>();
        std::erase_if(parts, [](MeshRenderer* r) { return !r->enabled(); });
        if (parts.empty()) continue;
        if (!any) {
            any = true;
            glEnable(GL_STENCIL_TEST);
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
            glUseProgram(outline_.id);
            glUniformMatrix4fv(outline_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
        }
        ref = ref % 255 + 1;
        if (ref == 1 && any) glClear(GL_STENCIL_BUFFER_BIT);
        auto drawAll = [&](glm::vec2 offset) {
            glUniform2fv(outline_.U("uOffset"), 1, glm::value_ptr(offset));
            for (MeshRenderer* r : parts) {
                GpuMesh* m = Mesh(r->sharedMesh());
                if (!m) continue;
                glBindVertexArray(m->vao);
                glUniformMatrix4fv(outline_.U("uModel"), 1, GL_FALSE,
                                   glm::value_ptr(r->transform().localToWorldMatrix()));
                glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
                system_.mutableStats().drawCalls++;
            }
        };
        // The object's own silhouette marks the stencil; shifted copies paint around it.
        glStencilFunc(GL_ALWAYS, ref, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawAll(glm::vec2(0));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, ref, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glm::vec4 col = o->color;
        glUniform4fv(outline_.U("uColor"), 1, glm::value_ptr(col));
        if (col.a < 1) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        float px = o->width * float(v.height) / 1080.0f;
        glm::vec2 step(2.0f * px / float(v.width), 2.0f * px / float(v.height));
        const glm::vec2 dirs[8] = {{1, 0},
                                   {-1, 0},
                                   {0, 1},
                                   {0, -1},
                                   {0.707f, 0.707f},
                                   {-0.707f, 0.707f},
                                   {0.707f, -0.707f},
                                   {-0.707f, -0.707f}};
        // Paint once per direction; the stencil keeps each pixel from being blended twice.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        for (const glm::vec2& d : dirs) drawAll(d * step);
        glDisable(GL_BLEND);
    }
    if (any) {
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
}

void GLRenderer::DrawUI(const UIDrawList& list, int width, int height) {
    if (list.indices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glUniform2f(ui_.U("uScreen"), float(width), float(height));
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    uint32_t bound = ~0u;
    for (const UIBatch& b : list.batches) {
        if (!b.indexCount) continue;
        uint32_t tex = TextureId(b.texture);
        if (tex != bound) {
            glBindTexture(GL_TEXTURE_2D, tex);
            bound = tex;
            system_.mutableStats().stateChanges++;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       (void*)(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        system_.mutableStats().drawCalls++;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace platform
