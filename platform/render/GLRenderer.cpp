#include "platform/render/GLRenderer.h"
#include "platform/render/Frustum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShadowReach.h"
#include "platform/render/Shaders.h"
#include "platform/render/Texture.h"
#include "platform/render/UIDrawList.h"

namespace platform {

namespace {
// Most probes (or hardware anisotropy) for tiled textures seen at a slant.
constexpr int kTiledProbes = 8;

// Blended over the scene in the see-through pass; neither hides nor occludes anything.
bool SeeThrough(const Material& m) {
    return m.color.a < 1.0f;
}

bool IsGLES() {
    return !epoxy_is_desktop_gl();
}

std::string Header() {
    return IsGLES() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                    : "#version 330 core\n";
}

uint32_t Shader(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

glm::u8vec4 Bytes(glm::vec4 c) {
    return glm::u8vec4(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

int GLRenderer::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms[name] = loc;
    return loc;
}

namespace {
// A number no earlier call gave, never 0 (which the caches keep for "none"): for the backends,
// the still map's drawings and the occlusion buffer's, each compared only with its own kind.
uint64_t NextNumber() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

GLRenderer::GLRenderer(RenderSystem& system) : system_(system), serial_(NextNumber()) {}

GLRenderer::~GLRenderer() {
    for (auto& [_, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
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

bool GLRenderer::Compile(Program& p, const char* vs, const char* fs, std::string& error,
                         const std::string& defines) {
    std::string head = Header() + defines;
    bool fogged = std::string(fs).find("ApplyFog") != std::string::npos;
    uint32_t v = Shader(GL_VERTEX_SHADER, head + vs, error);
    if (!v) return false;
    uint32_t f = Shader(GL_FRAGMENT_SHADER, head + (fogged ? shaders::kFog : "") + fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        return false;
    }
    return true;
}

bool GLRenderer::Init(std::string& error) {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!name || !version) {
        error = "no current OpenGL context";
        return false;
    }
    rendererName = name;
    if (!IsGLES() && epoxy_gl_version() < 33) {
        error = std::string("OpenGL 3.3 is needed, the driver offers ") + version;
        return false;
    }
    if (!Compile(prepass_, shaders::kPrepassVS, shaders::kDepthFS, error) ||
        !Compile(depth_, shaders::kDepthVS, shaders::kDepthFS, error) ||
        !Compile(sky_, shaders::kSkyVS, shaders::kSkyFS, error) ||
        !Compile(unlit_, shaders::kUnlitVS, shaders::kUnlitFS, error) ||
        !Compile(outline_, shaders::kOutlineVS, shaders::kOutlineFS, error) ||
        !Compile(ui_, shaders::kUiVS, shaders::kUiFS, error) ||
        !Compile(worldUi_, shaders::kWorldUiVS, shaders::kWorldUiFS, error))
        return false;
    // The fullest lit variant is built now, so a GL that cannot take the lit shader fails
    // here with its log; the others are built when a frame first needs them.
    if (!BuildLit(2, 2, error)) return false;
    glUseProgram(unlit_.id);
    glUniform1i(unlit_.U("uTex"), 0);
    glUseProgram(ui_.id);
    glUniform1i(ui_.U("uTex"), 0);
    glUseProgram(worldUi_.id);
    glUniform1i(worldUi_.U("uTex"), 0);

    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    // Mesa's software rasterisers pay several times a plain lookup for their anisotropic
    // filtering (llvmpipe: about a third of a store frame); the shader's own probes look
    // the same for a fraction of it.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (rendererName.find(soft) != std::string::npos) softwareGL_ = true;
    // Mesa's software rasterisers bin a whole frame on this thread before their threads
    // shade any of it; one flush early in the lit pass starts them on its first part while
    // the rest is submitted (store benchmark, 24 units + 50 boxes: 16.1 -> 12.8 ms a frame at
    // 15 %; at 25-40 % or with four flushes, less). A GPU gains nothing from it, and a tiling
    // one would store and reload its tiles: there it is off.
    litFlushShare = softwareGL_ ? 0.15f : 0.0f;
    // Their swap also waits for the raster threads, so the frame is handed over late (see
    // RenderSystem::SetPresenter). A GPU driver queues frames itself; there the swap comes
    // at once, and the next frame reads its input after the wait for the screen, not before.
    latePresent = softwareGL_;

    // Stream buffers: particles and lines, and the UI.
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex),
                          (void*)offsetof(StreamVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), (void*)offsetof(StreamVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(StreamVertex),
                          (void*)offsetof(StreamVertex, color));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UIVertex),
                          (void*)offsetof(UIVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, local));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UIVertex), (void*)offsetof(UIVertex, shape));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!MakeShadowMap(still_, shadowMapSize) || !MakeShadowMap(moving_, movingShadowMapSize)) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Log::Debug(std::string("renderer: ") + name + ", " + version);
    return true;
}

bool GLRenderer::MakeShadowMap(ShadowMap& map, int size) {
    map.size = size;
    glGenTextures(1, &map.tex);
    glBindTexture(GL_TEXTURE_2D, map.tex);
    // 16-bit depth: over the light's range (six fit radii) a step is a few millimetres,
    // far below the receivers' bias, and the maps take half the memory of 24-bit ones.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &map.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

void GLRenderer::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
}

void GLRenderer::PointInstances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = first * sizeof(Instance);
    const GLsizei stride = sizeof(Instance);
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

GLRenderer::GLMesh* GLRenderer::MeshOf(MeshRenderer& r) {
    // By the id Refresh noted: no name compared, no owner counted.
    auto it = meshes_.find(r.renderCache.meshId);
    if (it == meshes_.end()) return Mesh(r.sharedMesh());
    it->second.lastUsed = frame_;
    return &it->second;
}

GLRenderer::GLMesh* GLRenderer::Mesh(const std::shared_ptr<const MeshData>& m) {
    if (!m || m->indices.empty()) return nullptr;
    auto it = meshes_.find(m->id());
    if (it != meshes_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    GLMesh g;
    g.source = m;
    g.indexCount = int(m->indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                 GL_STATIC_DRAW);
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

uint32_t GLRenderer::TextureId(const Texture* t) {
    if (!t) return whiteTex_;
    if (t->gpuOnly) return t->glTexture ? t->glTexture : whiteTex_;
    GLTex& g = textures_[t->id()];
    g.lastUsed = frame_;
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
bool MakeTarget(int w, int h, uint32_t& fbo, uint32_t& color, uint32_t& depth) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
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

GLRenderer::Target* GLRenderer::EnsureTarget(const std::shared_ptr<Texture>& t) {
    Target& tg = targets_[t->id()];
    if (tg.fbo && tg.width == t->width() && tg.height == t->height()) return &tg;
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

void GLRenderer::SetLightUniforms(Program& p, const ViewSetup& v, bool fog) {
    const EnvironmentState& env = system_.environment;
    glUniform3fv(p.U("uCamPos"), 1, glm::value_ptr(v.position));
    glm::vec4 fp(1, 0, 0, 0);  // see kFog
    if (fog && env.fog) {
        int mode = static_cast<int>(env.fogMode);
        if (mode >= 3) {
            fp = glm::vec4(1, 0, 0, env.fogDensity * env.fogDensity);
        } else if (mode == 2) {
            fp = glm::vec4(1, 0, env.fogDensity, 0);
        } else if (mode == 1) {
            float span = std::max(env.fogEndDistance - env.fogStartDistance, 0.0001f);
            fp = glm::vec4(env.fogEndDistance / span, -1.0f / span, 0, 0);
        }
    }
    glUniform4fv(p.U("uFogColor"), 1, glm::value_ptr(env.fogColor));
    glUniform4fv(p.U("uFogParams"), 1, glm::value_ptr(fp));
}

namespace {
// A light-space fit about `centre` covering `radius`, snapped to whole texels so edges do
// not crawl as the fit follows the camera.
glm::mat4 FitLight(glm::vec3 centre, float radius, glm::vec3 lightDir, int size) {
    glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAt(centre - lightDir * radius * 3.0f, centre, up);
    float texel = 2 * radius / float(size);
    glm::vec4 c = lightView * glm::vec4(centre, 1);
    glm::vec2 snap = glm::floor(glm::vec2(c) / texel) * texel - glm::vec2(c);
    glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6.0f);
    return glm::translate(glm::mat4(1), glm::vec3(snap.x / radius, snap.y / radius, 0)) * proj * lightView;
}

// Further than a tenth of a millimetre (or as much turned): physics settling by a hair
// does not count as moving.
bool Moved(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c) {
        glm::vec4 d = glm::abs(a[c] - b[c]);
        if (std::max({d.x, d.y, d.z, d.w}) > 1e-4f) return true;
    }
    return false;
}

// How far the light may turn before the shadow maps follow (cos of 0.3 degrees).
const float kLightTurn = std::cos(glm::radians(0.3f));
// Frames a renderer must stand still before its shadow joins the cached map.
constexpr uint64_t kStillFrames = 30;

// The mesh's world bounds placed by `w`, widened by what Moved lets pass unseen, so bounds
// kept from a placement a hair away from the present one still hold the mesh.
void BoundsAt(const MeshData& m, const glm::mat4& w, glm::vec3& mn, glm::vec3& mx) {
    glm::vec3 c = (m.boundsMin + m.boundsMax) * 0.5f, e = (m.boundsMax - m.boundsMin) * 0.5f;
    glm::vec3 wc = glm::vec3(w * glm::vec4(c, 1));
    glm::vec3 we = glm::abs(glm::vec3(w[0])) * e.x + glm::abs(glm::vec3(w[1])) * e.y + glm::abs(glm::vec3(w[2])) * e.z;
    glm::vec3 reach = glm::abs(c) + e;
    we += glm::vec3(1e-4f * (1 + reach.x + reach.y + reach.z));
    mn = wc - we;
    mx = wc + we;
}

// The texels of a map of `size` that a world box covers, seen through `viewProj`, widened by
// two texels for the rasteriser's rounding: x0, y0, x1, y1 (ends excluded).
glm::ivec4 TexelRect(const glm::mat4& viewProj, int size, const glm::vec3& mn, const glm::vec3& mx) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        glm::vec4 c = viewProj * glm::vec4((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z, 1);
        glm::vec2 p = (glm::vec2(c) / c.w * 0.5f + 0.5f) * float(size);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    lo = glm::clamp(glm::floor(lo) - 2.0f, 0.0f, float(size));
    hi = glm::clamp(glm::ceil(hi) + 2.0f, 0.0f, float(size));
    return glm::ivec4(int(lo.x), int(lo.y), int(hi.x), int(hi.y));
}

bool Overlap(const glm::ivec4& a, const glm::ivec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// Few triangles, wide and tall, opaque: a wall, a door, a shelf frame.
bool IsOccluder(const MeshData& m, const Material& mat, const glm::vec3& mn, const glm::vec3& mx) {
    if (m.indices.size() > 3 * 256 || SeeThrough(mat)) return false;
    glm::vec3 e = mx - mn;
    float lo = std::min({e.x, e.y, e.z}), hi = std::max({e.x, e.y, e.z});
    float mid = e.x + e.y + e.z - lo - hi;
    return mid >= 0.9f;
}
}  // namespace

const MeshData* GLRenderer::Refresh(MeshRenderer& r) {
    MeshRenderer::RenderCache& rc = r.renderCache;
    if (rc.renderer == serial_ && rc.frame == frame_) return rc.mesh;
    const bool first = rc.renderer != serial_;
    rc.renderer = serial_;
    rc.frame = frame_;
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
        rc.movedFrame = first ? frame_ - kStillFrames : frame_;
        BoundsAt(*md, model, rc.boundsMin, rc.boundsMax);
    }
    return rc.mesh;
}

void GLRenderer::DrawCasters(ShadowMap& map, const std::vector<MeshRenderer*>& casters, bool buildOccluders,
                             const std::vector<glm::ivec4>* patches) {
    Frustum fr(map.viewProj);
    struct Entry {
        GLMesh* mesh;
        MeshRenderer* r;
        glm::ivec4 texels;  // what it covers of the map (when drawing patches)
    };
    std::vector<Entry> list;
    list.reserve(casters.size());
    for (MeshRenderer* r : casters) {
        const MeshRenderer::RenderCache& rc = r->renderCache;
        const glm::vec3 &mn = rc.boundsMin, &mx = rc.boundsMax;
        if (!fr.Sphere((mn + mx) * 0.5f, glm::length(mx - mn) * 0.5f)) continue;
        glm::ivec4 texels(0);
        if (patches) {
            texels = TexelRect(map.viewProj, map.size, mn, mx);
            if (std::none_of(patches->begin(), patches->end(), [&](const glm::ivec4& p) { return Overlap(p, texels); }))
                continue;
        }
        if (GLMesh* m = MeshOf(*r)) list.push_back({m, r, texels});
    }
    auto occluder = [](const Entry& e) {
        const MeshRenderer::RenderCache& rc = e.r->renderCache;
        return rc.mesh && IsOccluder(*rc.mesh, e.r->material, rc.boundsMin, rc.boundsMax);
    };
    // Seen from the light, whatever lies wholly behind a roof, a wall or a shelf frame adds
    // nothing to the map: only the nearest depth is kept. The still map's big casters are
    // kept in a small CPU depth buffer and both maps leave out what they hide.
    if (buildOccluders) {
        lightOcclusion_.Begin(map.viewProj, 256, 256);
        for (const Entry& e : list)
            if (occluder(e)) lightOcclusion_.AddOccluder(*e.r->renderCache.mesh, e.r->renderCache.model);
        lightOcclusion_.Finish();
        lightOcclusionReady_ = lightOcclusion_.occluders() > 0;
    }
    if (lightOcclusionReady_) {
        // The occluders of the still map are in it whatever hides them.
        const bool keepOccluders = buildOccluders || patches;
        std::erase_if(list, [&](const Entry& e) {
            if (keepOccluders && occluder(e)) return false;
            return !lightOcclusion_.Visible(e.r->renderCache.boundsMin, e.r->renderCache.boundsMax);
        });
    }
    lastCasterCount_ = list.size();
    // A moving map with nothing in it is neither cleared nor sampled.
    if (list.empty() && !buildOccluders && !patches) return;
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // thin walls and planes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.U("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(map.viewProj));
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.mesh->vao < b.mesh->vao; });
    auto& stats = system_.mutableStats();
    auto draw = [&](const std::vector<Entry>& entries) {
        instances_.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) instances_[i].model = entries[i].r->renderCache.model;
        if (entries.empty()) return;
        UploadInstances();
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
            glScissor(p.x, p.y, p.z - p.x, p.w - p.y);
            glClear(GL_DEPTH_BUFFER_BIT);
            part.clear();
            for (const Entry& e : list)
                if (Overlap(p, e.texels)) part.push_back(e);
            draw(part);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

namespace {
// The rectangle (x0, y0, x1, y1) around both.
glm::ivec4 Union(const glm::ivec4& a, const glm::ivec4& b) {
    return glm::ivec4(glm::min(glm::ivec2(a), glm::ivec2(b)), glm::max(glm::ivec2(a.z, a.w), glm::ivec2(b.z, b.w)));
}

// Joins overlapping rectangles (x0, y0, x1, y1, ends excluded) until none overlap.
void MergeRects(std::vector<glm::ivec4>& rects) {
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
}  // namespace

bool GLRenderer::ShadowPass(const ViewSetup& v, float shadowDistance, glm::vec3 lightDir, float floorY) {
    // Sort the casters into what stands still and what moved lately, noting where the still
    // map is out of date: under what came to rest since it was drawn, and under where what
    // started moving stood then.
    stillCasters_.clear();
    movingCasters_.clear();
    std::vector<Box> changed;
    // Drawn whole when an occluder of the map comes or goes (the casters it hides from the
    // light are found again) or a caster went away.
    bool redrawAll = false;
    size_t expected = still_.casters;
    for (MeshRenderer* r : live_) {
        if (!r->castShadows) continue;
        MeshRenderer::RenderCache& rc = r->renderCache;
        const MeshData* md = rc.mesh;
        const bool inMap = still_.valid && rc.stillDrawing == still_.drawing;
        if (frame_ - rc.movedFrame < kStillFrames) {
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
    float radius = std::max(shadowDistance * 0.6f, 1.0f);
    if (!still_.valid || glm::length(v.position - still_.fitCentre) > radius * 0.25f) still_.fitCentre = v.position;
    // The sun creeps across the sky all day: the maps keep the direction they were drawn
    // for until it has turned by a visible angle (a few millimetres of shadow), or the
    // still map would be drawn again every frame.
    if (!still_.valid || glm::dot(lightDir, shadowLightDir_) < kLightTurn) shadowLightDir_ = lightDir;
    lightDir = shadowLightDir_;
    glm::mat4 stillVP = FitLight(still_.fitCentre, radius, lightDir, still_.size);
    redrawAll = redrawAll || !still_.valid || std::memcmp(glm::value_ptr(stillVP), glm::value_ptr(still_.viewProj),
                                                          sizeof(glm::mat4)) != 0;
    std::vector<glm::ivec4> patches;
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
        still_.viewProj = stillVP;
        DrawCasters(still_, stillCasters_, true);
        still_.drawing = NextNumber();
        for (MeshRenderer* r : stillCasters_) {
            MeshRenderer::RenderCache& rc = r->renderCache;
            rc.stillDrawing = still_.drawing;
            rc.stillMin = rc.boundsMin, rc.stillMax = rc.boundsMax;
            rc.stillOccluder = IsOccluder(*rc.mesh, r->material, rc.boundsMin, rc.boundsMax);
        }
        still_.valid = true;
        ++staticShadowRedraws;
    } else if (!patches.empty()) {
        DrawCasters(still_, stillCasters_, false, &patches);
        ++staticShadowPatches;
    }
    still_.casters = stillCasters_.size();
    // The moving map is drawn for this view alone: what casts no shadow into it stays out.
    movingShadows_ = false;
    movingReach_.clear();
    if (!movingCasters_.empty()) {
        ShadowReach reach(v.viewProj, lightDir, floorY, radius * 6.0f);
        std::erase_if(movingCasters_, [&](MeshRenderer* r) {
            return !reach.Reaches(r->renderCache.boundsMin, r->renderCache.boundsMax);
        });
        if (!movingCasters_.empty()) {
            moving_.viewProj = FitLight(v.position, radius, lightDir, moving_.size);
            DrawCasters(moving_, movingCasters_, false);
            movingShadows_ = lastCasterCount_ > 0;
        }
        if (movingShadows_) {
            // The filter reads up to 1.75 texels from the receiver's own: two and a half is ample.
            const float margin = 2.5f * 2.0f * radius / float(moving_.size);
            for (MeshRenderer* r : movingCasters_) {
                Box b;
                reach.Volume(r->renderCache.boundsMin, r->renderCache.boundsMax, margin, b.mn, b.mx);
                movingReach_.push_back(b);
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, currentFbo_);
    glViewport(0, 0, v.width, v.height);
    return true;
}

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

bool GLRenderer::BuildLit(int albedo, int shadows, std::string& error) {
    int& state = litState_[albedo][shadows];
    if (state != 0) return state > 0;
    const std::string defines = "#define LIT_ALBEDO " + std::to_string(albedo) + "\n#define LIT_SHADOWS " +
                                std::to_string(shadows) + "\n#define TILED_PROBES " + std::to_string(kTiledProbes) +
                                "\n";
    Program& p = lit_[albedo][shadows];
    if (!Compile(p, shaders::kLitVS, shaders::kLitFS, error, defines)) {
        state = -1;
        return false;
    }
    glUseProgram(p.id);
    glUniform1i(p.U("uTex"), 0);
    glUniform1i(p.U("uShadowMap0"), 1);
    glUniform1i(p.U("uShadowMap1"), 2);
    state = 1;
    return true;
}

GLRenderer::Program* GLRenderer::UseLit(int albedo, int shadows) {
    if (litState_[albedo][shadows] == 0) {
        std::string error;
        if (!BuildLit(albedo, shadows, error))
            Log::Error("renderer: a lit shader variant (albedo " + std::to_string(albedo) + ", shadows " +
                       std::to_string(shadows) + ") did not build, its draws are left out: " + error);
    }
    if (litState_[albedo][shadows] < 0) return nullptr;
    Program& p = lit_[albedo][shadows];
    glUseProgram(p.id);
    const uint32_t bit = 1u << (albedo * kLitShadowModes + shadows);
    if (litPass_.given & bit) return &p;
    litPass_.given |= bit;
    const EnvironmentState& env = system_.environment;
    const ViewSetup& v = *litPass_.view;
    glUniform1f(p.U("uTranslucent"), litPass_.translucent ? 1.0f : 0.0f);
    glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    if (shadows > 0) {
        glm::mat4 lightVP[2] = {still_.viewProj, moving_.viewProj};
        glUniformMatrix4fv(p.U("uLightViewProj"), 2, GL_FALSE, glm::value_ptr(lightVP[0]));
        glUniform2f(p.U("uShadowTexel"), 1.0f / float(still_.size), 1.0f / float(moving_.size));
    }
    glUniform3fv(p.U("uLightDir"), 1, glm::value_ptr(litPass_.lightDir));
    glUniform3fv(p.U("uLightColor"), 1, glm::value_ptr(litPass_.lightColor));
    float ai = env.ambientIntensity;
    glUniform3fv(p.U("uAmbSky"), 1, glm::value_ptr(env.LightValue(env.ambientSkyColor, ai)));
    glUniform3fv(p.U("uAmbEquator"), 1, glm::value_ptr(env.LightValue(env.ambientEquatorColor, ai)));
    glUniform3fv(p.U("uAmbGround"), 1, glm::value_ptr(env.LightValue(env.ambientGroundColor, ai)));
    glUniform3fv(p.U("uInteriorMin"), 1, glm::value_ptr(env.interiorMin));
    glUniform3fv(p.U("uInteriorMax"), 1, glm::value_ptr(env.interiorMax));
    glUniform3fv(p.U("uInteriorLight"), 1, glm::value_ptr(env.LightValue(env.interiorLight, env.interiorLight.a)));
    const bool filmic = env.toneMapping == ToneMapping::Filmic;
    glUniform2f(p.U("uToneMap"), filmic ? std::max(env.exposure, 0.0f) : 1.0f, filmic ? 1.0f : 0.0f);
    SetLightUniforms(p, v, true);
    system_.mutableStats().stateChanges++;
    return &p;
}

bool GLRenderer::MovingReach(const DrawItem& it) const {
    for (const Box& b : movingReach_)
        if (glm::all(glm::lessThanEqual(it.boundsMin, b.mx)) && glm::all(glm::lessThanEqual(b.mn, it.boundsMax)))
            return true;
    return false;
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
    if (!translucent && depthPrepass) DepthPrepass(v, items);
    uint32_t boundTex = ~0u;
    int boundVariant = -1;
    Program* lit = nullptr;
    auto& stats = system_.mutableStats();
    // Which instances a moving shadow can fall on: only those need the moving map's lookups
    // (elsewhere they all come out lit, and the still map's alone give the same pixels).
    movingHere_.assign(items.size(), 0);
    if (movingShadows_)
        for (size_t k = 0; k < items.size(); ++k)
            movingHere_[k] = instances_[k].texShadow.z > 0 && (!movingShadowReach || MovingReach(items[k]));
    // The one flush, once this share of the pass's triangles is submitted (litFlushShare).
    int64_t flushAt = -1, submitted = 0;
    if (!translucent && litFlushShare > 0) {
        int64_t total = 0;
        for (const DrawItem& it : items) total += it.mesh->indexCount / 3;
        flushAt = int64_t(double(total) * double(litFlushShare));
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

void GLRenderer::DrawSky(const ViewSetup& v) {
    const EnvironmentState& env = system_.environment;
    const SkyMaterial& s = env.skybox;
    glm::mat4 viewRot = glm::mat4(glm::mat3(v.view));
    glm::mat4 inv = glm::inverse(v.proj * viewRot);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.U("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky_.U("uZenith"), 1, glm::value_ptr(glm::vec3(s.zenithColor)));
    glUniform3fv(sky_.U("uHorizon"), 1, glm::value_ptr(glm::vec3(s.horizonColor)));
    glUniform3fv(sky_.U("uGround"), 1, glm::value_ptr(glm::vec3(s.groundColor)));
    glUniform3fv(sky_.U("uSunColor"), 1, glm::value_ptr(glm::vec3(s.sunColor)));
    glm::vec3 sun = glm::normalize(glm::vec3(0.3f, 0.5f, 0.8f));
    for (Light* l : system_.lights)
        if (l->isActiveAndEnabled()) {
            sun = -glm::normalize(l->direction());
            break;
        }
    glUniform3fv(sky_.U("uSunDir"), 1, glm::value_ptr(sun));
    glUniform1f(sky_.U("uSunSize"), std::max(s.sunSize, 0.0f));
    glUniform1f(sky_.U("uSharpness"), std::max(s.horizonSharpness, 0.1f));
    glUniform1f(sky_.U("uClouds"), glm::clamp(s.clouds, 0.0f, 1.0f));
    glUniform3fv(sky_.U("uCloudColor"), 1, glm::value_ptr(glm::vec3(s.cloudColor)));
    glUniform1f(sky_.U("uStars"), glm::clamp(s.stars, 0.0f, 1.0f));
    glUniform1f(sky_.U("uTime"), float(std::fmod(system_.engine().time().unscaledTime, 10000.0)));
    glm::vec4 hf(glm::vec3(env.fogColor), env.fog ? 0.6f : 0.0f);
    glUniform4fv(sky_.U("uHorizonFog"), 1, glm::value_ptr(hf));
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    system_.mutableStats().drawCalls++;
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
    glUseProgram(unlit_.id);
    glUniformMatrix4fv(unlit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
    SetLightUniforms(unlit_, v, true);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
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
            glUseProgram(unlit_.id);
            glUniformMatrix4fv(unlit_.U("uViewProj"), 1, GL_FALSE, glm::value_ptr(v.viewProj));
            SetLightUniforms(unlit_, v, true);
            glEnable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glBindVertexArray(streamVao_);
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
        }
        if (l->additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, TextureId(l->lineTexture()));
        DrawStream();
    }
    if (!begun) return;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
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
                GLMesh* m = Mesh(r->sharedMesh());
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

// DrawWorldUI: see GLRendererBatches.cpp.

void GLRenderer::RenderCamera(Camera& cam, uint32_t fbo, int width, int height) {
    ViewSetup v;
    v.width = width, v.height = height;
    v.view = cam.ViewMatrix();
    v.proj = cam.ProjectionMatrix(float(width) / float(height));
    v.viewProj = v.proj * v.view;
    v.position = cam.transform().position();
    v.right = cam.transform().right();
    v.up = cam.transform().up();
    v.forward = cam.transform().forward();
    v.farPlane = cam.farClipPlane;
    currentFbo_ = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);

    // What this camera sees: its layers, within each layer's view distance, in the frustum.
    Frustum fr(v.viewProj);
    std::vector<DrawItem> items;
    items.reserve(system_.renderers.size());
    auto& stats = system_.mutableStats();
    for (size_t i = 0; i < live_.size(); ++i) {
        // What this reads of each renderer, asked for some renderers ahead (see RenderFrame).
        if (i + 8 < live_.size()) {
            const char* rc = reinterpret_cast<const char*>(&live_[i + 8]->renderCache);
            __builtin_prefetch(rc + offsetof(MeshRenderer::RenderCache, meshId));
            __builtin_prefetch(rc + offsetof(MeshRenderer::RenderCache, boundsMax));
        }
        MeshRenderer* r = live_[i];
        int layer = r->renderCache.layer;
        if (layer < 0 || layer > 31 || !(uint32_t(cam.cullingMask) & (1u << layer))) continue;
        GLMesh* m = MeshOf(*r);
        if (!m) continue;
        const glm::vec3 &mn = r->renderCache.boundsMin, &mx = r->renderCache.boundsMax;
        glm::vec3 centre = (mn + mx) * 0.5f;
        float radius = glm::length(mx - mn) * 0.5f;
        if (glm::length(centre - v.position) - radius > cam.CullDistance(layer) ||
            !fr.Sphere(centre, radius)) {
            stats.culled++;
            continue;
        }
        items.push_back({r, m, 0, r->transform().localToWorldMatrix(), mn, mx});
    }
    CullOccluded(v, items);
    // Textures only for what is drawn: a grown store hides most of its products behind shelves.
    for (DrawItem& it : items) it.texture = TextureId(it.renderer->texture());
    stats.objects += int(items.size());

    Light* light = nullptr;
    for (Light* l : system_.lights)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    bool shadows = light && light->shadows && light->intensity > 0;
    if (shadows) {
        float floorY = 1e30f;  // the lowest point a shadow can land on
        for (const DrawItem& it : items) floorY = std::min(floorY, it.boundsMin.y);
        shadows = ShadowPass(v, std::min(light->shadowDistance, cam.farClipPlane), glm::normalize(light->direction()),
                             floorY);
    }

    const EnvironmentState& env = system_.environment;
    bool sky = cam.clearFlags != "SolidColor" && env.skyboxEnabled;
    glm::vec4 bg = sky ? glm::vec4(env.skybox.horizonColor) : cam.backgroundColor;
    // The last frame leaves the window's buffer only now: all this frame's CPU work up to
    // here ran while the GPU was still finishing it.
    if (fbo == 0) system_.Present();
    glClearColor(bg.r, bg.g, bg.b, cam.targetTexture ? bg.a : 1.0f);
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our meshes are clockwise seen from outside

    glm::vec3 dir = light ? glm::normalize(light->direction()) : glm::normalize(glm::vec3(0.3f, -1, 0.4f));
    glm::vec3 lc = light ? system_.environment.LightValue(glm::vec3(light->color), light->intensity) : glm::vec3(0);
    std::vector<DrawItem> seeThrough;
    for (const DrawItem& it : items)
        if (SeeThrough(it.renderer->material)) seeThrough.push_back(it);
    std::erase_if(items, [](const DrawItem& it) { return SeeThrough(it.renderer->material); });
    bool count = countFragments && !IsGLES();  // GLES counts no samples
    if (count) {
        if (!fragmentQuery_) glGenQueries(1, &fragmentQuery_);
        glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery_);
        fragmentCounting_ = true;
    }
    DrawOpaque(v, items, shadows, light ? light->shadowStrength : 0, dir, lc);
    if (count) EndFragmentCount();
    if (sky) DrawSky(v);
    DrawTranslucent(v, seeThrough, dir, lc);
    DrawWorldUI(v, cam);
    DrawLines(v);
    DrawParticles(v);
    DrawOutlines(v);
}

void GLRenderer::CullOccluded(const ViewSetup& v, std::vector<DrawItem>& items) {
    occlusionReady_ = false;
    if (!occlusionCulling || items.size() < 2) return;
    int w = 256, h = std::max(1, 256 * v.height / std::max(v.width, 1));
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
            glm::vec3 d = glm::clamp(v.position, it.boundsMin, it.boundsMax) - v.position;
            order.push_back({glm::dot(d, d), i});
            occluder[i] = 1;
        }
    }
    // Nearest first, and an occluder wholly behind the ones already drawn adds nothing (what
    // it hides they hide): a shelf frame three aisles back is not rasterised. Leaving one out
    // only ever hides less, so the test need not be conservative.
    std::sort(order.begin(), order.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    // The buffer is a function of the view and of the occluders in this order (mesh and
    // placement, and the bounds the skip test uses): when all are as last drawn, it is kept.
    // Compared as they are now, not through what moved, so nothing that changes them (a
    // wall moved, shown, hidden, made see-through, given another mesh) can be missed.
    occluderKeys_.clear();
    for (const Near& n : order) {
        const DrawItem& it = items[n.item];
        const MeshData* md = it.renderer->renderCache.mesh;
        occluderKeys_.push_back({md, md->id(), it.model, it.boundsMin, it.boundsMax});
    }
    auto same = [](const OccluderKey& a, const OccluderKey& b) {
        return a.mesh == b.mesh && a.meshId == b.meshId && std::memcmp(&a.model, &b.model, sizeof(a.model)) == 0 &&
               std::memcmp(&a.boundsMin, &b.boundsMin, sizeof(a.boundsMin)) == 0 &&
               std::memcmp(&a.boundsMax, &b.boundsMax, sizeof(a.boundsMax)) == 0;
    };
    OcclusionSource& src = occlusionSource_;
    const bool kept = src.drawn && src.width == w && src.height == h &&
                      std::memcmp(&src.viewProj, &v.viewProj, sizeof(v.viewProj)) == 0 &&
                      std::equal(occluderKeys_.begin(), occluderKeys_.end(), src.occluders.begin(),
                                 src.occluders.end(), same);
    if (!kept) {
        occlusion_.Begin(v.viewProj, w, h);
        for (const Near& n : order) {
            const DrawItem& it = items[n.item];
            if (occlusion_.Visible(it.boundsMin, it.boundsMax))
                occlusion_.AddOccluder(*it.renderer->renderCache.mesh, it.model);
        }
        if (occlusion_.occluders()) occlusion_.Finish();
        // Numbered across backends, so that a renderer's note from an earlier one never matches.
        occlusionDrawing_ = NextNumber();
        src.drawn = true;
        src.width = w, src.height = h;
        src.viewProj = v.viewProj;
        src.occluders.swap(occluderKeys_);
    }
    if (!occlusion_.occluders()) return;
    occlusionReady_ = true;
    auto& stats = system_.mutableStats();
    size_t k = 0;
    auto visible = [&](const DrawItem& it) {
        // A renderer that stands where it stood when tested against this very drawing gets the
        // same answer: only the new and the moved are tested again while the buffer is kept.
        // A buffer drawn this frame (the camera moving) will likely be drawn again next frame:
        // its answers are not noted, which would cost a write to every renderer for nothing.
        if (!kept) return occlusion_.Visible(it.boundsMin, it.boundsMax);
        MeshRenderer::RenderCache& rc = it.renderer->renderCache;
        // (Bounds with a NaN never compare equal, so they are always tested again.)
        if (rc.occlusionDrawing == occlusionDrawing_ && rc.occlusionMin == it.boundsMin && rc.occlusionMax == it.boundsMax)
            return rc.occlusionVisible;
        rc.occlusionDrawing = occlusionDrawing_;
        rc.occlusionMin = it.boundsMin, rc.occlusionMax = it.boundsMax;
        rc.occlusionVisible = occlusion_.Visible(it.boundsMin, it.boundsMax);
        return rc.occlusionVisible;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        if (occluder[i] || visible(items[i]))
            items[k++] = items[i];
        else
            stats.culled++;
    }
    items.resize(k);
}

void GLRenderer::RenderFrame() {
    ++frame_;
    glm::ivec2 size = system_.screenSize();
    uint32_t screenFbo = 0;
    if (offscreen) {
        EnsureScreenTarget(size.x, size.y);
        screenFbo = screen_.fbo;
    }
    lastSize_ = size;
    if (clearOnly) {
        if (screenFbo == 0) system_.Present();
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        FrameDone(screenFbo);
        return;
    }
    // Each renderer is looked at once a frame, whatever the cameras.
    live_.clear();
    const std::vector<MeshRenderer*>& all = system_.renderers;
    const size_t n = all.size();
    for (size_t i = 0; i < n; ++i) {
        // Bound by memory, not work: a renderer, its object and its transform lie apart on the
        // heap. Each is asked for some renderers ahead: the object once the renderer is in, the
        // transform once the object is.
        if (i + 8 < n) {
            __builtin_prefetch(all[i + 8]);
            __builtin_prefetch(&all[i + 8]->renderCache);
        }
        if (i + 4 < n)
            if (const SceneObject* o = all[i + 4]->Owner()) __builtin_prefetch(o);
        if (i + 2 < n)
            if (const SceneObject* o = all[i + 2]->Owner()) {
                const char* t = reinterpret_cast<const char*>(&o->transform());
                __builtin_prefetch(t);
                __builtin_prefetch(t + 64);
            }
        MeshRenderer* r = all[i];
        if (r->isActiveAndEnabled() && Refresh(*r)) live_.push_back(r);
    }
    std::vector<Camera*> cams;
    for (Camera* c : system_.cameras)
        if (c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Cameras drawing into textures go first so the screen can show what they made.
    std::stable_partition(cams.begin(), cams.end(), [](Camera* c) { return c->targetTexture != nullptr; });
    bool screenDrawn = false;
    for (Camera* c : cams) {
        if (c->targetTexture) {
            Target* t = EnsureTarget(c->targetTexture);
            RenderCamera(*c, t->fbo, t->width, t->height);
        } else {
            RenderCamera(*c, screenFbo, size.x, size.y);
            screenDrawn = true;
        }
    }
    if (screenFbo == 0) system_.Present();  // no camera drew to the screen
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, size.x, size.y);
    if (!screenDrawn) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (system_.uiDrawList) DrawUI(*system_.uiDrawList, size.x, size.y);
    if (frame_ % 300 == 0) Purge();
    FrameDone(screenFbo);
}

void GLRenderer::FrameDone(uint32_t screenFbo) {
    if (screenFbo != 0 || !system_.HasPresenter()) return;
    system_.FrameDrawn();
    if (!latePresent) {
        system_.Present();
        return;
    }
    glFlush();  // the raster threads start on it now; it is handed over during the next frame
}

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

std::shared_ptr<Texture> GLRenderer::RenderIcon(const SceneObject& object, int size) {
    auto tex = MakeRenderTarget(size, size);
    tex->name = object.name + " icon";
    Target* t = EnsureTarget(tex);
    std::vector<MeshRenderer*> parts;
    object.GetComponentsInChildren<MeshRenderer>(parts, true);
    std::erase_if(parts, [](MeshRenderer* r) { return !r->enabled(); });
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!parts.empty()) {
        glm::vec3 mn(1e30f), mx(-1e30f);
        for (MeshRenderer* r : parts) {
            glm::vec3 a, b;
            r->WorldBounds(a, b);
            mn = glm::min(mn, a), mx = glm::max(mx, b);
        }
        glm::vec3 centre = (mn + mx) * 0.5f;
        float radius = std::max(glm::length(mx - mn) * 0.5f, 0.01f);
        // From the side the model faces (its +Z side, where a shelf unit's customers
        // stand and a product's label is), a little above and to one side.
        glm::quat rot = object.transform().rotation();
        glm::vec3 dir = rot * glm::normalize(glm::vec3(0.45f, 0.4f, 1.0f));
        float fov = glm::radians(30.0f);
        float dist = radius / std::sin(fov * 0.5f);
        ViewSetup v;
        v.width = v.height = size;
        v.position = centre + dir * dist;
        glm::mat4 world = glm::inverse(glm::lookAt(v.position, centre, glm::vec3(0, 1, 0)));
        // lookAt looks down -Z already: that is GL eye space.
        v.view = glm::inverse(world);
        v.proj = glm::perspective(fov, 1.0f, dist * 0.05f, dist * 4.0f);
        v.viewProj = v.proj * v.view;
        v.right = glm::vec3(world[0]), v.up = glm::vec3(world[1]), v.forward = -glm::vec3(world[2]);
        v.farPlane = dist * 4;
        currentFbo_ = t->fbo;
        std::vector<DrawItem> items;
        for (MeshRenderer* r : parts)
            if (GLMesh* m = Mesh(r->sharedMesh()))
                items.push_back({r, m, TextureId(r->texture()), r->transform().localToWorldMatrix()});
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        // An icon's own light: key light from above, over the camera's shoulder (so the
        // face the icon shows is lit), soft even ambient, no fog.
        EnvironmentState saved = system_.environment;
        system_.environment.fog = false;
        system_.environment.ambientSkyColor = glm::vec4(0.65f, 0.67f, 0.72f, 1);
        system_.environment.ambientEquatorColor = glm::vec4(0.5f, 0.5f, 0.52f, 1);
        system_.environment.ambientGroundColor = glm::vec4(0.35f, 0.33f, 0.32f, 1);
        system_.environment.ambientIntensity = 1;
        glm::vec3 key = glm::normalize(rot * glm::vec3(-0.3f, -0.8f, -0.6f));
        DrawOpaque(v, items, false, 0, key, glm::vec3(0.75f));
        system_.environment = saved;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    currentFbo_ = GLuint(previous);
    ReleaseTargetDepth(*t);
    return tex;
}

bool GLRenderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    glm::ivec2 size = lastSize_.x > 0 ? lastSize_ : system_.screenSize();
    width = size.x, height = size.y;
    rgba.assign(size_t(width) * height * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen ? screen_.fbo : 0);
    if (!offscreen && !IsGLES()) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
    return glGetError() == GL_NO_ERROR;
}

bool GLRenderer::ReadTarget(const Texture& t, std::vector<uint8_t>& rgba) {
    auto it = targets_.find(t.id());
    if (it == targets_.end() || !it->second.color) return false;
    rgba.assign(size_t(t.width()) * t.height() * 4, 0);
    // A drawn icon keeps only its colour: read it through a framebuffer made for the read.
    GLuint fbo = it->second.fbo;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.color, 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (fbo != it->second.fbo) glDeleteFramebuffers(1, &fbo);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace platform
