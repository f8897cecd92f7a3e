/*
 * Carries display changes from the setters to the window loop through one static record. A setter
 * edits a waiting request and stores it at once; TakeRequest hands it over, and Report then
 * records what the window became. While a request waits, the getters answer with it.
 */
#include "platform/window/Display.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"

namespace platform {

namespace {
struct State {
    Display::Request current;
    Display::Request wanted;
    // Says whether `wanted` counts; once taken, its values are stale.
    bool pending = false;
    glm::ivec2 screen{0, 0};
};
State& S() {
    static State s;
    return s;
}
void Store(const Display::Request& r) {
    if (!Engine::CurrentOrNull()) return;
    PlayerPrefs::SetInt("DisplayFullscreen", r.fullscreen ? 1 : 0);
    PlayerPrefs::SetInt("DisplayWidth", r.width);
    PlayerPrefs::SetInt("DisplayHeight", r.height);
}
}  // namespace

bool Display::fullscreen() { return S().pending ? S().wanted.fullscreen : S().current.fullscreen; }

glm::ivec2 Display::windowSize() {
    const Request& r = S().pending ? S().wanted : S().current;
    return {r.width, r.height};
}

void Display::SetFullscreen(bool on) {
    State& s = S();
    // Copying only when nothing waits lets changes add up: SetFullscreen(true), then
    // SetWindowSize(1600, 900), leaves one request with both.
    if (!s.pending) s.wanted = s.current;
    s.wanted.fullscreen = on;
    s.pending = true;
    Store(s.wanted);
}

void Display::SetWindowSize(int width, int height) {
    State& s = S();
    if (!s.pending) s.wanted = s.current;
    s.wanted.width = std::clamp(width, 320, 16384);
    s.wanted.height = std::clamp(height, 200, 16384);
    s.pending = true;
    Store(s.wanted);
}

glm::ivec2 Display::screenSize() {
    return S().screen;
}

void Display::ReportScreen(int width, int height) {
    S().screen = glm::max(glm::ivec2(width, height), glm::ivec2(0));
}

bool Display::TakeRequest(Request& out) {
    State& s = S();
    if (!s.pending) return false;
    // From here the getters answer with `current` again, so the taker must call Report after
    // applying the request.
    s.pending = false;
    out = s.wanted;
    return true;
}

void Display::Report(bool fullscreen, int width, int height) {
    S().current = {fullscreen, width, height};
}

bool Display::Stored(Request& out) {
    // Store writes the three keys together, so the width's presence stands for all.
    if (!Engine::CurrentOrNull() || !PlayerPrefs::HasKey("DisplayWidth")) return false;
    out.fullscreen = PlayerPrefs::GetInt("DisplayFullscreen", 0) != 0;
    out.width = std::clamp(PlayerPrefs::GetInt("DisplayWidth", 1280), 320, 16384);
    out.height = std::clamp(PlayerPrefs::GetInt("DisplayHeight", 720), 200, 16384);
    return true;
}

}  // namespace platform
