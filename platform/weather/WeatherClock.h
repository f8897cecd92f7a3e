#pragma once
// The platform's weather system: the time of day (hour and minute advancing with game
// time, separate day and night lengths), the temperature, and the weather, which
// changes now and then by itself (Sunny, Cloudy, Rain, Storm, Fog).
//
// When it drives the environment (the dynamic mode) it also sets, every frame, the sun
// (direction, colour, intensity, shadows; the moon by night), the procedural sky (stars
// at night, clouds), the ambient gradient and the fog, fades its rain in and out and
// sets the levels of its weather sounds. Otherwise (the game's presets rule the look)
// it only keeps the time and the temperature.

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace platform {

struct EngineConfig;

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

    // The dynamic mode.
    bool drivesEnvironment = false;
    Ref<Light> sun;
    Ref<ParticleSystem> rain;          // emitter whose rate follows the rain
    float rainRate = 4000;             // particles per second in a downpour
    Ref<AudioSource> rainSound;        // looping; level follows the rain
    Ref<AudioSource> stormSound;       // looping; level follows the storm
    Ref<AudioSource> ambienceSound;    // birds and street by day
    Ref<AudioSource> nightSound;       // crickets by a dry night
    std::string weather = "Sunny";     // the weather now (or on its way in)
    bool changesWeather = true;        // picks the next weather by itself
    float minWeatherMinutes = 2.5f;    // real minutes a weather lasts, at least
    float maxWeatherMinutes = 5;       // and at most
    float blendSeconds = 12;           // from one weather's look to the next

    void Fields(FieldVisitor& v) override {
        v("startingHour", startingHour);
        v("dayLengthMinutes", dayLengthMinutes);
        v("nightLengthMinutes", nightLengthMinutes);
        v("temperature", temperature);
        v("temperatureSwing", temperatureSwing);
        v("weatherIcon", weatherIcon);
        v("running", running);
        v("drivesEnvironment", drivesEnvironment);
        v("sun", sun);
        v("rain", rain);
        v("rainRate", rainRate);
        v("rainSound", rainSound);
        v("stormSound", stormSound);
        v("ambienceSound", ambienceSound);
        v("nightSound", nightSound);
        v("weather", weather);
        v("changesWeather", changesWeather);
        v("minWeatherMinutes", minWeatherMinutes);
        v("maxWeatherMinutes", maxWeatherMinutes);
        v("blendSeconds", blendSeconds);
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

    // The dynamic mode on or off; on, the look is set at once (not a frame late).
    void SetDrivesEnvironment(bool on);
    // Moves to a weather ("Sunny", "Cloudy", "Rain", "Storm", "Fog") over `seconds`
    // (negative: the authored blend). An unknown name is logged and ignored.
    void SetWeather(const std::string& name, float seconds = -1);
    // The sun's height above the horizon in degrees at an hour (negative below it).
    static float SunElevation(float hours);
    // The icon of a weather at an hour: by night the moon stands in for the sun.
    static std::string IconFor(const std::string& weather, float hours);
    // How far the weather has come from the last one to the current, 0..1.
    float weatherBlend() const { return blend_; }
    // Rain now, 0..1 (as the look is blended).
    float rainAmount() const { return look_[4]; }

private:
    static const EngineConfig& RunConfig();
    void ApplyEnvironment();
    void StepWeather(float dt);
    float hours_ = -1;
    // The look of the weather before and after the change, blended by blend_:
    // clouds, overcast, light factor, fog, rain, storm, warmth.
    float from_[7]{}, to_[7]{}, look_[7]{};
    float blend_ = 1, blendSeconds_ = 1;
    float untilChange_ = -1;
    float flash_ = 0, untilFlash_ = 3;
    bool lookReady_ = false;
    // Its own draws, seeded from the run's seed, so the weather never shifts what the
    // game's random source gives the customers.
    RandomSource random_{0};
    bool seeded_ = false;
    RandomSource& Rng();
};

}  // namespace platform
