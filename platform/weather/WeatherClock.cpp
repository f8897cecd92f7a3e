/*
 * Advances an hour value that wraps at 24, at separate speeds for day and night, and derives the
 * clock reading and the temperature from it. A negative hour means not set yet, so Awake fills it
 * in only if nothing set the time earlier. When the dynamic mode is on, each update steps the
 * weather and applies it before the clock moves, even if the clock is stopped.
 */
#include "platform/weather/WeatherClock.h"

#include <cmath>

#include "platform/core/Time.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::WeatherClock, "WeatherClock")

namespace {
constexpr float kDayStart = 7, kNightStart = 22;
bool IsDayHour(float h) { return h >= kDayStart && h < kNightStart; }
}  // namespace

void WeatherClock::Awake() {
    if (!instance) instance = this;
    if (forcedStartHour >= 0) startingHour = forcedStartHour;
    if (!forcedWeather.empty() && weather != forcedWeather) {
        weather = forcedWeather;
        // Before the look is ready the name alone is enough, as SetDrivesEnvironment loads the
        // look from it.
        if (lookReady_) SetWeather(forcedWeather, 0);
    }
    if (hours_ < 0) SetTimeOfDay(startingHour);
}

void WeatherClock::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void WeatherClock::SetTimeOfDay(float h) {
    h = std::fmod(h, 24.0f);
    if (h < 0) h += 24.0f;
    hours_ = h;
}

void WeatherClock::Configure(float startHour, float dayMinutes, float nightMinutes) {
    startingHour = forcedStartHour >= 0 ? forcedStartHour : startHour;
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
    float partHours = day ? kNightStart - kDayStart : 24 - (kNightStart - kDayStart);
    float partSeconds = (day ? dayLengthMinutes : nightLengthMinutes) * 60.0f;
    if (partSeconds <= 0) return;
    // With the default 24 minutes, 15 hours pass in 1440 seconds, or 37.5 game seconds per real
    // second.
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
