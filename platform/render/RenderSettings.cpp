/*
 * Reaches the environment values of the current render system for game code, and lets a scene
 * component install its own set. The setters go through Get(), so they change whichever state it
 * finds at that moment. An Environment copies its state in when enabled and signs as owner; when
 * disabled, it restores the defaults only if it is still the owner.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Environment, "Environment")

EnvironmentState& RenderSettings::Get() {
    if (RenderSystem* r = RenderSystem::Current()) return r->environment;
    // Outside an engine (tools, early tests) the values still have a home.
    static EnvironmentState loose;
    return loose;
}

void RenderSettings::SetAmbient(const glm::vec4& sky, const glm::vec4& equator, const glm::vec4& ground) {
    auto& e = Get();
    e.ambientSkyColor = sky;
    e.ambientEquatorColor = equator;
    e.ambientGroundColor = ground;
}

void RenderSettings::SetFog(bool on, FogMode mode, const glm::vec4& color, float density, float start,
                            float end) {
    auto& e = Get();
    e.fog = on;
    e.fogMode = mode;
    e.fogColor = color;
    e.fogDensity = density;
    e.fogStartDistance = start;
    e.fogEndDistance = end;
}

void RenderSettings::SetSkybox(const SkyMaterial& sky) {
    Get().skybox = sky;
}

namespace {
// Goes through the component's own scene rather than RenderSystem::Current(), so the result
// belongs to that scene's engine. Null when there is no scene or engine.
RenderSystem* SystemOf(Component& c) {
    Engine* engine = c.gameObject().scene() ? c.gameObject().scene()->engine() : nullptr;
    return engine ? RenderSystem::Of(*engine) : nullptr;
}
}  // namespace

void Environment::OnEnable() {
    if (RenderSystem* r = SystemOf(*this)) {
        // This is a copy: later edits to `state` show only after the next enable, and changes made
        // through RenderSettings never flow back.
        r->environment = state;
        r->environmentOwner = this;
    }
}

void Environment::OnDisable() {
    RenderSystem* r = SystemOf(*this);
    // If A is enabled, then B, disabling A leaves B's look alone. Disabling B then brings the
    // defaults, not A's values.
    if (r && r->environmentOwner == this) {
        r->environment = EnvironmentState{};
        r->environmentOwner = nullptr;
    }
}

void Environment::Fields(FieldVisitor& v) {
    v("ambientSkyColor", state.ambientSkyColor);
    v("ambientEquatorColor", state.ambientEquatorColor);
    v("ambientGroundColor", state.ambientGroundColor);
    v("ambientIntensity", state.ambientIntensity);
    v("fog", state.fog);
    v("fogMode", state.fogMode);
    v("fogColor", state.fogColor);
    v("fogDensity", state.fogDensity);
    v("fogStartDistance", state.fogStartDistance);
    v("fogEndDistance", state.fogEndDistance);
    v("skybox", state.skybox);
    v("skyboxEnabled", state.skyboxEnabled);
    v("interiorMin", state.interiorMin);
    v("interiorMax", state.interiorMax);
    v("interiorLight", state.interiorLight);
    v("toneMapping", state.toneMapping);
    v("exposure", state.exposure);
}

}  // namespace platform
