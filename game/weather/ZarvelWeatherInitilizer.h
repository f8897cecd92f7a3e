#pragma once
// Chooses what gives the store its look: the platform's weather system (time of day,
// sky and weather changes by themselves) or the game's presets.

#include "game/weather/WeatherTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/weather/WeatherClock.h"

class ZarvelWeatherSystem;

class ZarvelWeatherInitilizer : public platform::Behaviour<ZarvelWeatherInitilizer> {
public:
    WeatherType weatherType = WeatherType::Dynamic;
    int staringDayHour = 7;
    int dayLenght = 24;    // minutes of the day part in the platform weather system
    int nightLenght = 6;   // minutes of the night part
    CustomWeatherType customWeatherType = CustomWeatherType::Day;
    platform::Ref<platform::WeatherClock> weatherSystem;
    // The preset switcher that the custom mode turns on (and the dynamic mode off).
    platform::Ref<ZarvelWeatherSystem> customWeatherSystem;

    void InitWeather();

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
};
