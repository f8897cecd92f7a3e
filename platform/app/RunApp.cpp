#include "platform/app/RunApp.h"

#include <csignal>

#include "platform/app/Modules.h"
#include "platform/core/ContentDir.h"
#include "platform/core/Log.h"

namespace platform {

int RunHeadless(Engine& engine, const AppOptions& options) {
    int frames = options.frames < 0 ? 600 : options.frames;
    for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
        engine.Step(options.dt);
        if (i == 0) LogStartupStep("first frame done");
    }
    return 0;
}

int RunApp(const AppOptions& options) {
    RestartStartupClock();
    // A file size limit (ulimit -f) makes a write past it fail with EFBIG, which the log and
    // the save writer report, instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    EngineConfig cfg;
    cfg.headless = options.headless;
    cfg.seed = options.seed;
    cfg.dataDir = options.dataDir;
    cfg.contentDir = FindContentDir(ExecutablePath());
    cfg.bakedCacheDir = FindBakedCacheDir(cfg.contentDir);
    cfg.logToFile = true;
    cfg.backgroundSaves = true;
    cfg.forcedStartHour = options.hour;
    cfg.forcedWeather = options.weather;
    int code = 0;
    {
        StandardEngine engine(cfg);
        Log::Debug(AppVersion() + " starting; content " + engine.contentDir() + ", data folder " +
                   engine.dataDir());
        // A scenario with a screenshot plays in the window, so the picture shows where it ends.
        bool scenarioShot = !options.scenario.empty() && !options.screenshot.empty() && !options.headless;
        if (!options.scenario.empty() && !scenarioShot) {
            if (!ScenarioFrontEnd()) {
                Log::Error("this build has no scenario runner");
                return 2;
            }
            if (!engine.LoadScene(StartScene(options))) return 1;
            code = ScenarioFrontEnd()(engine, options);
        } else if (options.headless) {
            LogStartupStep("engine ready");
            if (!engine.LoadScene(options.scene)) return 1;
            LogStartupStep("scene loaded");
            code = RunHeadless(engine, options);
        } else {
            if (!WindowFrontEnd()) {
                Log::Error("this build has no window layer; run with --headless");
                return 2;
            }
            code = WindowFrontEnd()(engine, options);
        }
        engine.CommitSaves();
    }
    Log::SetFile("");
    return code;
}

}  // namespace platform
