/*
 * Declares a component that pairs weather types with lighting presets and holds the light,
 * particle effects and audio sources that go with them. The entry structs hand their members to a
 * field visitor by name, so the weather table can be treated as data. Particle fades are routines,
 * and the component keeps their handles in a private list, each beside the effect it belongs to.
 */
#pragma once
// The game's own weather switcher: one LightingPreset per weather drives the sky,
// the directional light, the ambient colours, the fog, the weather's particle
// effects (faded in and out) and its looping sound on "Master/Weather".

#include <vector>

#include "game/weather/LightingPreset.h"
#include "game/weather/WeatherTypes.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

struct Weathers {
    CustomWeatherType type = CustomWeatherType::SunRise;
    LightingPreset lightingPreset;
    void Fields(platform::FieldVisitor& v) {
        v("type", type);
        v("lightingPreset", lightingPreset);
    }
};

struct LoadedParticles {
    // The wrapper makes loadedParticles a list of lists in which each inner list is a named field
    // of its own.
    std::vector<platform::Ref<platform::ParticleSystem>> w_particles;
    void Fields(platform::FieldVisitor& v) { v("w_particles", w_particles); }
};

class ZarvelWeatherSystem : public platform::Behaviour<ZarvelWeatherSystem> {
public:
    static constexpr const char* kEffectsContainer = "WeatherEffects";
    static constexpr const char* kSoundContainer = "WeatherSounds";
    static constexpr const char* kSoundSuffix = "_WeatherSound";
    static constexpr const char* kWeatherMixer = "WeatherMixer";

    ZarvelWeatherSystem();

    platform::Ref<platform::Light> customDirectionalLight;
    // A plain list rather than a map: nothing in the type keeps two entries from naming the same
    // weather, and finding one means searching by type.
    std::vector<Weathers> weathers;
    // Starts at Day, whereas a newly added Weathers entry starts at SunRise.
    CustomWeatherType activeWeatherType = CustomWeatherType::Day;
    LightingPreset currentlightingPreset;
    platform::Ref<platform::Transform> m_EffectsTransform;
    std::vector<LoadedParticles> loadedParticles;
    platform::Ref<platform::Transform> m_SoundTransform;
    std::vector<platform::Ref<platform::AudioSource>> loadedAudioSources;

    void LoadWeatherParticles();
    void ActiveWeather(CustomWeatherType customWeatherType);
    void LoadSounds();
    void ChangeWeather(CustomWeatherType customWeatherType);
    platform::Routine ParticleStart(float TransitionTime, float MaxValue, platform::ParticleSystem* EffectToFade);
    platform::Routine ParticleStop(float TransitionTime, float MinValue, platform::ParticleSystem* EffectToFade);

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    bool Known(CustomWeatherType t, const char* op) const;
    // A caller that leaves out the flag asks for the fade; pass false to do without it.
    void ApplyPreset(CustomWeatherType t, bool fadeIn = true);
    // The fade running on each effect, so a newer fade replaces it.
    struct Fade {
        platform::Ref<platform::ParticleSystem> effect;
        platform::RoutineHandle routine;
    };
    void StartFade(platform::ParticleSystem* effect, platform::Routine r);
    std::vector<Fade> fades_;
};
