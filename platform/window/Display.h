#pragma once
// The player's display choice: a window of a given size or the full screen. The
// options ask through here; the window layer applies the request on its next frame
// and reports what the window really is. The choice is kept in the settings store
// ("DisplayFullscreen", "DisplayWidth", "DisplayHeight") for the next start.

#include <glm/glm.hpp>

namespace platform {

class Display {
public:
    static bool fullscreen();
    static glm::ivec2 windowSize();
    static void SetFullscreen(bool on);
    static void SetWindowSize(int width, int height);
    // The size of the screen the window is on, in pixels; 0 x 0 while unknown (headless).
    // A window is never offered larger than this.
    static glm::ivec2 screenSize();
    static void ReportScreen(int width, int height);

    // The window layer's side.
    struct Request {
        bool fullscreen = false;
        int width = 1280, height = 720;
    };
    static bool TakeRequest(Request& out);  // true once per change
    static void Report(bool fullscreen, int width, int height);
    // The stored choice, if the player made one; false leaves `out` as it is.
    static bool Stored(Request& out);
};

}  // namespace platform
