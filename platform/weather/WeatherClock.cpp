/*
 * Keeps the time of day as fractional hours in hours_ and derives the hour, the minute and the
 * temperature from it. Awake applies what the run forces, and a negative hours_ marks a clock that
 * has not been set yet. Update steps the weather first, then applies the look, and only then moves
 * the clock, so a frame shows the hour from before its own step. Stopping the clock leaves the
 * weather and the look running.
 */
#include "platform/weather/WeatherClock.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::WeatherClock, "WeatherClock")

namespace {
constexpr float kDayStart = 7, kNightStart = 22;
bool IsDayHour(float h) { return h >= kDayStart && h < kNightStart; }
}  // namespace

// The run's start hour and weather, when it forces them (EngineConfig).
const EngineConfig& WeatherClock::RunConfig() { return Engine::Current().config(); }

void WeatherClock::Awake() {
    if (!instance) instance = this;
    const EngineConfig& run = RunConfig();
    if (run.forcedStartHour >= 0) startingHour = run.forcedStartHour;
    if (!run.forcedWeather.empty() && weather != run.forcedWeather) {
        weather = run.forcedWeather;
        if (lookReady_) SetWeather(run.forcedWeather, 0);
    }
    if (hours_ < 0) SetTimeOfDay(startingHour);
}

void WeatherClock::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WeatherClock::SetTimeOfDay(float h) {
    // fmod keeps the sign, so -1 stays -1 here and the next line lifts it to 23.
    h = std::fmod(h, 24.0f);
    if (h < 0) h += 24.0f;
    hours_ = h;
}

void WeatherClock::Configure(float startHour, float dayMinutes, float nightMinutes) {
    const float forced = RunConfig().forcedStartHour;
    startingHour = forced >= 0 ? forced : startHour;
    dayLengthMinutes = dayMinutes;
    nightLengthMinutes = nightMinutes;
    SetTimeOfDay(startingHour);
}

void WeatherClock::Update() {
    if (drivesEnvironment) {
        StepWeather(Time::deltaTime());
        ApplyEnvironment();
    }
    if (!running) return;
    // Day hours (15 of them) pass in dayLengthMinutes, night hours (9) in nightLengthMinutes.
    bool day = IsDayHour(hours_);
    // At the default lengths a real second moves the day by 15 / 1440 hours (37.5 game seconds)
    // and the night by 9 / 360 hours (90 game seconds).
    float partHours = day ? kNightStart - kDayStart : 24 - (kNightStart - kDayStart);
    float partSeconds = (day ? dayLengthMinutes : nightLengthMinutes) * 60.0f;
    // A part without length holds the clock still instead of dividing by zero.
    if (partSeconds <= 0) return;
    SetTimeOfDay(hours_ + Time::deltaTime() * partHours / partSeconds);
}

int WeatherClock::hour() const { return int(hours_) % 24; }
int WeatherClock::minute() const { return int((hours_ - std::floor(hours_)) * 60.0f) % 60; }

float WeatherClock::currentTemperature() const {
    // Warmest at 15:00, coolest at 03:00.
    float warmth = drivesEnvironment ? look_[6] : 0.0f;
    return temperature + warmth + temperatureSwing * std::cos((hours_ - 15.0f) / 24.0f * 6.2831853f);
}

}  // namespace platform
