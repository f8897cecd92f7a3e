// The backend's GL resources: meshes, textures, render targets, shadow maps and the instance
// stream, made when first needed and let go when their sources are gone or long unused.
#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace platform {

// Keeps GPU copies of meshes, textures and render targets in maps keyed by the ids of their
// sources. A lookup finds or builds the entry, and for meshes and textures stamps it with the
// current frame, which is how Purge tells what has gone unused. Shadow maps and targets start as a
// texture joined to a framebuffer, while instance data passes through one shared buffer that is
// refilled, then pointed at by the bound vertex array. The destructor frees what is left, so the
// GL context must still be current when it runs.
GLRenderer::~GLRenderer() {
    for (auto& [_, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // GL ignores the name 0 in its delete calls, so entries whose objects were never made need no
    // check.
    for (auto& [_, t] : textures_) glDeleteTextures(1, &t.id);
    auto dropTarget = [](Target& t) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    };
    for (auto& [_, t] : targets_) dropTarget(t);
    dropTarget(screen_);
    for (Program* p : {&prepass_, &depth_, &sky_, &unlit_, &outline_, &ui_, &worldUi_}) glDeleteProgram(p->id);
    for (auto& row : lit_)
        for (Program& p : row) glDeleteProgram(p.id);
    GLuint vaos[] = {emptyVao_, streamVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {streamVbo_, streamIbo_, uiVbo_, uiIbo_};
    glDeleteBuffers(4, bufs);
    GLuint texs[] = {whiteTex_, still_.tex, moving_.tex};
    glDeleteTextures(3, texs);
    GLuint fbos[] = {still_.fbo, moving_.fbo};
    glDeleteFramebuffers(2, fbos);
    glDeleteBuffers(1, &instanceVbo_);
    if (fragmentQuery_) glDeleteQueries(1, &fragmentQuery_);
    glDeleteVertexArrays(1, &worldVao_);
    GLuint worldBufs[] = {worldVbo_, worldIbo_};
    glDeleteBuffers(2, worldBufs);
}

// Returns false when the framebuffer is incomplete, with the names still stored in the map so that
// they can be deleted. Framebuffer 0 is bound on return, whatever was bound before.
bool GLRenderer::MakeShadowMap(ShadowMap& map, int size) {
    glGenTextures(1, &map.tex);
    glBindTexture(GL_TEXTURE_2D, map.tex);
    // 16-bit depth: over the light's range (six fit radii) a step is a few millimetres,
    // far below the receivers' bias, and the maps take half the memory of 24-bit ones.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // With the comparison below switched on, linear filtering blends the results of neighbouring
    // depth tests rather than the depths, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A shadow sampler then gets 1 where the receiver's depth is at most the stored one, and 0
    // where something nearer to the light was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &map.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.tex, 0);
    // The framebuffer has no colour attachment. Left at their defaults, the draw and read buffers
    // would name one, and older GL versions then report it incomplete. The setting belongs to this
    // framebuffer, so it holds for later binds.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Gives the map defined contents, so that sampling it before the first caster is drawn doesn't
    // read garbage.
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Replaces the buffer's whole store on each call, so draws already issued keep the data they were
// given. Offsets used by PointInstances count from the start of the latest upload.
void GLRenderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
}

// Makes instance 0 of the next draw read element `first` of the stream. The pointers are recorded
// in the bound vertex array, so the mesh's own must be bound first, and they stay there until set
// again.
void GLRenderer::PointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = first * sizeof(Instance);
    const GLsizei stride = sizeof(Instance);
    // A matrix attribute takes one location per column: the model matrix fills 4 to 7 and the
    // normal matrix 8 to 10. Column 2 of the model, for example, goes to location 6, 32 bytes past
    // the start of the matrix.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(Instance, model) + sizeof(glm::vec4) * size_t(c)));
    for (int c = 0; c < 3; ++c)
        glVertexAttribPointer(GLuint(8 + c), 3, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(Instance, normal) + sizeof(glm::vec3) * size_t(c)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(Instance, color)));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(Instance, emission)));
    glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(Instance, texShadow)));
}

// On a miss it falls back to Mesh, which builds the entry or returns null. The pointer leads into
// the cache, so it must not be held across a Purge.
GpuMesh* GLRenderer::MeshOf(MeshRenderer& r) {
    // By the id Refresh noted: no name compared, no owner counted.
    auto it = meshes_.find(r.renderCache.meshId);
    if (it == meshes_.end()) return Mesh(r.sharedMesh());
    it->second.lastUsed = frame_;
    return &it->second;
}

// Returns null for a missing mesh or one without indices, so callers must test the result.
// Building an entry overwrites instances_ and the instance buffer; look meshes up before filling
// either for a draw.
GpuMesh* GLRenderer::Mesh(const std::shared_ptr<const MeshData>& m) {
    if (!m || m->indices.empty()) return nullptr;
    auto it = meshes_.find(m->id());
    if (it != meshes_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    GpuMesh g;
    // Held weakly: the cache doesn't keep the mesh data alive, and Purge sees when it is gone.
    g.source = m;
    g.indexCount = int(m->indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so the array has to be bound
    // by now and draws need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    // Divisor 1 advances these attributes once per instance, while locations 0 to 3 advance per
    // vertex.
    for (GLuint loc = 4; loc <= 13; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    // Pointed at an empty stream until a draw points them at its instances.
    instances_.assign(1, Instance{});
    UploadInstances();
    PointInstances(0);
    glBindVertexArray(0);
    g.lastUsed = frame_;
    return &(meshes_[m->id()] = g);
}

// Falls back to the white texture when there is nothing to show, so the caller always has a name
// to bind. A GPU-only texture has no pixels to upload and uses the colour texture EnsureTarget
// gave it.
uint32_t GLRenderer::TextureId(const Texture* t) {
    if (!t) return whiteTex_;
    if (t->gpuOnly) return t->glTexture ? t->glTexture : whiteTex_;
    GLTex& g = textures_[t->id()];
    g.lastUsed = frame_;
    // A changed version means the pixels were edited since the upload, so the same entry is filled
    // again.
    if (g.id && g.version == t->version) return g.id;
    // Tiled surfaces (floors, walls) are seen at grazing angles: filter them anisotropically
    // so the tiles stay crisp into the distance instead of smearing.
    // (Software rasterisers filter these in the shader instead: see uTiledProbes.)
    const float anisotropy = t->repeat && maxAnisotropy_ > 1 && !softwareGL_
                                 ? std::min(maxAnisotropy_, float(kTiledProbes))
                                 : 0.0f;
    if (!UploadTexture(g, *t, anisotropy)) return whiteTex_;
    system_.mutableStats().stateChanges++;
    return g.id;
}

namespace {
// Names are written out even on failure, leaving the caller to delete them. Framebuffer 0 is bound
// on return.
bool MakeTarget(int w, int h, uint32_t& fbo, uint32_t& color, uint32_t& depth) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would count as
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}
}  // namespace

// The texture must not be null. A change of size, up or down, makes new objects and loses the old
// picture.
GLRenderer::Target* GLRenderer::EnsureTarget(const std::shared_ptr<Texture>& t) {
    Target& tg = targets_[t->id()];
    if (tg.fbo && tg.width == t->width() && tg.height == t->height()) return &tg;
    // The old objects must go first, since MakeTarget overwrites their names.
    if (tg.fbo || tg.color) {
        glDeleteFramebuffers(1, &tg.fbo);
        glDeleteTextures(1, &tg.color);
        glDeleteRenderbuffers(1, &tg.depth);
    }
    tg.texture = t;
    tg.width = t->width(), tg.height = t->height();
    if (!MakeTarget(tg.width, tg.height, tg.fbo, tg.color, tg.depth))
        Log::Error("renderer: a render target is incomplete");
    t->gpuOnly = true;
    // Set again after each rebuild, because the colour texture may have a new name; TextureId
    // hands this one out.
    t->glTexture = tg.color;
    return &tg;
}

void GLRenderer::EnsureScreenTarget(int w, int h) {
    if (screen_.fbo && screen_.width == w && screen_.height == h) return;
    if (screen_.fbo) {
        glDeleteFramebuffers(1, &screen_.fbo);
        glDeleteTextures(1, &screen_.color);
        glDeleteRenderbuffers(1, &screen_.depth);
    }
    screen_.width = w, screen_.height = h;
    if (!MakeTarget(w, h, screen_.fbo, screen_.color, screen_.depth))
        Log::Error("renderer: the offscreen screen is incomplete");
}

// Meshes and textures go once unused for more than 1200 frames, about 20 seconds at 60 frames a
// second, and are built again if asked for later.
void GLRenderer::Purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired() || frame_ - it->second.lastUsed > 1200) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > 1200) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        // Age doesn't count here: the picture exists on the GPU alone and couldn't be rebuilt from
        // a source.
        if (it->second.texture.expired()) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}


}  // namespace platform
