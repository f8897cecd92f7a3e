/*
 * Applies the preset weathers: sky, light, ambient, fog, particles and a looping sound. Enabling
 * the component builds the particle effects once, then ActiveWeather applies the current preset,
 * builds the sound sources once and plays the right one. ChangeWeather later stops the old sound,
 * fades the old effects out and brings the new preset in. The tables for presets, effects and
 * sources share one index, the number of the CustomWeatherType. Gradual rate changes go through
 * StartFade, which keeps one fade per effect so that two never pull on the same rate.
 */
#include "game/weather/ZarvelWeatherSystem.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/MethodBinding.h"
#include "platform/weather/WeatherClock.h"

using platform::Log;
using platform::ParticleSystem;
using platform::Ref;

MINIMART_COMPONENT(ZarvelWeatherSystem)
MINIMART_METHODS(ZarvelWeatherSystem) {
    m("ChangeWeather", &ZarvelWeatherSystem::ChangeWeather);
    m("ActiveWeather", &ZarvelWeatherSystem::ActiveWeather);
}

namespace {
// A negative number wraps to a huge size_t, so a plain "less than size" check on the result
// rejects it as well.
size_t Index(CustomWeatherType t) { return size_t(int(t)); }

// The HUD's icon for a preset weather.
const char* IconOf(CustomWeatherType t) {
    switch (t) {
        case CustomWeatherType::Night: return "Night";
        case CustomWeatherType::Thunder: return "Storm";
        case CustomWeatherType::Rain: return "Rain";
        case CustomWeatherType::DusStorm: return "Fog";
        case CustomWeatherType::Cloudy: return "Cloudy";
        // SunRise, Day and SunSet share this icon, and a number outside the enum falls back to it
        // too.
        default: return "Sunny";
    }
}
}  // namespace

// All three tables start with one slot per weather, 8 in all, so that a weather number can index
// them before anything is built.
ZarvelWeatherSystem::ZarvelWeatherSystem()
    : weathers(kCustomWeatherTypeCount), loadedParticles(kCustomWeatherTypeCount),
      loadedAudioSources(kCustomWeatherTypeCount) {}

void ZarvelWeatherSystem::Fields(platform::FieldVisitor& v) {
    v("customDirectionalLight", customDirectionalLight);
    v("weathers", weathers);
    v("activeWeatherType", activeWeatherType);
    // Loaded data can change the length of this table or leave entries in it, which is why
    // LoadWeatherParticles resizes it and clears each list before building.
    v("loadedParticles", loadedParticles);
}

// Runs on each activation, not just the first; LoadWeatherParticles tells the two cases apart.
void ZarvelWeatherSystem::OnEnable() { LoadWeatherParticles(); }

bool ZarvelWeatherSystem::Known(CustomWeatherType t, const char* op) const {
    int i = int(t);
    if (i < 0 || size_t(i) >= weathers.size()) {
        Log::Warning(std::string("ZarvelWeatherSystem.") + op + ": weather " + std::to_string(i) +
                     " is not one of the " + std::to_string(weathers.size()) + " authored weathers; ignored");
        return false;
    }
    if (weathers[size_t(i)].type != t) {
        Log::Warning(std::string("ZarvelWeatherSystem.") + op + ": no preset for " + CustomWeatherTypeName(t) +
                     " (entry " + std::to_string(i) + " holds " + CustomWeatherTypeName(weathers[size_t(i)].type) +
                     "); ignored");
        return false;
    }
    return true;
}

void ZarvelWeatherSystem::LoadWeatherParticles() {
    // Every table is read by weather number, so the side tables cover every weather.
    if (loadedParticles.size() < weathers.size()) loadedParticles.resize(weathers.size());
    if (loadedAudioSources.size() < weathers.size()) loadedAudioSources.resize(weathers.size());
    // The container doubles as the "already built" mark. Running fades are stopped before the
    // rates are zeroed, since a live fade would write its own value back on the next frame.
    if (m_EffectsTransform) {
        // Active again: the effects built the first time are reused, started from nothing.
        for (auto& f : fades_)
            if (f.routine) StopCoroutine(f.routine);
        // The stopped handles are dropped, so StartFade begins with fresh entries for the effects
        // it brings in next.
        fades_.clear();
        for (auto& lp : loadedParticles)
            for (auto& ps : lp.w_particles)
                if (ps) ps->emission.rateOverTime = 0;
    } else {
        platform::SceneObject* box = platform::Engine::Current().CreateObject(kEffectsContainer, &transform());
        box->transform().SetLocalPosition({0, 0, 0});
        m_EffectsTransform = &box->transform();
        for (size_t i = 0; i < weathers.size(); ++i) {
            // Leftover entries would shift the new ones and break the pairing of effect k with the
            // preset's k-th rate.
            loadedParticles[i].w_particles.clear();
            for (const weatherParticles& wp : weathers[i].lightingPreset.wetherParticles) {
                ParticleSystem* ps = nullptr;
                if (wp.particleSystem) {
                    platform::SceneObject* o = platform::Instantiate(*wp.particleSystem, m_EffectsTransform.Get());
                    o->transform().SetLocalPosition({0, 0, 0});
                    o->transform().SetLocalEulerAngles({-90, 0, 0});
                    ps = o->GetComponentInChildren<ParticleSystem>(true);
                }
                if (!ps) {
                    Log::Warning(std::string("ZarvelWeatherSystem: a particle entry of ") +
                                 CustomWeatherTypeName(weathers[i].type) + " has no particle effect");
                } else {
                    ps->emission.enabled = true;
                    // Every effect starts silent, with bursts cleared too, so nothing is emitted
                    // until a fade raises the rate of the active weather's effects.
                    ps->emission.rateOverTime = 0;
                    ps->emission.ClearBursts();
                }
                // Kept even when empty, so entry k stays the preset's k-th effect.
                loadedParticles[i].w_particles.emplace_back(ps);
            }
        }
    }
    // Both paths end here, so a first activation and a later one apply the look, the fade-in and
    // the sound in the same way.
    ActiveWeather(activeWeatherType);
}

void ZarvelWeatherSystem::ApplyPreset(CustomWeatherType t, bool fadeIn) {
    // Indexed without a check: callers must have passed the type through Known first.
    const LightingPreset& P = weathers[Index(t)].lightingPreset;
    currentlightingPreset = P;
    platform::RenderSettings::SetSkybox(P.skybox);
    // Without a light only this block is skipped; ambient, fog and the rest of the look still
    // apply.
    if (platform::Light* light = customDirectionalLight.Get()) {
        light->color = P.sunColor;
        light->intensity = P.lightIntensity;
        light->transform().SetPosition(P.lightPos);
        light->transform().SetRotation(platform::QuatFromEuler(P.lighteulars));
        light->gameObject().SetActive(true);
    }
    platform::RenderSettings::SetAmbient(P.skyColor, P.equatorColor, P.groundColor);
    platform::RenderSettings::SetFog(true, P.fogMode, P.fogColor, P.density, P.startDistance, P.endDistance);
    if (platform::WeatherClock* clock = platform::WeatherClock::instance) clock->weatherIcon = IconOf(t);
    // With fadeIn off the look is still refreshed, but the effects are left to fades that are
    // already running.
    if (!fadeIn) return;
    const auto& effects = loadedParticles[Index(t)].w_particles;
    // Bounded by both lists, because each effect takes its target rate from the preset entry with
    // the same k. Empty slots are passed over without shifting the others.
    for (size_t k = 0; k < effects.size() && k < P.wetherParticles.size(); ++k)
        if (ParticleSystem* ps = effects[k].Get())
            StartFade(ps, ParticleStart(10, float(P.wetherParticles[k].rateOverTimeEmittion), ps));
}

void ZarvelWeatherSystem::ActiveWeather(CustomWeatherType customWeatherType) {
    // Having no presets at all is accepted quietly; Known would log a warning for it.
    if (weathers.empty()) return;
    if (!Known(customWeatherType, "ActiveWeather")) return;
    ApplyPreset(customWeatherType);
    LoadSounds();
}

void ZarvelWeatherSystem::LoadSounds() {
    if (!m_SoundTransform) {
        platform::SceneObject* box = platform::Engine::Current().CreateObject(kSoundContainer, &transform());
        box->transform().SetLocalPosition({0, 0, 0});
        m_SoundTransform = &box->transform();
        platform::AudioMixer mixer = platform::AudioMixer::Load(kWeatherMixer);
        std::vector<platform::AudioMixerGroup> groups = mixer.FindMatchingGroups("Master/Weather");
        // The sources are still created when the group is missing; they just keep their default
        // output.
        if (groups.empty()) Log::Warning("ZarvelWeatherSystem: no mixer group Master/Weather in " + std::string(kWeatherMixer));
        for (size_t j = 0; j < weathers.size(); ++j) {
            std::string name = std::string(CustomWeatherTypeName(weathers[j].type)) + kSoundSuffix;
            platform::SceneObject* o = platform::Engine::Current().CreateObject(name, m_SoundTransform.Get());
            o->transform().SetPosition(m_SoundTransform->position());
            auto* src = o->AddComponent<platform::AudioSource>();
            src->clip = weathers[j].lightingPreset.weatherSound;
            src->Stop();
            src->loop = true;
            if (!groups.empty()) src->outputAudioMixerGroup = groups.front();
            loadedAudioSources[j] = src;
        }
    }
    // Built once: activated again, the same sources play (no second set piles up).
    size_t a = Index(activeWeatherType);
    if (a < loadedAudioSources.size())
        if (platform::AudioSource* s = loadedAudioSources[a].Get()) {
            // The other sources are silenced before the clip check, so a weather without a sound
            // also ends the previous one.
            for (auto& other : loadedAudioSources)
                if (other && other.Get() != s) other->Stop();
            if (!s->clip) return;
            if (s->isActiveAndEnabled()) {
                s->Play();
            } else {
                // Activated again: the sound objects below wake after this component.
                StartCoroutine([](Ref<platform::AudioSource> src) -> platform::Routine {
                    co_await platform::NextFrame();
                    // A frame has passed, so everything is tested again: the source may be gone or
                    // disabled, or may have been started meanwhile, in which case a second Play
                    // would restart it.
                    if (src && src->isActiveAndEnabled() && !src->isPlaying()) src->Play();
                }(Ref<platform::AudioSource>(s)));
            }
        }
}

void ZarvelWeatherSystem::ChangeWeather(CustomWeatherType customWeatherType) {
    // Checked before anything is touched, so an unknown weather leaves the current one running as
    // it was.
    if (!Known(customWeatherType, "ChangeWeather")) return;
    size_t from = Index(activeWeatherType);
    if (from < loadedAudioSources.size())
        if (platform::AudioSource* s = loadedAudioSources[from].Get()) s->Stop();
    // Must be worked out before activeWeatherType is overwritten below, or it would be true for
    // every change.
    bool same = customWeatherType == activeWeatherType;
    if (from < loadedParticles.size()) {
        const auto& effects = loadedParticles[from].w_particles;
        const LightingPreset& P = weathers[from].lightingPreset;
        for (size_t k = 0; k < effects.size(); ++k) {
            ParticleSystem* ps = effects[k].Get();
            if (!ps) continue;
            if (same && k < P.wetherParticles.size()) {
                // The same weather again: down to nothing, then the full fade-in.
                float target = float(P.wetherParticles[k].rateOverTimeEmittion);
                // The lambda captures nothing and takes its values as parameters on purpose:
                // parameters are copied into the coroutine, while captures would die with the
                // temporary lambda at the end of this statement.
                StartFade(ps, [](ZarvelWeatherSystem* self, ParticleSystem* e, float max) -> platform::Routine {
                    // The stop is awaited first, so ParticleStart reads a rate of 0 and the
                    // fade-in runs its full 10 seconds.
                    co_await self->ParticleStop(0.1f, 0, e);
                    co_await self->ParticleStart(10, max, e);
                }(this, ps, target));
            } else {
                StartFade(ps, ParticleStop(0.1f, 0, ps));
            }
        }
    }
    // Remembered for later activations as well: OnEnable applies whichever weather is stored here.
    activeWeatherType = customWeatherType;
    // The same weather's effects are already on their way down and up again.
    ApplyPreset(customWeatherType, !same);
    size_t to = Index(customWeatherType);
    if (to < loadedAudioSources.size())
        if (platform::AudioSource* s = loadedAudioSources[to].Get())
            if (s->clip) s->Play();
}

void ZarvelWeatherSystem::StartFade(ParticleSystem* effect, platform::Routine r) {
    // Entries are matched by effect and stay in the list after their fade ends, to be reused by
    // the next fade on that effect.
    auto it = std::find_if(fades_.begin(), fades_.end(), [&](const Fade& f) { return f.effect.Get() == effect; });
    if (it == fades_.end()) {
        fades_.push_back({Ref<ParticleSystem>(effect), {}});
        // push_back may move the storage and invalidate the old iterator, so it is taken again
        // from the end.
        it = fades_.end() - 1;
    } else if (it->routine) {
        // A newer fade on the same effect replaces the one that runs.
        StopCoroutine(it->routine);
    }
    it->routine = StartCoroutine(std::move(r));
}

// Raises the rate in a straight line from its present value: from 0 to 200 over 10 seconds, it
// stands at 100 after 5. If the rate is already at or above MaxValue the loop is skipped and the
// rate is set to MaxValue at once.
platform::Routine ZarvelWeatherSystem::ParticleStart(float TransitionTime, float MaxValue, ParticleSystem* EffectToFade) {
    Ref<ParticleSystem> e(EffectToFade);
    if (!e) co_return;
    Log::Debug(e->gameObject().name);
    float CurrentValue = e->emission.rateOverTime;
    float LerpValue = CurrentValue;
    float t = 0;
    while (LerpValue < MaxValue) {
        t += platform::Time::deltaTime();
        // A zero or negative duration jumps to the end in the first pass instead of dividing by
        // it; the clamp stops a long frame from overshooting.
        float k = TransitionTime > 0 ? std::clamp(t / TransitionTime, 0.0f, 1.0f) : 1.0f;
        LerpValue = CurrentValue + (MaxValue - CurrentValue) * k;
        e->emission.rateOverTime = LerpValue;
        co_await platform::NextFrame();
        // The effect can be destroyed during the wait, so it is tested again before the next
        // write.
        if (!e) co_return;
    }
    e->emission.rateOverTime = MaxValue;
}

platform::Routine ZarvelWeatherSystem::ParticleStop(float TransitionTime, float MinValue, ParticleSystem* EffectToFade) {
    Ref<ParticleSystem> e(EffectToFade);
    if (!e) co_return;
    Log::Debug(e->gameObject().name);
    float CurrentValue = e->emission.rateOverTime;
    float LerpValue = CurrentValue;
    float t = 0;
    while (LerpValue > MinValue) {
        t += platform::Time::deltaTime();
        float k = TransitionTime > 0 ? std::clamp(t / TransitionTime, 0.0f, 1.0f) : 1.0f;
        LerpValue = CurrentValue + (MinValue - CurrentValue) * k;
        e->emission.rateOverTime = LerpValue;
        Log::Debug("Stop    " + std::to_string(LerpValue));
        co_await platform::NextFrame();
        if (!e) co_return;
    }
    e->emission.rateOverTime = MinValue;
    // One more frame passes with the final rate in place before a routine awaiting this one goes
    // on, even when the rate was already at the minimum.
    co_await platform::NextFrame();
}
