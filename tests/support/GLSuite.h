#pragma once
// A GL context on a display (our own Xvfb when there is none), opened once for a
// test suite: call Open from SetUpTestSuite and Close from TearDownTestSuite.
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/GLContext.h"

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
    rs->gl()->offscreen = true;
    return rs;
}

}  // namespace testsupport
