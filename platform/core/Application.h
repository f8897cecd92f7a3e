#pragma once
// The running application: its folders, quitting, and links opened in the browser.

#include <string>

namespace platform {

// Folders of the running engine.
class Application {
public:
    // $XDG_DATA_HOME/minimart, or --data-dir. Save files live here.
    static std::string persistentDataPath();
    static std::string contentPath();
    // Web links only (http, https), handed to xdg-open as one argument, never a shell.
    // Headless runs open nothing; a link that cannot be opened is a warning in the log.
    static void OpenURL(const std::string& url);
    static void Quit();
};

}  // namespace platform
