#pragma once
// Scene-wide look: ambient gradient, fog and the procedural sky. Game code reads and
// writes it through the static RenderSettings facade (the running engine's values);
// scene files set it with an "Environment" component.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// How lit colours reach the screen. Authored: light and surface colours multiply as they
// stand and clip at white. Filmic: colours (written as they look on screen) are taken to
// linear light, lit there, scaled by the exposure and rolled off by a filmic curve, so a
// bright sun neither clips a white shelf nor bleaches a red label; the lamp-lit inside and
// the sunlit street both keep their hues.
enum class ToneMapping { Authored = 0, Filmic = 1 };

// The procedural sky. A plain record, so presets can hold one and swap it at run time.
struct SkyMaterial {
    std::string name = "Default";
    glm::vec4 zenithColor{0.23f, 0.45f, 0.85f, 1};
    glm::vec4 horizonColor{0.72f, 0.84f, 0.95f, 1};
    glm::vec4 groundColor{0.42f, 0.40f, 0.38f, 1};
    glm::vec4 sunColor{1.0f, 0.95f, 0.8f, 1};
    float sunSize = 0.04f;       // angular radius of the disc, radians
    float horizonSharpness = 3;  // higher keeps the horizon colour lower
    float clouds = 0;            // 0 none .. 1 overcast
    glm::vec4 cloudColor{1, 1, 1, 1};
    float stars = 0;  // 0 none .. 1 a clear night
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("zenithColor", zenithColor);
        v("horizonColor", horizonColor);
        v("groundColor", groundColor);
        v("sunColor", sunColor);
        v("sunSize", sunSize);
        v("horizonSharpness", horizonSharpness);
        v("clouds", clouds);
        v("cloudColor", cloudColor);
        v("stars", stars);
    }
};

struct EnvironmentState {
    glm::vec4 ambientSkyColor{0.55f, 0.62f, 0.75f, 1};
    glm::vec4 ambientEquatorColor{0.45f, 0.45f, 0.45f, 1};
    glm::vec4 ambientGroundColor{0.25f, 0.22f, 0.2f, 1};
    float ambientIntensity = 1;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    SkyMaterial skybox;
    bool skyboxEnabled = true;  // false: cameras clear to their background colour
    // A building's own lamps: inside this box (world metres, edges softened by half a
    // metre) the ambient light is at least this colour, whatever the sky does outside.
    glm::vec3 interiorMin{0}, interiorMax{0};
    glm::vec4 interiorLight{0, 0, 0, 0};  // rgb x a; a = 0: no interior
    ToneMapping toneMapping = ToneMapping::Authored;
    float exposure = 1;  // Filmic only: linear light is scaled by it before the curve

    // A light's value as the lit shader takes it: with Filmic the colour is taken to linear
    // light (squared, the shader's own decoding) and the intensity scales it as it stands.
    glm::vec3 LightValue(const glm::vec3& color, float intensity) const {
        return (toneMapping == ToneMapping::Filmic ? color * color : color) * intensity;
    }
};

// Static access to the running engine's environment, as game code expects it.
class RenderSettings {
public:
    static EnvironmentState& Get();
    static void SetAmbient(const glm::vec4& sky, const glm::vec4& equator, const glm::vec4& ground);
    static void SetFog(bool on, FogMode mode, const glm::vec4& color, float density, float start, float end);
    static void SetSkybox(const SkyMaterial& sky);
};

// Scene-file form of the environment; copies itself into RenderSettings when enabled,
// and the defaults come back when it goes away (the next scene starts from a clean look).
// "fogMode": 1 linear, 2 exponential, 3 exponential squared.
class Environment final : public Behaviour<Environment> {
public:
    EnvironmentState state;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
