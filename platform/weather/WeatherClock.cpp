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
    startingHour = startHour;
    dayLengthMinutes = dayMinutes;
    nightLengthMinutes = nightMinutes;
    SetTimeOfDay(startHour);
}

void WeatherClock::Update() {
    if (!running) return;
    // Day hours (15 of them) pass in dayLengthMinutes, night hours (9) in nightLengthMinutes.
    bool day = IsDayHour(hours_);
    float partHours = day ? kNightStart - kDayStart : 24 - (kNightStart - kDayStart);
    float partSeconds = (day ? dayLengthMinutes : nightLengthMinutes) * 60.0f;
    if (partSeconds <= 0) return;
    SetTimeOfDay(hours_ + Time::deltaTime() * partHours / partSeconds);
}

int WeatherClock::hour() const { return int(hours_) % 24; }
int WeatherClock::minute() const { return int((hours_ - std::floor(hours_)) * 60.0f) % 60; }

float WeatherClock::currentTemperature() const {
    // Warmest at 15:00, coolest at 03:00.
    return temperature + temperatureSwing * std::cos((hours_ - 15.0f) / 24.0f * 6.2831853f);
}

}  // namespace platform
