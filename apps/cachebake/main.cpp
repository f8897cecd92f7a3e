// cachebake: makes the kept files a first start would otherwise work out while the
// player waits (the UI fonts' distance-field atlases, the walkable mesh of each scene
// named), by loading them once the way the game does.
//   cachebake OUTDIR SCENE...
// writes OUTDIR/font-*.bin and OUTDIR/navmesh-*.bin; the game reads them from the
// build tree (or the installed content's cache/) before its own cache folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/app/Modules.h"
#include "platform/core/ContentDir.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/ui/Font.h"

namespace fs = std::filesystem;
using namespace platform;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: cachebake OUTDIR SCENE...\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code ec;
    // Only what this run makes: files for content that has changed since go.
    for (const auto& e : fs::directory_iterator(out, ec))
        if (e.path().extension() == ".bin") fs::remove(e.path(), ec);
    fs::create_directories(out, ec);
    const fs::path scratch = fs::temp_directory_path() / ("cachebake-" + std::to_string(getpid()));
    Log::SetMinimumStderrLevel(LogLevel::Warning);
    int rc = 0;
    {
        EngineConfig cfg;
        cfg.headless = true;
        cfg.contentDir = FindContentDir(ExecutablePath());
        cfg.dataDir = scratch.string();  // a new player: no saves, the store as it starts
        cfg.cacheDir = out;
        StandardEngine engine(cfg);
        Font::Prefetch(engine.contentDir(), out).get();
        for (int i = 2; i < argc; ++i) {
            if (!engine.LoadScene(argv[i])) {
                std::fprintf(stderr, "cachebake: cannot load the scene %s\n", argv[i]);
                rc = 1;
                continue;
            }
            engine.Step(0.02f);
            // Waits for the background build, which writes the mesh into OUTDIR.
            if (NavigationWorld* nav = NavigationWorld::Of(engine)) nav->HasMesh();
        }
    }
    fs::remove_all(scratch, ec);
    return rc;
}
