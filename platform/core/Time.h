#pragma once
// Game time of the running engine.

#include <cmath>
#include <cstdint>

namespace platform {

// Game time is counted in whole microseconds, so fixed frame durations add up exactly:
// ten frames of 0.02 s are 0.2 s, and a wait of 0.2 s ends on the tenth frame, not the eleventh.
inline constexpr int64_t kTicksPerSecond = 1'000'000;
inline int64_t SecondsToTicks(double seconds) { return std::llround(seconds * double(kTicksPerSecond)); }
inline double TicksToSeconds(int64_t ticks) { return double(ticks) / double(kTicksPerSecond); }

struct TimeState {
    float deltaTime = 0;          // scaled frame duration
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;              // scaled seconds since start (read from timeTicks)
    double unscaledTime = 0;
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;
    int64_t timeTicks = 0;          // the exact clocks behind time and unscaledTime
    int64_t unscaledTicks = 0;
    int64_t deltaTicks = 0;         // scaled duration of this frame
    int64_t fixedAccumulatorTicks = 0;
    double scaledRemainder = 0;     // sub-tick rest of scaled time, carried so a slowed clock keeps its rate
    double realRemainder = 0;       // sub-tick rest of the frame times: 30 frames of 1/30 s make 1 s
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
