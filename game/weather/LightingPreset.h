#pragma once
// One weather's look: sky, sun, ambient gradient, fog, particle effects and sound.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSettings.h"

// A particle effect of a weather and the emission rate (per second) it fades up to.
struct weatherParticles {
    platform::Ref<platform::SceneObject> particleSystem;  // template with a ParticleSystem
    int rateOverTimeEmittion = 0;
    void Fields(platform::FieldVisitor& v) {
        v("particleSystem", particleSystem);
        v("rateOverTimeEmittion", rateOverTimeEmittion);
    }
};

struct LightingPreset {
    platform::SkyMaterial skybox;
    glm::vec3 lightPos{0, 20, 0};
    glm::vec3 lighteulars{50, -30, 0};
    glm::vec4 lightRot{0, 0, 0, 1};  // x, y, z, w; kept with the asset, read by nothing
    glm::vec4 sunColor{1, 0.96f, 0.88f, 1};
    float lightIntensity = 1;
    glm::vec4 skyColor{0.55f, 0.62f, 0.75f, 1};
    glm::vec4 equatorColor{0.45f, 0.45f, 0.45f, 1};
    glm::vec4 groundColor{0.25f, 0.22f, 0.2f, 1};
    platform::FogMode fogMode = platform::FogMode::Linear;
    glm::vec4 fogColor{0.7f, 0.75f, 0.8f, 1};
    float density = 0.01f;
    float startDistance = 40;
    float endDistance = 160;
    std::vector<weatherParticles> wetherParticles;
    platform::AudioClip weatherSound;

    const glm::vec4& SunColor() const { return sunColor; }
    const glm::vec4& SkyColor() const { return skyColor; }
    const glm::vec4& EquatorColor() const { return equatorColor; }
    const glm::vec4& GroundColor() const { return groundColor; }
    const glm::vec4& FogColor() const { return fogColor; }

    void Fields(platform::FieldVisitor& v) {
        v("skybox", skybox);
        v("lightPos", lightPos);
        v("lighteulars", lighteulars);
        v("lightRot", lightRot);
        v("sunColor", sunColor);
        v("lightIntensity", lightIntensity);
        v("skyColor", skyColor);
        v("equatorColor", equatorColor);
        v("groundColor", groundColor);
        v("fogMode", fogMode);
        v("fogColor", fogColor);
        v("density", density);
        v("startDistance", startDistance);
        v("endDistance", endDistance);
        v("wetherParticles", wetherParticles);
        v("weatherSound", weatherSound);
    }
};
