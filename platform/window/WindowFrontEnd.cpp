// The windowed front end: the SDL window and GL context, the real frame loop,
// F11 fullscreen, and --screenshot PATH --frames N.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <exception>
#include <future>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Font.h"
#include "platform/window/Display.h"
#include "platform/window/GLContext.h"
#include "platform/window/SDLInput.h"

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

// The desktop size of the screen the window is on (window points, as window sizes are).
void ReportScreen(SDL_Window* window) {
    SDL_DisplayMode mode;
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) == 0) Display::ReportScreen(mode.w, mode.h);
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

// What a player sees when the game cannot go on: a message box naming the log, not only
// a line on a terminal they never opened. Automated runs (screenshots) never block on one.
bool g_dialogs = false;
SDL_Window* g_window = nullptr;
char g_crashText[1024] = "";

void Fatal(const std::string& what, const Engine& engine) {
    Log::Error(what);
    if (!g_dialogs) return;
    std::string text = what + "\n\nDetails are in the log:\n" + engine.dataDir() + "/minimart.log";
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Minimart", text.c_str(), g_window);
}

extern "C" void OnCrash(int sig) {
    // Best effort from a dying process: say where the log is, then die as the signal says.
    ssize_t ignored = write(STDERR_FILENO, g_crashText, std::strlen(g_crashText));
    (void)ignored;
    if (g_dialogs) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Minimart", g_crashText, g_window);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallCrashReport(const Engine& engine) {
    std::string text = "Minimart stopped because of an error it could not recover from.\n\n"
                       "Your progress up to the last save is kept. Details are in the log:\n" +
                       engine.dataDir() + "/minimart.log\n";
    std::strncpy(g_crashText, text.c_str(), sizeof g_crashText - 1);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, OnCrash);
    std::set_terminate([] {
        std::string what = "unknown error";
        if (auto e = std::current_exception()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                what = ex.what();
            } catch (...) {
            }
        }
        Log::Error("uncaught exception: " + what);
        std::abort();  // OnCrash shows the box
    });
}

void SetWindowIcon(SDL_Window* window, const Engine& engine) {
    std::string path = engine.contentDir() + "/icons/minimart.png";
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) {
        Log::Warning("no window icon: cannot read " + path);
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
}

int RunWindow(Engine& engine, const AppOptions& options) {
    g_dialogs = options.screenshot.empty() && !std::getenv("MINIMART_NO_DIALOGS");
    if (g_dialogs) InstallCrashReport(engine);
    // The UI's font atlases are read (or, the first time, baked) while SDL, the window and
    // GL start, instead of after the scene's first frame has begun waiting for them.
    std::future<void> fonts = Font::Prefetch(engine.contentDir(), engine.cacheDir(), engine.bakedCacheDir());
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        Fatal(std::string("Minimart cannot open a window: ") + SDL_GetError() +
                  " (is there a display? --headless runs without one)", engine);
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
        Fatal("Minimart cannot start its graphics: " + error, engine);
        SDL_Quit();
        return 1;
    }
    ReportScreen(gl.window());
    g_window = gl.window();
    SetWindowIcon(gl.window(), engine);
    bool capture = !options.screenshot.empty();
    // Vsync while playing; as fast as it goes while rendering a screenshot.
    if (capture || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(capture ? 0 : 1);
    RenderSystem* rs = RenderSystem::Of(engine);
    InputSystem* input = InputSystem::Of(engine);
    if (!rs || !rs->AttachGL()) {
        Fatal("Minimart cannot start its renderer (OpenGL 3.3 is needed).", engine);
        gl.Destroy();
        SDL_Quit();
        return 1;
    }
    UpdateSizes(gl, *rs, input);
    LogStartupStep("window and renderer ready");
    // The scene loads once the window exists, so its first frame already has a screen.
    if (!engine.LoadScene(StartScene(options))) {
        Fatal("Minimart cannot load the scene \"" + StartScene(options) + "\" from " + engine.contentDir() + ".",
              engine);
        rs->DetachGL();
        gl.Destroy();
        SDL_Quit();
        return 1;
    }
    LogStartupStep("scene loaded");
    // The renderer swaps: as soon as a frame is drawn, or on software GL during the next
    // frame (see RenderSystem::SetPresenter).
    rs->SetPresenter([&gl] { gl.Swap(); });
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
                if (e.type == SDL_WINDOWEVENT) {
                    UpdateSizes(gl, *rs, input);
                    ReportScreen(gl.window());  // it may have moved to another screen
                }
                ScaleMouse(e, rs->dpiScale);
                if (input) FeedSDLEvent(*input, e);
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
        if (frame == 1 && options.scenario.empty()) {
            rs->Present();  // the first picture on the screen at once, not a frame later
            glFinish();
            LogStartupStep("first frame drawn");
        }
        if (frames > 0 && frame >= frames) {
            if (capture && !rs->SaveScreenshot(options.screenshot)) rc = 1;
            break;
        }
    }
    rs->SetPresenter(nullptr);
    rs->DetachGL();
    g_window = nullptr;
    gl.Destroy();
    SDL_Quit();
    return rc;
}

const bool registered = (RegisterWindowFrontEnd(&RunWindow), true);
}  // namespace

}  // namespace platform
