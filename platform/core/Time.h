#pragma once
// Game time of the running engine.

#include <cstdint>

namespace platform {

struct TimeState {
    float deltaTime = 0;          // scaled frame duration
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;
    double fixedAccumulator = 0;
};

// Static reads of the current engine's clock, as game code expects them.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedDeltaTime();
    static float fixedUnscaledDeltaTime() { return fixedDeltaTime(); }
    static uint64_t frameCount();
    // Unscaled seconds since the engine started.
    static float realtimeSinceStartup() { return unscaledTime(); }
};

}  // namespace platform
