#pragma once
// The OpenGL 3.3 core backend (shaders kept GLES 3.0 compatible). Needs a current
// context for its whole life. One pass per camera: shadow map, opaque meshes sorted
// by texture and mesh, sky behind them, particles and lines, outlines; then the UI.
// What a camera draws and which shadows are drawn again are decided without the GL
// (Visibility, ShadowCache, ShadowReach); this class only draws what they decide.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/ShadowCache.h"
#include "platform/render/Visibility.h"

namespace platform {

class RenderSystem;
class Camera;
class MeshData;
class MeshRenderer;
class Texture;
class SceneObject;
struct UIDrawList;

// A mesh as the GL holds it.
struct GpuMesh {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    std::weak_ptr<const MeshData> source;
    uint64_t lastUsed = 0;
};

class GLRenderer {
public:
    explicit GLRenderer(RenderSystem& system);
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;

    bool Init(std::string& error);
    void RenderFrame();
    std::shared_ptr<Texture> RenderIcon(const SceneObject& object, int size);
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Reads a render target's pixels (RGBA8, bottom row first).
    bool ReadTarget(const Texture& t, std::vector<uint8_t>& rgba);
    // The context is OpenGL ES's rather than desktop OpenGL's.
    static bool IsGLES();

    // How the renderer draws: set by its users (the game, tests, benchmarks); Init sets the
    // two that depend on the GL (litFlushShare, latePresent).
    struct Options {
        // Draw the screen into an offscreen framebuffer instead of the window's own
        // (tests and benchmarks read it back without a visible window).
        bool offscreen = false;
        // Only clear the screen: the baseline frame of the benchmarks.
        bool clearOnly = false;
        // Leave out what stands wholly behind walls and shelf frames (see OcclusionBuffer).
        bool occlusionCulling = true;
        // Shadows come from two maps fitted about the camera over the light's shadow distance
        // (see ShadowCache), of these sizes; Init makes them.
        int shadowMapSize = 2048;
        int movingShadowMapSize = 1024;
        // Lay the depth of walls, floors and shelf frames before the lit pass (DepthPrepass).
        bool depthPrepass = true;
        // Flush once when this share of the lit pass's triangles has been submitted, so that a
        // software rasteriser starts shading while the rest is submitted (0: never). Set by Init:
        // 0.15 on Mesa's software renderers, 0 on a GPU.
        float litFlushShare = 0;
        // Hand a frame drawn into the window to the presenter during the next frame, once that
        // frame's CPU work is done (RenderSystem::SetPresenter), rather than as soon as it is
        // drawn. Set by Init: on for Mesa's software renderers, off on a GPU.
        bool latePresent = false;
        // Count the fragments the opaque pass shades (stats().litFragments): overdraw in the
        // benchmarks. Reading the count back waits for the frame, so it is off in the game.
        bool countFragments = false;
        // Sample the moving map only for receivers where a moving shadow can fall
        // (ShadowCache::MovingReach); off, every receiver samples it while it holds anything.
        bool movingShadowReach = true;
        // Drop a texture's CPU pixels once uploaded where it can read them again.
        bool releaseTexturePixels = true;
    } options;

    // What it did, for benchmarks and tests.
    int movingShadowInstances = 0;  // instances drawn sampling the moving map
    int staticShadowRedraws = 0;    // how often the still map was drawn whole
    // How often only the patches of the still map under casters that came to rest or started
    // moving were drawn again.
    int staticShadowPatches = 0;
    std::string rendererName;  // GL_RENDERER, for logs and benchmark labels

private:
    struct GLTex {
        uint32_t id = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };
    struct Target {
        std::weak_ptr<Texture> texture;
        uint32_t fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    struct Program {
        uint32_t id = 0;
        std::map<std::string, int> uniforms;
        int U(const char* name);
    };
    // Per instance attributes of the lit and depth shaders (locations 4 to 13).
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
        glm::vec4 emission;   // rgb, a smoothness
        glm::vec4 texShadow;  // texture scale, shadow strength, unused
    };
    // A shadow map's texture and framebuffer; its fit is the shadow cache's (ShadowCache::Map).
    struct ShadowMap {
        uint32_t fbo = 0, tex = 0;
    };
    struct ViewSetup {
        glm::mat4 view, proj, viewProj;
        glm::vec3 position, right, up, forward;
        float farPlane;
        int width, height;
    };

    // `defines`: lines put after the version line of both stages.
    bool Compile(Program& p, const char* vs, const char* fs, std::string& error, const std::string& defines = "");
    // The lit program's variant for a draw (see kLitVS), built the first time it is asked for,
    // bound, and given this pass's lighting (litPass_) if it has not had it yet; nullptr
    // when it does not build (logged once).
    Program* UseLit(int albedo, int shadows);
    bool BuildLit(int albedo, int shadows, std::string& error);
    GpuMesh* Mesh(const std::shared_ptr<const MeshData>& m);
    // The renderer's mesh once Visibility::Refresh has seen it this frame.
    GpuMesh* MeshOf(MeshRenderer& r);
    uint32_t TextureId(const Texture* t);
    // Uploads the pixels with their mip chain (GLRendererUpload.cpp); false without pixels.
    bool UploadTexture(GLTex& g, const Texture& t, float anisotropy);
    Target* EnsureTarget(const std::shared_ptr<Texture>& t);
    // A target drawn once (an icon) keeps its colour only: its depth buffer and framebuffer go.
    void ReleaseTargetDepth(Target& t);
    void EnsureScreenTarget(int w, int h);
    void RenderCamera(Camera& cam, uint32_t fbo, int width, int height);
    // A frame drawn into the window: flushed and left for the presenter (RenderSystem::SetPresenter).
    void FrameDone(uint32_t screenFbo);
    // Draws what the shadow cache plans into the shadow maps (GLRendererShadows.cpp); false
    // when no map has anything to show.
    // `floorY`: the lowest point of what this view draws (no shadow lands below it).
    bool ShadowPass(const ViewSetup& v, float shadowDistance, glm::vec3 lightDir, float floorY);
    // Draws the casters into `map` (fitted as `fit`), leaving out what the light-space
    // occluders hide; with `buildOccluders` the big casters among them become those occluders
    // first. With `patches` (texel rectangles x0, y0, x1, y1, ends excluded) only those parts
    // of the map are cleared and drawn again, from the casters reaching into them. How many
    // casters it drew.
    size_t DrawCasters(ShadowMap& map, const ShadowCache::Map& fit, const std::vector<MeshRenderer*>& casters,
                       bool buildOccluders, const std::vector<glm::ivec4>* patches = nullptr);
    bool MakeShadowMap(ShadowMap& map, int size);
    void DrawOpaque(const ViewSetup& v, std::vector<DrawItem>& items, bool shadows, float shadowStrength,
                    glm::vec3 lightDir, glm::vec3 lightColor, bool translucent = false);
    // Lays down the depth of the draws holding big occluders before the lit pass (see the definition).
    void DepthPrepass(const ViewSetup& v, const std::vector<DrawItem>& items);
    void EndFragmentCount();  // adds the running count to stats().litFragments
    // Materials with alpha below 1 (a carried unit's preview), blended far to near over the scene.
    void DrawTranslucent(const ViewSetup& v, std::vector<DrawItem>& items, glm::vec3 lightDir,
                         glm::vec3 lightColor);
    // Uploads the instances and points the bound mesh's instance attributes at `first`.
    void UploadInstances();
    void PointInstances(size_t first);
    void DrawSky(const ViewSetup& v);
    void DrawParticles(const ViewSetup& v);
    void DrawLines(const ViewSetup& v);
    void DrawStream();
    void BeginStreamPass(const ViewSetup& v);
    void EndStreamPass();
    void DrawOutlines(const ViewSetup& v);
    void DrawUI(const UIDrawList& list, int width, int height);
    void DrawWorldUI(const ViewSetup& v, const Camera& cam);
    void SetLightUniforms(Program& p, const ViewSetup& v, bool fog);
    void Purge();

    RenderSystem& system_;
    // albedo (white, one lookup, tiled) x shadows (none, still, still and moving)
    static constexpr int kLitAlbedos = 3, kLitShadowModes = 3;
    // Most probes (or hardware anisotropy) for tiled textures seen at a slant.
    static constexpr int kTiledProbes = 8;
    Program lit_[kLitAlbedos][kLitShadowModes];
    int litState_[kLitAlbedos][kLitShadowModes] = {};  // 0 not built yet, 1 built, -1 failed
    // The lighting of the pass DrawOpaque is drawing, given to each variant it binds.
    struct LitPass {
        const ViewSetup* view = nullptr;
        bool translucent = false;
        glm::vec3 lightDir{0}, lightColor{0};
        uint32_t given = 0;  // variants (bit albedo * 3 + shadows) that have it
    } litPass_;
    Program prepass_, depth_, sky_, unlit_, outline_, ui_, worldUi_;
    uint32_t emptyVao_ = 0;
    uint32_t streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
    uint32_t uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    uint32_t whiteTex_ = 0;
    ShadowMap still_, moving_;
    ShadowCache shadows_;
    std::vector<ShadowCache::Caster> casterList_;  // DrawCasters' own
    std::vector<uint8_t> movingHere_;  // per lit instance: a moving shadow can fall on it
    uint32_t instanceVbo_ = 0;
    uint32_t fragmentQuery_ = 0;
    bool fragmentCounting_ = false;  // fragmentQuery_ is running
    float maxAnisotropy_ = 0;  // 0 where the GL has no anisotropic filtering
    // Mesa's software rasterisers (or SwiftShader): tiled textures filtered by the shader, the
    // lit pass flushed once (options.litFlushShare), frames handed over late (options.latePresent).
    bool softwareGL_ = false;
    Visibility visibility_;  // this camera's culling and its kept occlusion answers
    std::vector<Instance> instances_;
    std::vector<MeshRenderer*> live_;  // this frame's active renderers with a mesh (Refresh)
    Target screen_;
    // Looked up for every renderer each frame; nodes stay put, so pointers into them hold.
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GLTex> textures_;
    std::map<uint64_t, Target> targets_;
    uint64_t frame_ = 0;
    const uint64_t serial_;  // tells this backend's renderer caches from an earlier one's
    uint32_t currentFbo_ = 0;
    glm::ivec2 lastSize_{0};
    struct StreamVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::u8vec4 color;
    };
    std::vector<StreamVertex> stream_;
    std::vector<uint32_t> streamIdx_;
    // World canvases in view, placed in the world on the CPU and drawn in runs of one texture
    // (GLRendererBatches.cpp).
    struct WorldVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::u8vec4 color;
        glm::vec2 local;
        glm::vec4 shape;
    };
    void PrepareWorldUi();  // the canvases' vertex array and buffers, made when first needed
    uint32_t worldVao_ = 0, worldVbo_ = 0, worldIbo_ = 0;
    std::vector<WorldVertex> worldVerts_;
    std::vector<uint32_t> worldIdx_;
};

}  // namespace platform
