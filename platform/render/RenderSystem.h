#pragma once
// The rendering service of an engine. Every engine gets one (headless or not);
// components register with it when they become active, and the window front end
// attaches the OpenGL backend to it. Without a backend it keeps all state and the
// per-frame logic (particles, UI layout) but draws nothing.

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/render/RenderSettings.h"

namespace platform {

class Camera;
class MeshRenderer;
class Light;
class Outline;
class ParticleSystem;
class LineRenderer;
class GLRenderer;
class Texture;
struct UIDrawList;
struct UIWorldDrawList;

struct RenderStats {
    int drawCalls = 0;
    int stateChanges = 0;  // shader, texture or mesh binds
    int objects = 0;
    int culled = 0;
    int64_t triangles = 0;        // submitted by the lit pass
    int64_t shadowTriangles = 0;  // submitted to the shadow maps
    int64_t litFragments = 0;     // shaded by the opaque pass (GLRenderer::Options::countFragments)
};

class RenderSystem final : public EngineModule {
public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    static RenderSystem* Of(Engine& engine);
    static RenderSystem* Current();

    Engine& engine() { return engine_; }
    EnvironmentState environment;
    const void* environmentOwner = nullptr;  // the Environment component that set it

    // Size of the drawable in pixels (headless: the virtual screen).
    glm::ivec2 screenSize() const { return screen_; }
    void SetScreenSize(glm::ivec2 s) { screen_ = glm::max(s, glm::ivec2(1)); }
    float dpiScale = 1;

    // The OpenGL backend; needs a current GL 3.3 context for its whole life.
    bool AttachGL();
    void DetachGL();
    GLRenderer* gl() const { return gl_.get(); }
    bool HasGL() const { return gl_ != nullptr; }

    // Renders `object` and its children into a square texture with a clear
    // background, framed from the side it faces (+Z) a little above and to the side:
    // the product and shelf-unit icons.
    // Headless: a blank texture of that size.
    std::shared_ptr<Texture> RenderIcon(const SceneObject& object, int size = 128);
    // Reads back the last frame (RGBA8, bottom row first). False without a backend.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    bool SaveScreenshot(const std::string& path);

    // How a drawn frame reaches the screen (the window's buffer swap), called by the backend.
    // On a software renderer (GLRenderer::Options::latePresent) a frame is handed over late: during
    // the next frame, once that frame's CPU work is done and right before it draws to the
    // screen. The raster threads finish the last frame while the game updates and culls,
    // instead of the game waiting for them first; the frame is shown when they are done, as
    // before, unless that CPU work takes longer.
    void SetPresenter(std::function<void()> present);
    // Hands the drawn frame over now if one is waiting (the first frame, the last one).
    void Present();
    // The backend says a frame drawn into the window waits to be handed over.
    void FrameDrawn() { framePending_ = presenter_ != nullptr; }
    bool HasPresenter() const { return presenter_ != nullptr; }

    void OnRender() override;
    void OnSceneLoaded(Scene& scene) override;
    void OnObjectDestroying(SceneObject& o) override;

    const RenderStats& stats() const { return stats_; }
    RenderStats& mutableStats() { return stats_; }
    UIDrawList* uiDrawList = nullptr;                  // set by the UI system, drawn last
    const UIWorldDrawList* uiWorldDrawList = nullptr;  // world canvases, drawn by each camera

    // Registries filled by the components while active.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Outline*> outlines;
    std::vector<ParticleSystem*> particles;
    std::vector<LineRenderer*> lines;
    template <class T>
    static void Enlist(std::vector<T*>& list, T* item) {
        for (T* t : list)
            if (t == item) return;
        list.push_back(item);
    }
    template <class T>
    static void Delist(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }

private:
    Engine& engine_;
    glm::ivec2 screen_{1920, 1080};
    std::unique_ptr<GLRenderer> gl_;
    RenderStats stats_;
    std::function<void()> presenter_;
    bool framePending_ = false;
};

// Screen size in pixels, as game code expects it.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // Keeping the screen awake is what a desktop window does anyway; recorded for the port.
    static int sleepTimeout;
    static constexpr int NeverSleep = -1;
};

}  // namespace platform
