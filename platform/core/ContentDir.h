#pragma once
// Where the game's content folder is: MINIMART_CONTENT if set, else the folder installed
// beside the executable (<bin>/../share/minimart/content, as `cmake --install` lays it
// out), else the source tree's content/ of a game run from its build folder.

#include <string>

namespace platform {

// The running executable's own path (empty when it cannot be told).
std::string ExecutablePath();
// The content folder for an executable at `exePath`; empty means the built-in default.
std::string FindContentDir(const std::string& exePath);
// The kept files made when the game was built, for the content folder `contentDir` (empty:
// the built-in one): its cache/ subfolder when installed, else the build tree's. Only
// ever read; every file in it is keyed by what it was made from.
std::string FindBakedCacheDir(const std::string& contentDir);

}  // namespace platform
