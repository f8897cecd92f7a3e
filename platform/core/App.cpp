/*
 * Turns the command line into an AppOptions, keeps the two registered front ends, and times
 * start-up. ParseAppOptions reads the arguments one by one, then settles the rules that span
 * several options once all are known; StartScene is asked afterwards, as it depends on both the
 * scenario and the scene. The front-end slots and the start-up clock are process-wide state
 * without a lock. A front end has to be registered before its getter returns something that can be
 * called.
 */
#include "platform/core/App.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {

namespace {
// A function-local static is built on first use, so a registration made during another file's
// static initialisation still finds a constructed slot.
FrontEnd& WindowSlot() {
    static FrontEnd f;
    return f;
}
FrontEnd& ScenarioSlot() {
    static FrontEnd f;
    return f;
}

// Accepts a decimal number only if the whole string is consumed and lo <= v <= hi; out is
// untouched on failure. "12x" fails because end stops at the x, and "" because end never leaves s.
bool ParseInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || !end || *end || end == s || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

void RegisterWindowFrontEnd(FrontEnd f) { WindowSlot() = std::move(f); }
void RegisterScenarioFrontEnd(FrontEnd f) { ScenarioSlot() = std::move(f); }
// Hands out the slot itself: an empty function until one is registered, and a later registration
// shows through the same reference.
const FrontEnd& WindowFrontEnd() { return WindowSlot(); }
const FrontEnd& ScenarioFrontEnd() { return ScenarioSlot(); }

std::string AppVersion() {
#ifdef MINIMART_VERSION
    return std::string("minimart ") + MINIMART_VERSION;
#else
    return "minimart";
#endif
}

// The defaults quoted here are typed by hand, so a change to those in AppOptions has to be
// repeated in this text.
std::string AppUsage() {
    return "usage: minimart [options]\n"
           "  --help                 show this help\n"
           "  --version              show the version\n"
           "  --windowed             play in a window (the default)\n"
           "  --fullscreen           play full screen (F11 toggles)\n"
           "  --size WxH             window size, e.g. 1280x720\n"
           "  --scene NAME           start in content/scenes/NAME.json (default Splash;\n"
           "                         NewGamePlay starts the store directly, as scenarios do)\n"
           "  --data-dir DIR         keep saves, settings and the log in DIR\n"
           "  --screenshot PATH      render --frames N frames, save a PNG to PATH, exit\n"
           "  --headless             run without a window or sound device\n"
           "  --frames N             stop after N frames\n"
           "  --dt SECONDS           frame duration of the headless runner (default 0.02)\n"
           "  --seed S               seed of the random source (default 1)\n"
           "  --scenario FILE        play a JSON list of steps headless, exit 0 when all pass\n"
           "  --hour H               start the day at hour H (0 to 24, e.g. 19.5)\n"
           "  --weather NAME         start in that weather: Sunny, Cloudy, Rain, Storm or Fog\n";
}

// The scene field alone can't tell the default from an explicit "--scene Splash", hence
// sceneGiven: a scenario with that option starts in Splash, without it in NewGamePlay.
std::string StartScene(const AppOptions& o) {
    // A scenario plays the store unless it names another scene.
    if (!o.scenario.empty() && !o.sceneGiven) return "NewGamePlay";
    return o.scene;
}

// Options may come in any order and a repeated one overrides the earlier. After a failure, o may
// already hold part of the command line.
bool ParseAppOptions(int argc, char** argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value it returns, so the loop doesn't read it as an option: with
        // "--frames 60" at 1 and 2, i leaves here as 2.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--version") o.version = true;
        else if (a == "--windowed") o.windowed = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--frames") {
            const char* v = value("a number of frames");
            if (!v) return false;
            // The comma expression sets error and then returns false. The upper bound keeps the
            // cast to int below from overflowing.
            if (!ParseInt(v, 0, 1000000000L, n)) return error = "--frames needs a whole number >= 0", false;
            o.frames = int(n);
        } else if (a == "--dt") {
            const char* v = value("seconds");
            if (!v) return false;
            char* end = nullptr;
            float dt = std::strtof(v, &end);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (!end || *end || !(dt > 0.0f && dt <= 1.0f)) return error = "--dt needs seconds in (0, 1]", false;
            o.dt = dt;
        } else if (a == "--seed") {
            const char* v = value("a number");
            if (!v) return false;
            if (!ParseInt(v, 0, 4294967295L, n)) return error = "--seed needs a whole number >= 0", false;
            o.seed = uint32_t(n);
        } else if (a == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return false;
            o.dataDir = v;
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return false;
            o.scene = v;
            o.sceneGiven = true;
            // A scene name is a file name under content/scenes, never a path.
            if (o.scene.empty() || o.scene.find('/') != std::string::npos || o.scene.find("..") != std::string::npos)
                return error = "--scene takes a scene name, not a path", false;
        } else if (a == "--size") {
            const char* v = value("WxH");
            if (!v) return false;
            int w = 0, h = 0;
            char x = 0;
            // Width and height go through locals, so a refused size leaves the defaults in o.
            if (std::sscanf(v, "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 160 || h < 120 || w > 16384 || h > 16384)
                return error = "--size needs WxH, e.g. 1280x720", false;
            o.width = w;
            o.height = h;
            o.sizeGiven = true;
        } else if (a == "--screenshot") {
            const char* v = value("a file");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--scenario") {
            const char* v = value("a file");
            if (!v) return false;
            o.scenario = v;
        } else if (a == "--hour") {
            const char* v = value("an hour");
            if (!v) return false;
            char* end = nullptr;
            float h = std::strtof(v, &end);
            if (!end || *end || !(h >= 0.0f && h <= 24.0f)) return error = "--hour needs an hour from 0 to 24", false;
            o.hour = h;
        } else if (a == "--weather") {
            const char* v = value("a weather");
            if (!v) return false;
            std::string w = v;
            if (w != "Sunny" && w != "Cloudy" && w != "Rain" && w != "Storm" && w != "Fog")
                return error = "--weather takes Sunny, Cloudy, Rain, Storm or Fog", false;
            o.weather = w;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Checked after the loop because either flag may come first.
    if (o.windowed && o.fullscreen) return error = "--windowed and --fullscreen exclude each other", false;
    // A negative count means no --frames was given; a screenshot needs an end to the run, so it
    // gets 60. An explicit 0 stays 0.
    if (!o.screenshot.empty() && o.frames < 0) o.frames = 60;
    // A scenario plays headless, unless it is to end in a screenshot.
    if (!o.scenario.empty() && o.screenshot.empty()) o.headless = true;
    return true;
}

namespace {
// Set during static initialisation, so the elapsed time is meaningful even before
// RestartStartupClock is called. The steady clock ignores changes to the system time.
std::chrono::steady_clock::time_point g_appStart = std::chrono::steady_clock::now();
}  // namespace

void RestartStartupClock() { g_appStart = std::chrono::steady_clock::now(); }

double StartupMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_appStart).count();
}

// A long step name is cut to fit the 128-byte line, terminator included.
void LogStartupStep(const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "start-up: %s at %.0f ms", what, StartupMilliseconds());
    Log::Debug(line);
}

}  // namespace platform
