/*
 * Decides at wake-up which of two weather sources drives the scene and starts the chosen one.
 * Awake gives both sources opposite switches from the same flag, so they do not both drive the
 * look, and then calls InitWeather, which configures the platform clock in dynamic mode and does
 * nothing in custom mode.
 */
#include "game/weather/ZarvelWeatherInitilizer.h"

#include "game/weather/ZarvelWeatherSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/ui/MethodBinding.h"

MINIMART_COMPONENT(ZarvelWeatherInitilizer)
MINIMART_METHODS(ZarvelWeatherInitilizer) { m("InitWeather", &ZarvelWeatherInitilizer::InitWeather); }

void ZarvelWeatherInitilizer::Fields(platform::FieldVisitor& v) {
    v("weatherType", weatherType);
    v("staringDayHour", staringDayHour);
    v("dayLenght", dayLenght);
    v("nightLenght", nightLenght);
    v("customWeatherType", customWeatherType);
    v("weatherSystem", weatherSystem);
    v("customWeatherSystem", customWeatherSystem);
}

// Runs as the scene wakes, before the first frame draws, so the store never shows
// one mode's look and then the other's.
void ZarvelWeatherInitilizer::Awake() {
    bool dynamic = weatherType == WeatherType::Dynamic;
    if (platform::WeatherClock* w = weatherSystem.Get()) w->SetDrivesEnvironment(dynamic);
    if (ZarvelWeatherSystem* z = customWeatherSystem.Get()) z->SetEnabled(!dynamic);
    InitWeather();
}

void ZarvelWeatherInitilizer::InitWeather() {
    // In custom mode there is nothing to configure: Awake has already enabled the preset system.
    if (weatherType == WeatherType::custom) return;
    platform::WeatherClock* w = weatherSystem.Get();
    if (!w) {
        platform::Log::Warning("ZarvelWeatherInitilizer: no weather system to start");
        return;
    }
    // The argument order is starting hour, day length, night length; the defaults pass 7, 24 and
    // 6.
    w->Configure(float(staringDayHour), float(dayLenght), float(nightLenght));
}
