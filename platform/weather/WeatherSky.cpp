// The dynamic mode of the weather system: the weather changing by itself, and the
// sun, moon, sky, ambient light, fog, rain and weather sounds that follow the hour
// and the weather.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/weather/WeatherClock.h"

namespace platform {

namespace {

// The look of each weather: clouds, overcast, light factor, fog, rain, storm, warmth (degrees).
struct Look {
    const char* name;
    float v[7];
    int weight;  // how often it comes up
};
// The order of the seven values is fixed: the other methods read them from look_ by index. The
// weights count relative to each other, with the current weather left out of the draw.
constexpr Look kLooks[] = {
    {"Sunny", {0.25f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, 4},
    {"Cloudy", {0.75f, 0.45f, 0.62f, 0.1f, 0.0f, 0.0f, -1.0f}, 3},
    {"Rain", {0.95f, 0.75f, 0.42f, 0.35f, 1.0f, 0.0f, -3.0f}, 2},
    {"Storm", {1.0f, 0.9f, 0.3f, 0.4f, 1.0f, 1.0f, -4.0f}, 1},
    {"Fog", {0.5f, 0.55f, 0.55f, 1.0f, 0.0f, 0.0f, -2.0f}, 1},
};
const Look* Find(const std::string& name) {
    for (const Look& l : kLooks)
        if (name == l.name) return &l;
    return nullptr;
}

// Eases from 0 at a to 1 at b, flat at both ends and clamped outside; a and b must differ.
// Smooth(0, 25, 10) has t = 0.4 and gives 0.16 * 2.2 = 0.352.
float Smooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }
glm::vec4 C(glm::vec3 c) { return {c, 1}; }

// The sun rises at 6:00, stands highest at 13:30 and sets at 21:00.
constexpr float kRise = 6, kSet = 21, kHighest = 62;

}  // namespace

// Two half sine waves that meet at zero at 6:00 and 21:00: the 15 day hours peak at 62 degrees,
// the 9 night hours dip to -35. At 1:30 the night is 4.5 hours old, half of 9, so the result is
// -35.
float WeatherClock::SunElevation(float h) {
    h = std::fmod(h, 24.0f);
    if (h < 0) h += 24;
    const float pi = 3.14159265f;
    if (h >= kRise && h <= kSet) return kHighest * std::sin(pi * (h - kRise) / (kSet - kRise));
    float night = h > kSet ? h - kSet : h + 24 - kSet;  // hours since sunset
    return -35.0f * std::sin(pi * night / (24 - (kSet - kRise)));
}

void WeatherClock::SetDrivesEnvironment(bool on) {
    drivesEnvironment = on;
    if (!on) return;
    if (const std::string& forced = RunConfig().forcedWeather; !forced.empty()) weather = forced;
    // Falling back to a known name here keeps the Find below from returning null.
    if (!Find(weather)) {
        Log::Warning("weather: unknown weather \"" + weather + "\"; starting with Sunny");
        weather = "Sunny";
    }
    // The first look fills all three arrays, so there is nothing to blend from. A look that
    // SetWeather has already put in place is kept.
    if (!lookReady_) {
        const Look* l = Find(weather);
        std::copy(std::begin(l->v), std::end(l->v), to_);
        std::copy(std::begin(l->v), std::end(l->v), from_);
        std::copy(std::begin(l->v), std::end(l->v), look_);
        blend_ = 1;
        lookReady_ = true;
    }
    // The loops start silent; ApplyEnvironment at the end of this method gives them their levels.
    for (AudioSource* s : {rainSound.Get(), stormSound.Get(), ambienceSound.Get(), nightSound.Get()})
        if (s && s->clip && !s->isPlaying()) {
            s->loop = true;
            s->volume = 0;
            s->Play();
        }
    if (hours_ < 0) SetTimeOfDay(startingHour);
    ApplyEnvironment();
}

void WeatherClock::SetWeather(const std::string& name, float seconds) {
    const Look* l = Find(name);
    if (!l) {
        Log::Warning("weather: no weather called \"" + name + "\"; keeping " + weather);
        return;
    }
    // Starts from the look as blended right now, not from the last weather's full look, so a
    // change in the middle of a blend does not jump.
    std::copy(std::begin(look_), std::end(look_), from_);
    std::copy(std::begin(l->v), std::end(l->v), to_);
    weather = l->name;
    blendSeconds_ = seconds < 0 ? blendSeconds : seconds;
    blend_ = blendSeconds_ > 0 ? 0.0f : 1.0f;
    // StepWeather writes look_ only while blend_ is below 1, so an instant change has to copy the
    // target itself.
    if (blend_ >= 1) std::copy(std::begin(to_), std::end(to_), look_);
    lookReady_ = true;
    Log::Debug("weather: " + weather);
}

// Seeds on the first draw and not again; without a current engine the seed 1 stands in.
RandomSource& WeatherClock::Rng() {
    if (!seeded_) {
        Engine* e = Engine::CurrentOrNull();
        random_.Seed((e ? e->config().seed : 1u) * 2654435761u + 97u);
        seeded_ = true;
    }
    return random_;
}

void WeatherClock::StepWeather(float dt) {
    if (blend_ < 1) {
        blend_ = std::min(1.0f, blend_ + dt / std::max(blendSeconds_, 0.001f));
        // blend_ runs linearly and only the weight is eased: a quarter of the way through, t is
        // about 0.16.
        float t = Smooth(0, 1, blend_);
        for (int i = 0; i < 7; ++i) look_[i] = from_[i] + (to_[i] - from_[i]) * t;
    }
    if (changesWeather) {
        // Negative only before the first draw; after that the wait is drawn again at each change.
        // The limits are minutes, the countdown seconds.
        if (untilChange_ < 0) untilChange_ = Rng().Range(minWeatherMinutes, maxWeatherMinutes) * 60;
        untilChange_ -= dt;
        if (untilChange_ <= 0) {
            // Weighted draw among the other weathers. From Sunny the total is 3 + 2 + 1 + 1 = 7; a
            // pick of 4 passes Cloudy, leaving 1, which is below Rain's 2, so Rain comes next.
            int total = 0;
            for (const Look& l : kLooks)
                if (weather != l.name) total += l.weight;
            int pick = Rng().Range(0, total);
            for (const Look& l : kLooks) {
                if (weather == l.name) continue;
                if (pick < l.weight) {
                    SetWeather(l.name);
                    // Without leaving the loop the pick would drop below zero and the later looks
                    // would match too.
                    break;
                }
                pick -= l.weight;
            }
            untilChange_ = Rng().Range(minWeatherMinutes, maxWeatherMinutes) * 60;
        }
    }
    // Lightning now and then in a storm.
    flash_ = std::max(0.0f, flash_ - dt * 5);
    // A storm blending in must be past halfway before it flashes. The countdown pauses outside
    // storms and goes on from where it stopped.
    if (look_[5] > 0.5f) {
        untilFlash_ -= dt;
        if (untilFlash_ <= 0) {
            // Fades at 5 per second, so a flash is gone after 0.2 seconds.
            flash_ = 1;
            untilFlash_ = Rng().Range(4.0f, 12.0f);
        }
    }
}

// Turns the blended look and the hour into settings for the light, sky, ambient, fog, rain and
// sounds. Nearly everything follows from the sun's elevation through a few eased weights, so the
// parts change together at dawn and dusk.
void WeatherClock::ApplyEnvironment() {
    const float clouds = look_[0], overcast = look_[1], lightF = look_[2], fog = look_[3], rainA = look_[4],
                storm = look_[5];
    float h = hours_ < 0 ? startingHour : hours_;
    float el = SunElevation(h);
    float az = 90 + 180 * (h - kRise) / (kSet - kRise);  // east at sunrise, west at sunset
    // Daylight is 0 up to 6 degrees below the horizon and 1 from 10 above, about 0.32 at the
    // horizon itself.
    float day = Smooth(-6, 10, el);
    float low = 1 - Smooth(0, 25, el);
    // Scaled by the storm, so flashes weaken as the storm blends out.
    float lightning = flash_ * storm;

    const glm::vec3 noonSun(1, 0.96f, 0.88f), lowSun(1, 0.55f, 0.28f), moon(0.55f, 0.62f, 0.85f);
    glm::vec3 sunColor = Mix(noonSun, lowSun, low);
    if (Light* l = sun.Get()) {
        float lightEl, lightAz, intensity;
        glm::vec3 color;
        // One light serves as both sun and moon, switching at the horizon.
        if (el > 0) {
            lightEl = el, lightAz = az;
            intensity = 1.05f * Smooth(-2, 8, el) * lightF;
            color = sunColor;
        } else {
            // By night the moon, high in the south-east, gives a faint blue light.
            lightEl = 40, lightAz = az + 180;
            intensity = 0.2f * (1 - overcast * 0.7f);
            color = moon;
        }
        l->color = C(Mix(color, glm::vec3(0.9f, 0.92f, 1.0f), std::min(lightning, 1.0f)));
        l->intensity = intensity + lightning * 1.2f;
        // Low suns, overcast skies and the night throw no long hard shadows.
        l->shadowStrength = 0.7f * Smooth(4, 20, el) * (1 - overcast * 0.8f);
        // Up to 4 degrees of elevation the strength is 0, so the shadows are off from dusk to
        // dawn.
        l->shadows = l->shadowStrength > 0.02f;
        // The light points away from its place in the sky: a rising sun at 90 degrees gives a yaw
        // of 270.
        l->transform().SetEulerAngles({lightEl, lightAz + 180, 0});
    }

    const glm::vec3 nightZ(0.01f, 0.015f, 0.05f), nightH(0.03f, 0.05f, 0.11f);
    const glm::vec3 twiZ(0.16f, 0.22f, 0.45f), twiH(0.98f, 0.55f, 0.32f);
    const glm::vec3 dayZ(0.18f, 0.42f, 0.85f), dayH(0.72f, 0.84f, 0.95f);
    // Night turns to twilight with t1, then twilight to day with t2. At 2 degrees t1 is 1 and t2
    // only about 0.03, so the twilight colours are almost pure there.
    float t1 = Smooth(-10, 2, el), t2 = Smooth(0, 18, el);
    glm::vec3 zen = Mix(Mix(nightZ, twiZ, t1), dayZ, t2);
    glm::vec3 hor = Mix(Mix(nightH, twiH, t1), dayH, t2);
    // Dims to 8 percent at night, which keeps an overcast night sky dark.
    glm::vec3 grey = glm::vec3(0.55f, 0.57f, 0.6f) * (0.08f + 0.92f * day);
    zen = Mix(zen, grey * 0.85f, overcast);
    hor = Mix(hor, grey, overcast);
    // Edits a copy of the current sky, so the settings not assigned below keep their values.
    SkyMaterial sky = RenderSettings::Get().skybox;
    sky.name = "Dynamic";
    sky.zenithColor = C(zen + glm::vec3(lightning * 0.3f));
    sky.horizonColor = C(hor + glm::vec3(lightning * 0.3f));
    sky.groundColor = C(Mix(glm::vec3(0.02f, 0.02f, 0.03f), glm::vec3(0.45f, 0.43f, 0.4f), day));
    sky.sunColor = C(el > 0 ? sunColor * (1 - overcast * 0.85f) : moon * (0.9f * (1 - overcast)));
    sky.sunSize = el > 0 ? 0.04f : 0.028f;
    sky.horizonSharpness = 2.5f;
    sky.clouds = clouds;
    glm::vec3 cloud = Mix(glm::vec3(1), glm::vec3(0.45f, 0.47f, 0.5f), overcast);
    cloud = Mix(cloud, glm::vec3(1, 0.72f, 0.55f), low * t1 * (1 - overcast));  // lit from below at dusk
    sky.cloudColor = C(cloud * (0.1f + 0.9f * day));
    sky.stars = 1 - Smooth(-12, -2, el);
    RenderSettings::SetSkybox(sky);

    glm::vec3 aSky = Mix(glm::vec3(0.06f, 0.07f, 0.12f), glm::vec3(0.62f, 0.68f, 0.8f), day);
    glm::vec3 aEq = Mix(glm::vec3(0.05f, 0.05f, 0.07f), glm::vec3(0.55f, 0.55f, 0.55f), day);
    glm::vec3 aGr = Mix(glm::vec3(0.03f, 0.03f, 0.04f), glm::vec3(0.35f, 0.32f, 0.3f), day);
    // Needs a low sun and some daylight at once, so the warm tint shows around sunrise and sunset
    // and is gone above 25 degrees.
    aEq = Mix(aEq, glm::vec3(0.62f, 0.45f, 0.38f), low * day * (1 - overcast) * 0.6f);
    // Overcast light comes evenly from everywhere, a little dimmer.
    float flat = overcast * 0.5f;
    glm::vec3 even = (aSky + aEq) * 0.5f * 0.85f;
    aSky = Mix(aSky, even, flat) + glm::vec3(lightning * 0.5f);
    aEq = Mix(aEq, even, flat) + glm::vec3(lightning * 0.4f);
    RenderSettings::SetAmbient(C(aSky), C(aEq), C(aGr));

    // Based on the horizon colour, so in clear weather distant things fade into the sky behind
    // them.
    glm::vec3 fogColor = Mix(hor, grey * 0.95f, std::max(fog, overcast));
    // Start and end close in with the fog value: 40 to 160 at 0, 4 to 55 at 1, and about 27 to 123
    // for Rain's 0.35.
    RenderSettings::SetFog(true, FogMode::Linear, C(fogColor), 0.01f, 40 + (4 - 40) * fog, 160 + (55 - 160) * fog);

    if (ParticleSystem* r = rain.Get()) r->emission.rateOverTime = rainRate * rainA;
    if (AudioSource* s = rainSound.Get()) s->volume = rainA;
    if (AudioSource* s = stormSound.Get()) s->volume = storm;
    // Day and night sounds cross over with the daylight, and full rain silences both.
    if (AudioSource* s = ambienceSound.Get()) s->volume = 0.6f * day * (1 - rainA);
    if (AudioSource* s = nightSound.Get()) s->volume = 0.6f * (1 - day) * (1 - rainA);
    // Uses the weather's name, not the blended look, so the icon changes as soon as a blend
    // begins.
    weatherIcon = IconFor(weather, h);
}

std::string WeatherClock::IconFor(const std::string& weather, float hours) {
    // From sunset to sunrise a clear or cloudy sky shows the moon, not the sun.
    if (SunElevation(hours) >= 0) return weather;
    // Only these two have a night icon; Rain, Storm and Fog keep their own name at any hour.
    if (weather == "Sunny") return "Night";
    if (weather == "Cloudy") return "CloudyNight";
    return weather;
}

}  // namespace platform
