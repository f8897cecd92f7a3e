#pragma once
// A GL context on a display (our own Xvfb when there is none), opened once for a
// test suite: call Open from SetUpTestSuite and Close from TearDownTestSuite.
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/GLContext.h"
#include "support/TempDir.h"

namespace testsupport {

class GLSuite {
public:
    bool Open(const char* title, int width, int height) {
        display_ = std::make_unique<platform::VirtualDisplay>();
        if (!display_->Ensure(error_)) return false;
        gl_ = std::make_unique<platform::GLContext>();
        if (!gl_->Create(title, width, height, SDL_WINDOW_HIDDEN, error_)) gl_.reset();
        return ready();
    }
    void Close() {
        gl_.reset();
        SDL_Quit();
        display_.reset();
    }
    bool ready() const { return gl_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<platform::VirtualDisplay> display_;
    std::unique_ptr<platform::GLContext> gl_;
    std::string error_;
};

// The engine's renderer on the current GL context, drawing offscreen at width x height
// (the frames the render tests read back); nullptr when it cannot attach.
inline platform::RenderSystem* AttachOffscreen(platform::Engine& engine, int width, int height) {
    platform::RenderSystem* rs = platform::RenderSystem::Of(engine);
    rs->SetScreenSize({width, height});
    if (!rs->AttachGL()) return nullptr;
    rs->gl()->options.offscreen = true;
    return rs;
}

// What every render test sets up: the hidden GL context, opened once a test suite, and for
// each test an engine with a data folder of its own drawing offscreen at W x H.
template <int W, int H>
class GLSceneTest : public ::testing::Test {
protected:
    static inline GLSuite glSuite;
    static void SetUpTestSuite() { glSuite.Open("render test", W, H); }
    static void TearDownTestSuite() { glSuite.Close(); }

    TempDir dir;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderSystem* rs = nullptr;

    // The engine on `config` (with this test's own data folder when it names none), its
    // renderer drawing offscreen; false, and the test failed, without GL.
    bool StartEngine(platform::EngineConfig config = {}) {
        if (!glSuite.ready()) {
            ADD_FAILURE() << "no GL context: " << glSuite.error();
            return false;
        }
        if (config.dataDir.empty()) config.dataDir = dir.str();
        engine = std::make_unique<platform::StandardEngine>(config);
        rs = AttachOffscreen(*engine, W, H);
        if (!rs) ADD_FAILURE() << "the renderer did not attach to the GL context";
        return rs != nullptr;
    }
    void StopEngine() {
        if (rs) rs->DetachGL();
        rs = nullptr;
        engine.reset();
    }
    void TearDown() override { StopEngine(); }

    // What a test puts up stands against the camera's plain background: no sky, no fog.
    void PlainStage() {
        rs->environment.skyboxEnabled = false;
        rs->environment.fog = false;
    }
    struct CameraAt {
        platform::Vec3 at{0};
        std::optional<platform::Vec3> target{};  // none: looking down +z
        float fov = 60;
    };
    // A camera that clears to its solid background colour.
    platform::Camera* AddCamera(const CameraAt& where) {
        platform::SceneObject* o = engine->CreateObject("Camera");
        auto* c = o->AddComponent<platform::Camera>();
        c->clearFlags = "SolidColor";
        c->fieldOfView = where.fov;
        o->transform().SetPosition(where.at);
        if (where.target) o->transform().LookAt(*where.target);
        return c;
    }
    // A sun whose light travels along `towards`.
    platform::Light* AddSun(platform::Vec3 towards) {
        platform::SceneObject* o = engine->CreateObject("Sun");
        o->transform().LookAt(towards);
        return o->AddComponent<platform::Light>();
    }
    // An object drawing `mesh` (nullptr: the renderer's own default) in `color`.
    platform::MeshRenderer* AddMesh(const char* name, const char* mesh, platform::Vec3 at, platform::Vec3 scale,
                                    platform::Vec4 color = platform::Vec4(1)) {
        platform::SceneObject* o = engine->CreateObject(name);
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(scale);
        auto* r = o->AddComponent<platform::MeshRenderer>();
        if (mesh) r->mesh = mesh;
        r->material.color = color;
        return r;
    }
};

}  // namespace testsupport
