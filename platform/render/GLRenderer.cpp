// The backend's frame: the cameras in order, each drawn pass by pass into its target, and the
// programs with the lighting they are given (the passes are in GLRendererPasses.cpp, the
// shadow maps in GLRendererShadows.cpp, the GL resources in GLRendererResources.cpp; what a
// camera draws is decided by Visibility and ShadowCache, without the GL).
#include "platform/render/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shaders.h"
#include "platform/render/Texture.h"
#include "platform/render/UIDrawList.h"

namespace platform {

bool GLRenderer::IsGLES() {
    return !epoxy_is_desktop_gl();
}

namespace {
std::string Header() {
    return GLRenderer::IsGLES() ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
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

}  // namespace

int GLRenderer::Program::U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    int loc = glGetUniformLocation(id, name);
    uniforms[name] = loc;
    return loc;
}

namespace {
// A number no earlier call gave, never 0 (which the renderer caches keep for "none").
uint64_t NextNumber() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

GLRenderer::GLRenderer(RenderSystem& system)
    : system_(system), shadows_(options.shadowMapSize, options.movingShadowMapSize),
      serial_(NextNumber()) {}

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
    options.litFlushShare = softwareGL_ ? 0.15f : 0.0f;
    // Their swap also waits for the raster threads, so the frame is handed over late (see
    // RenderSystem::SetPresenter). A GPU driver queues frames itself; there the swap comes
    // at once, and the next frame reads its input after the wait for the screen, not before.
    options.latePresent = softwareGL_;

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

    shadows_ = ShadowCache(options.shadowMapSize, options.movingShadowMapSize);
    if (!MakeShadowMap(still_, options.shadowMapSize) ||
        !MakeShadowMap(moving_, options.movingShadowMapSize)) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Log::Debug(std::string("renderer: ") + name + ", " + version);
    return true;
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
        glm::mat4 lightVP[2] = {shadows_.still().viewProj, shadows_.moving().viewProj};
        glUniformMatrix4fv(p.U("uLightViewProj"), 2, GL_FALSE, glm::value_ptr(lightVP[0]));
        glUniform2f(p.U("uShadowTexel"), 1.0f / float(shadows_.still().size),
                    1.0f / float(shadows_.moving().size));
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
    const Visibility::CameraCull cull(cam, v.viewProj, v.position);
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
        if (!cull.DrawsLayer(layer)) continue;
        GpuMesh* m = MeshOf(*r);
        if (!m) continue;
        const glm::vec3 &mn = r->renderCache.boundsMin, &mx = r->renderCache.boundsMax;
        if (!cull.Sees(layer, mn, mx)) {
            stats.culled++;
            continue;
        }
        items.push_back({r, m, 0, r->transform().localToWorldMatrix(), mn, mx});
    }
    stats.culled +=
        visibility_.CullOccluded(v.viewProj, v.position, v.width, v.height, items, options.occlusionCulling);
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
    bool count = options.countFragments && !IsGLES();  // GLES counts no samples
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

void GLRenderer::RenderFrame() {
    ++frame_;
    glm::ivec2 size = system_.screenSize();
    uint32_t screenFbo = 0;
    if (options.offscreen) {
        EnsureScreenTarget(size.x, size.y);
        screenFbo = screen_.fbo;
    }
    lastSize_ = size;
    if (options.clearOnly) {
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
        if (r->isActiveAndEnabled() && Visibility::Refresh(*r, serial_, frame_)) live_.push_back(r);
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
    if (!options.latePresent) {
        system_.Present();
        return;
    }
    glFlush();  // the raster threads start on it now; it is handed over during the next frame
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
            if (GpuMesh* m = Mesh(r->sharedMesh()))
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, options.offscreen ? screen_.fbo : 0);
    if (!options.offscreen && !IsGLES()) glReadBuffer(GL_BACK);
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
