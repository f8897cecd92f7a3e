#pragma once
// The time of day the store lives by: hour and minute advancing with game time
// (separate day and night lengths), the temperature and the current weather icon.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

class WeatherClock : public Behaviour<WeatherClock> {
public:
    static inline WeatherClock* instance = nullptr;

    float startingHour = 9;            // hour at start-up, 0..24
    float dayLengthMinutes = 24;       // real minutes for the day part (7:00 to 22:00)
    float nightLengthMinutes = 6;      // real minutes for the night part
    float temperature = 21;            // degrees Celsius shown by the HUD
    float temperatureSwing = 4;        // warmer at 15:00, cooler at 3:00
    std::string weatherIcon = "Sunny";  // name of the icon of the current weather
    bool running = true;

    void Fields(FieldVisitor& v) override {
        v("startingHour", startingHour);
        v("dayLengthMinutes", dayLengthMinutes);
        v("nightLengthMinutes", nightLengthMinutes);
        v("temperature", temperature);
        v("temperatureSwing", temperatureSwing);
        v("weatherIcon", weatherIcon);
        v("running", running);
    }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    int hour() const;    // 0..23
    int minute() const;  // 0..59
    float timeOfDayHours() const { return hours_; }
    void SetTimeOfDay(float hours);
    float currentTemperature() const;
    // Start hour and lengths, as the weather presets hand them over.
    void Configure(float startHour, float dayMinutes, float nightMinutes);

private:
    float hours_ = -1;
};

}  // namespace platform
