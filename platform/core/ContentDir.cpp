/*
 * Picks folders by trying candidates in a fixed order, and reads a file system error as an absent
 * folder instead of throwing.
 */
#include "platform/core/ContentDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef MINIMART_INSTALLED_CONTENT_REL
#define MINIMART_INSTALLED_CONTENT_REL "../share/minimart/content"
#endif
#ifndef MINIMART_BAKED_CACHE_DIR
#define MINIMART_BAKED_CACHE_DIR ""
#endif

namespace platform {

namespace fs = std::filesystem;

std::string ExecutablePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string FindContentDir(const std::string& exePath) {
    // A non-empty variable is returned as given, before exePath is looked at.
    if (const char* env = std::getenv("MINIMART_CONTENT"); env && *env) return env;
    if (exePath.empty()) return {};
    std::error_code ec;
    // With the default relative path, /opt/game/bin/minimart gives
    // /opt/game/bin/../share/minimart/content, which is returned in the short form
    // /opt/game/share/minimart/content.
    fs::path installed = fs::path(exePath).parent_path() / MINIMART_INSTALLED_CONTENT_REL;
    // A folder with the store's scenes is the game's; anything else is not ours to read.
    if (fs::is_directory(installed / "scenes", ec)) return fs::weakly_canonical(installed, ec).string();
    return {};
}

std::string FindBakedCacheDir(const std::string& contentDir) {
    std::error_code ec;
    if (!contentDir.empty() && fs::is_directory(fs::path(contentDir) / "cache", ec)) return contentDir + "/cache";
    return MINIMART_BAKED_CACHE_DIR;
}

}  // namespace platform
