// The windowed front end: the SDL window and GL context, the real frame loop,
// F11 fullscreen, and --screenshot PATH --frames N.
#include <algorithm>
#include <string>

#include <SDL.h>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Display.h"
#include "platform/window/GLContext.h"

namespace platform {

namespace {
void UpdateSizes(GLContext& gl, RenderSystem& rs, InputSystem* input) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    gl.DrawableSize(dw, dh);
    SDL_GetWindowSize(gl.window(), &ww, &wh);
    if (dw <= 0 || dh <= 0) return;
    rs.SetScreenSize({dw, dh});
    rs.dpiScale = ww > 0 ? float(dw) / float(ww) : 1.0f;
    if (input) input->screen = {dw, dh};
}

// Mouse positions arrive in window points; the screen is in drawable pixels.
void ScaleMouse(SDL_Event& e, float s) {
    if (s == 1.0f) return;
    if (e.type == SDL_MOUSEMOTION) {
        e.motion.x = int(float(e.motion.x) * s), e.motion.y = int(float(e.motion.y) * s);
        e.motion.xrel = int(float(e.motion.xrel) * s), e.motion.yrel = int(float(e.motion.yrel) * s);
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        e.button.x = int(float(e.button.x) * s), e.button.y = int(float(e.button.y) * s);
    }
}

int RunWindow(Engine& engine, const AppOptions& options) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Error(std::string("cannot open a window: ") + SDL_GetError() +
                   " (is there a display? --headless runs without one)");
        return 1;
    }
    bool fullscreen = options.fullscreen && !options.windowed;
    int width = std::clamp(options.width, 320, 16384), height = std::clamp(options.height, 200, 16384);
    // The player's choice from the options, unless the command line makes its own.
    Display::Request stored;
    if (options.screenshot.empty() && Display::Stored(stored)) {
        if (!options.fullscreen && !options.windowed) fullscreen = stored.fullscreen;
        if (!options.sizeGiven) width = stored.width, height = stored.height;
    }
    Display::Report(fullscreen, width, height);
    unsigned flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    GLContext gl;
    std::string error;
    if (!gl.Create("Minimart", width, height, flags, error)) {
        Log::Error(error);
        SDL_Quit();
        return 1;
    }
    bool capture = !options.screenshot.empty();
    // Vsync while playing; as fast as it goes while rendering a screenshot.
    if (capture || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(capture ? 0 : 1);
    RenderSystem* rs = RenderSystem::Of(engine);
    InputSystem* input = InputSystem::Of(engine);
    if (!rs || !rs->AttachGL()) {
        Log::Error("cannot start the renderer");
        gl.Destroy();
        SDL_Quit();
        return 1;
    }
    UpdateSizes(gl, *rs, input);
    // The scene loads once the window exists, so its first frame already has a screen.
    if (!engine.LoadScene(options.scene)) {
        rs->DetachGL();
        gl.Destroy();
        SDL_Quit();
        return 1;
    }
    int frames = options.frames;
    if (capture && frames <= 0) frames = 60;
    int rc = 0;
    // --scenario with --screenshot: play the steps first (each frame renders), then the
    // frames of the picture.
    if (!options.scenario.empty() && ScenarioFrontEnd()) rc = ScenarioFrontEnd()(engine, options);
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    for (int frame = 0; !engine.QuitRequested();) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                engine.RequestQuit();
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(gl.window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                Display::Report(fullscreen, width, height);
            } else {
                if (e.type == SDL_WINDOWEVENT) UpdateSizes(gl, *rs, input);
                ScaleMouse(e, rs->dpiScale);
                if (input) input->HandleEvent(e);
            }
        }
        if (engine.QuitRequested()) break;
        if (Display::Request want; Display::TakeRequest(want)) {
            if (want.fullscreen != fullscreen) {
                fullscreen = want.fullscreen;
                SDL_SetWindowFullscreen(gl.window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            if (!fullscreen && (want.width != width || want.height != height)) {
                width = want.width, height = want.height;
                SDL_SetWindowSize(gl.window(), width, height);
                SDL_SetWindowPosition(gl.window(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
            Display::Report(fullscreen, width, height);
        }
        UpdateSizes(gl, *rs, input);
        if (input) SDL_SetRelativeMouseMode(input->wantsRelativeMouse() ? SDL_TRUE : SDL_FALSE);
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = std::clamp(float(double(now - last) / freq), 0.0f, 0.1f);
        if (frame == 0) dt = 1.0f / 60.0f;
        last = now;
        engine.Step(dt);
        ++frame;
        if (frames > 0 && frame >= frames) {
            if (capture && !rs->SaveScreenshot(options.screenshot)) rc = 1;
            break;
        }
        gl.Swap();
    }
    rs->DetachGL();
    gl.Destroy();
    SDL_Quit();
    return rc;
}

const bool registered = (RegisterWindowFrontEnd(&RunWindow), true);
}  // namespace

}  // namespace platform
