#pragma once
// The executable's options and the front ends that run an engine with them.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class Engine;

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    int frames = -1;  // -1: run until quit
    float dt = 0.02f;
    uint32_t seed = 1;
    std::string dataDir;
    // The game starts on its splash; scenarios play the store unless told otherwise.
    std::string scene = "Splash";
    bool sceneGiven = false;
    bool windowed = false;
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool sizeGiven = false;
    std::string screenshot;  // PNG written after `frames` frames
    std::string scenario;    // JSON list of steps (headless)
    float hour = -1;         // the weather clock's start hour (-1: as the scene says)
    std::string weather;     // the weather at start (empty: as the scene says)
};

// The scene a run starts in: --scene, else the store for a scenario, else the splash.
std::string StartScene(const AppOptions& o);
// Parses argv; on a bad option returns false with `error` set.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);
std::string AppUsage();
// "minimart 0.1"
std::string AppVersion();

// Runs the engine until it quits or `frames` have run; returns the exit code.
using FrontEnd = std::function<int(Engine&, const AppOptions&)>;
// The window layer registers the windowed front end; the executable the scenario runner.
void RegisterWindowFrontEnd(FrontEnd f);
void RegisterScenarioFrontEnd(FrontEnd f);
const FrontEnd& WindowFrontEnd();
const FrontEnd& ScenarioFrontEnd();
// Start-up timing for the log: milliseconds since RunApp (platform/app/RunApp.h) began,
// and one line "start-up: <what> at N ms" per step the front ends pass (the window, the
// scene, the first frame), so a slow start shows where it went.
void RestartStartupClock();
double StartupMilliseconds();
void LogStartupStep(const char* what);

}  // namespace platform
