/*
 * Switches the night objects and glow colours when the sun crosses a threshold: Start saves the
 * day colours, Update asks LitAt, and Apply writes only when the answer changes.
 */
#include "game/weather/NightLights.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

MINIMART_COMPONENT(NightLights)

using namespace platform;

void NightLights::Start() {
    dayEmission_.clear();
    // One entry per glow, even without a renderer, so both lists share an index in Apply.
    for (auto& g : glow) dayEmission_.push_back(g.renderer ? g.renderer->material.emission : Vec4(0));
    if (!weatherSystem && !WeatherClock::instance)
        Log::Warning("NightLights on " + gameObject().Path() + ": no weather clock; the lights stay off");
}

bool NightLights::LitAt(float hours) const {
    return WeatherClock::SunElevation(hours) < sunElevationOn;
}

void NightLights::Update() {
    WeatherClock* clock = weatherSystem ? weatherSystem.Get() : WeatherClock::instance;
    bool on = clock && LitAt(clock->timeOfDayHours());
    // Only on a change: the objects and materials stay as they are between dusk and dawn.
    if (applied_ && on == lit_) return;
    Apply(on);
}

void NightLights::Apply(bool on) {
    lit_ = on;
    // Until this is set, Update applies even an answer equal to the initial lit_.
    applied_ = true;
    for (auto& o : switchOn)
        if (o && o->activeSelf() != on) o->SetActive(on);
    for (size_t i = 0; i < glow.size(); ++i)
        if (MeshRenderer* r = glow[i].renderer.Get())
            r->material.emission = on ? glow[i].emission : (i < dayEmission_.size() ? dayEmission_[i] : Vec4(0));
}
