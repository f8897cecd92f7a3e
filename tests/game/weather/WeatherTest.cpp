/*
 * Tests the two sources of the game's weather, a table of presets and the platform's clock, on an
 * engine stepped by hand in 0.02 s frames. A fixture makes a sun light and a rain template; preset
 * tests build a system from them through MakeSystem, while clock tests add a WeatherClock and hand
 * it the same sun. Both sources write to that light and to the shared RenderSettings, where the
 * tests read the result. Time passes only in Step, so fades and values that change with the next
 * frame need a Run or Step before they are checked. The last test covers the choice between the
 * two sources.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/weather/ZarvelWeatherInitilizer.h"
#include "game/weather/ZarvelWeatherSystem.h"
#include "platform/app/Modules.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/weather/WeatherClock.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

class WeatherTest : public ::testing::Test {
protected:
    // Declared before the engine because the engine's config takes its path; members are destroyed
    // in reverse, so the engine is gone before the folder is.
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine = std::make_unique<StandardEngine>(EngineConfig{.seed = 3, .dataDir = dir.str()});
    Light* sun = nullptr;
    SceneObject* rainTemplate = nullptr;

    void SetUp() override {
        SceneObject* s = engine->CreateObject("Sun");
        sun = s->AddComponent<Light>();
        rainTemplate = engine->CreateObject("RainTemplate");
        auto* ps = rainTemplate->AddComponent<ParticleSystem>();
        ps->emission.rateOverTime = 0;
        // The burst is there to be removed: without it, the later check that the built effect has
        // a burstCount of 0 would prove nothing.
        ps->emission.bursts.push_back({});
    }
    // Adding 0.5 rounds to the nearest frame count. 0.12 s gives 6 frames even if the float
    // quotient falls just under 6, where plain truncation would give 5.
    void Run(float seconds) {
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) engine->Step(0.02f);
    }
    // Eight presets, entry i for weather i: intensity 0.1 x (i + 1), sky named after
    // the weather; Rain has one rain effect fading up to 500 a second.
    ZarvelWeatherSystem* MakeSystem(CustomWeatherType start = CustomWeatherType::Day) {
        SceneObject* o = engine->CreateObject("Weather");
        // Kept inactive while the table is filled, so that the system starts with its presets in
        // place. Tests read the effects and sounds straight after MakeSystem, without a frame
        // between.
        o->SetActive(false);
        auto* z = o->AddComponent<ZarvelWeatherSystem>();
        z->customDirectionalLight = sun;
        z->activeWeatherType = start;
        for (int i = 0; i < kCustomWeatherTypeCount; ++i) {
            Weathers& w = z->weathers[size_t(i)];
            w.type = CustomWeatherType(i);
            // Values that differ by index show which preset was applied: Day is entry 1 and gives
            // 0.2, Rain is entry 4 and gives 0.5, with an ambient red of 0.4.
            w.lightingPreset.lightIntensity = 0.1f * float(i + 1);
            w.lightingPreset.skybox.name = CustomWeatherTypeName(w.type);
            w.lightingPreset.skyColor = glm::vec4(0.1f * float(i), 0, 0, 1);
            w.lightingPreset.weatherSound =
                AudioClip::Create(std::string("Loop") + CustomWeatherTypeName(w.type), std::vector<int16_t>(1000), 1, 1000);
        }
        // Rain alone has an effect, while each weather has a sound; hence the one effect and eight
        // sounds counted when the system is activated again.
        z->weathers[size_t(CustomWeatherType::Rain)].lightingPreset.wetherParticles = {{rainTemplate, 500}};
        o->SetActive(true);
        return z;
    }
    // at() throws if the rain effect was not built, so the test fails there instead of reading
    // past the end.
    ParticleSystem* RainEffect(ZarvelWeatherSystem* z) {
        return z->loadedParticles[size_t(CustomWeatherType::Rain)].w_particles.at(0).Get();
    }
    AudioSource* SoundOf(ZarvelWeatherSystem* z, CustomWeatherType t) { return z->loadedAudioSources[size_t(t)].Get(); }
};

// Day -> Rain: sky, light and ambient change at once; the rain fades in over 10 s;
// the rain's loop plays through "Master/Weather" and the day's stops.
TEST_F(WeatherTest, ChangeWeatherAppliesThePresetAtOnceAndFadesTheRainIn) {
    ZarvelWeatherSystem* z = MakeSystem();
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    EXPECT_EQ(RenderSettings::Get().skybox.name, "Day");
    ParticleSystem* rain = RainEffect(z);
    ASSERT_NE(rain, nullptr);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, 0.0f);
    EXPECT_EQ(rain->emission.burstCount(), 0u);
    // The template was not turned, so the system sets this angle itself; 270 degrees is the same
    // tilt as -90.
    EXPECT_FLOAT_EQ(rain->transform().localEulerAngles().x, 270.0f);
    ASSERT_NE(SoundOf(z, CustomWeatherType::Day), nullptr);
    EXPECT_TRUE(SoundOf(z, CustomWeatherType::Day)->isPlaying());
    EXPECT_EQ(SoundOf(z, CustomWeatherType::Day)->gameObject().name, "Day_WeatherSound");

    z->ChangeWeather(CustomWeatherType::Rain);
    EXPECT_EQ(z->activeWeatherType, CustomWeatherType::Rain);
    EXPECT_FLOAT_EQ(sun->intensity, 0.5f);
    EXPECT_EQ(RenderSettings::Get().skybox.name, "Rain");
    EXPECT_FLOAT_EQ(RenderSettings::Get().ambientSkyColor.r, 0.4f);
    Run(5);
    // Half of the 10 s fade gives half of 500. The rate climbs by 1 a frame, so the tolerance of 5
    // allows about five frames either way.
    EXPECT_NEAR(rain->emission.rateOverTime, 250.0f, 5.0f);
    // Brings the total to 10.1 s, just past the end of the fade, so the rate can be compared
    // exactly.
    Run(5.1f);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, 500.0f);
    AudioSource* loop = SoundOf(z, CustomWeatherType::Rain);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->loop);
    EXPECT_EQ(loop->outputAudioMixerGroup.mixerName(), "WeatherMixer");
    EXPECT_EQ(loop->outputAudioMixerGroup.path(), "Master/Weather");
    EXPECT_FALSE(SoundOf(z, CustomWeatherType::Day)->isPlaying());
}

// A newer fade on an effect replaces the running one: away from the rain it drops to
// nothing in 0.1 s and stays there; back to the same rain it drops, then climbs again.
TEST_F(WeatherTest, ANewFadeReplacesTheRunningOne) {
    ZarvelWeatherSystem* z = MakeSystem(CustomWeatherType::Rain);
    ParticleSystem* rain = RainEffect(z);
    // Activating in Rain starts the fade too: 4 s at 50 a second is about 200, well over the 150
    // asked for below.
    Run(4);
    float mid = rain->emission.rateOverTime;
    EXPECT_GT(mid, 150.0f);
    // Choosing the weather that is already active is not ignored; it restarts the fade from
    // nothing.
    z->ChangeWeather(CustomWeatherType::Rain);
    Run(0.12f);
    EXPECT_LT(rain->emission.rateOverTime, 1.0f);
    Run(5);
    EXPECT_GT(rain->emission.rateOverTime, 200.0f);
    z->ChangeWeather(CustomWeatherType::Cloudy);
    Run(0.12f);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, 0.0f);
    // If the older climb were still running, it would add about 150 in these 3 s, so a rate of
    // zero shows that it was really replaced.
    Run(3);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, 0.0f);
    EXPECT_EQ(RenderSettings::Get().skybox.name, "Cloudy");
}

// Weathers outside the table, or without their preset, are refused; activating the
// system again reuses the effects and sound sources it built.
TEST_F(WeatherTest, UnknownWeathersAreIgnoredAndActivatingAgainBuildsNothingNew) {
    ZarvelWeatherSystem* z = MakeSystem();
    z->weathers[size_t(CustomWeatherType::Cloudy)].type = CustomWeatherType::Day;  // a slot without its preset
    // 99 lies past the eight entries and -1 before them; Cloudy has a slot, but the type in it no
    // longer matches its index.
    for (int bad : {99, -1, int(CustomWeatherType::Cloudy)}) {
        // A new capture for each value, so that one warning cannot satisfy the check for the next.
        LogCapture log;
        z->ChangeWeather(CustomWeatherType(bad));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "ignored")) << bad;
        EXPECT_EQ(z->activeWeatherType, CustomWeatherType::Day);
        EXPECT_EQ(RenderSettings::Get().skybox.name, "Day");
    }
    size_t effects = z->m_EffectsTransform->children().size(), sounds = z->m_SoundTransform->children().size();
    EXPECT_EQ(effects, 1u);
    EXPECT_EQ(sounds, 8u);
    z->gameObject().SetActive(false);
    z->gameObject().SetActive(true);
    Run(0.1f);
    // The two children are the parents of the effects and of the sounds; they must be reused as
    // well as what hangs under them.
    EXPECT_EQ(z->gameObject().transform().children().size(), 2u);
    EXPECT_EQ(z->m_EffectsTransform->children().size(), effects);
    EXPECT_EQ(z->m_SoundTransform->children().size(), sounds);
    EXPECT_TRUE(SoundOf(z, CustomWeatherType::Day)->isPlaying());
}

// The elevation is checked first as a plain function of the hour, then through a clock that drives
// the light, the stars and the icon.
TEST_F(WeatherTest, PlatformSunFollowsTheHour) {
    struct Case {
        float hour;
        bool up;
    };
    for (Case c : {Case{23, false}, Case{3, false}, Case{8, true}, Case{13.5f, true}, Case{20.5f, true}}) {
        EXPECT_EQ(WeatherClock::SunElevation(c.hour) > 0, c.up) << c.hour;
    }
    SceneObject* o = engine->CreateObject("Clock");
    auto* clock = o->AddComponent<WeatherClock>();
    clock->sun = sun;
    // With weather changes off, only the hour can alter the values read below.
    clock->changesWeather = false;
    clock->Configure(23, 24, 6);
    clock->SetDrivesEnvironment(true);
    engine->Step(0.02f);
    EXPECT_LT(WeatherClock::SunElevation(clock->timeOfDayHours()), 0.0f);
    EXPECT_GT(RenderSettings::Get().skybox.stars, 0.9f);
    EXPECT_LT(sun->intensity, 0.3f);        // the moon
    EXPECT_LT(sun->shadowStrength, 0.05f);  // no long shadows at night
    EXPECT_EQ(clock->weatherIcon, "Night");
    clock->SetTimeOfDay(13);
    engine->Step(0.02f);
    // For a direction of length 1, a y of -0.7 is a slope of about 44 degrees, so the light must
    // fall more steeply than that.
    EXPECT_LT(sun->direction().y, -0.7f);  // high sun shines down
    EXPECT_FLOAT_EQ(RenderSettings::Get().skybox.stars, 0.0f);
    EXPECT_GT(sun->intensity, 0.9f);
    EXPECT_EQ(clock->weatherIcon, "Sunny");
}

TEST_F(WeatherTest, PlatformWeatherChangesBringRainAndItsSound) {
    SceneObject* o = engine->CreateObject("Clock");
    SceneObject* r = engine->CreateObject("Rain", &o->transform());
    auto* rain = r->AddComponent<ParticleSystem>();
    SceneObject* s = engine->CreateObject("RainSound", &o->transform());
    auto* sound = s->AddComponent<AudioSource>();
    sound->clip = AudioClip::Create("RainLoop", std::vector<int16_t>(1000), 1, 1000);
    auto* clock = o->AddComponent<WeatherClock>();
    clock->sun = sun;
    clock->rain = rain;
    clock->rainSound = sound;
    clock->changesWeather = false;
    clock->Configure(12, 24, 6);
    clock->SetDrivesEnvironment(true);
    engine->Step(0.02f);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, 0.0f);
    EXPECT_TRUE(sound->isPlaying());
    // In dry weather the loop is already playing at volume 0; rain is made audible by raising the
    // volume, not by starting the sound.
    EXPECT_FLOAT_EQ(sound->volume, 0.0f);
    float dryLight = sun->intensity;
    // The second argument is the length of the change in seconds; the run of 10.1 s below ends
    // just after it.
    clock->SetWeather("Rain", 10);
    EXPECT_EQ(clock->weatherIcon, "Sunny");  // the icon changes with the next frame
    Run(10.1f);
    EXPECT_FLOAT_EQ(rain->emission.rateOverTime, clock->rainRate);
    EXPECT_FLOAT_EQ(sound->volume, 1.0f);
    EXPECT_LT(sun->intensity, dryLight * 0.6f);
    EXPECT_EQ(clock->weatherIcon, "Rain");
    LogCapture log;
    // An unknown name is refused with a warning that quotes it, and the current weather stays.
    clock->SetWeather("Hail");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Hail"));
    EXPECT_EQ(clock->weather, "Rain");
    // Left to itself, it moves on to another weather.
    clock->changesWeather = true;
    // 0.05 minutes is 3 s, and equal limits leave nothing to chance in the wait, so a run of 4 s
    // must contain a change.
    clock->minWeatherMinutes = clock->maxWeatherMinutes = 0.05f;
    Run(4);
    EXPECT_NE(clock->weather, "Rain");
}

// The initializer's mode decides who sets the look: the platform clock or the presets.
TEST_F(WeatherTest, TheAuthoredModeChoosesTheSourceOfTheLook) {
    for (WeatherType mode : {WeatherType::Dynamic, WeatherType::custom}) {
        SCOPED_TRACE(int(mode));
        SceneObject* o = engine->CreateObject("Weather");
        // The initializer does its work on activation, so its mode, hour and references have to be
        // set before that; the results are checked with no frame in between.
        o->SetActive(false);
        auto* init = o->AddComponent<ZarvelWeatherInitilizer>();
        auto* clock = o->AddComponent<WeatherClock>();
        auto* z = o->AddComponent<ZarvelWeatherSystem>();
        // No presets are needed, since the test looks only at which component is in charge.
        z->weathers.clear();
        init->weatherType = mode;
        init->staringDayHour = 18;
        init->weatherSystem = clock;
        init->customWeatherSystem = z;
        o->SetActive(true);
        bool dynamic = mode == WeatherType::Dynamic;
        EXPECT_EQ(clock->drivesEnvironment, dynamic);
        EXPECT_EQ(z->enabled(), !dynamic);
        // The authored hour of 18 reaches the clock in Dynamic mode only; in custom mode the clock
        // reads 9.
        EXPECT_EQ(clock->hour(), dynamic ? 18 : 9);
        engine->Destroy(o);
        engine->Step(0.02f);
    }
}

}  // namespace
