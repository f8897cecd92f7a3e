#pragma once
// The lights of the street and the store front that burn from dusk to dawn: the street
// lamps with their pools of light on the pavement, the roof sign and the board. While
// the sun stands lower than `sunElevationOn` degrees, every object of `switchOn` is
// active and every renderer of `glow` shines with its glow colour; by day they are off
// (the objects inactive, the renderers back to the emission they were authored with).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/weather/WeatherClock.h"

class NightLights : public platform::Behaviour<NightLights> {
public:
    struct Glow {
        platform::Ref<platform::MeshRenderer> renderer;
        platform::Vec4 emission{0};
        void Fields(platform::FieldVisitor& v) {
            v("renderer", renderer);
            v("emission", emission);
        }
    };

    // The clock the hour comes from (the scene's weather clock when unset).
    platform::Ref<platform::WeatherClock> weatherSystem;
    // Lamps come on a little before sunset and go off a little after sunrise.
    float sunElevationOn = 3;
    std::vector<platform::Ref<platform::SceneObject>> switchOn;
    std::vector<Glow> glow;

    void Fields(platform::FieldVisitor& v) override {
        v("weatherSystem", weatherSystem);
        v("sunElevationOn", sunElevationOn);
        v("switchOn", switchOn);
        v("glow", glow);
    }

    void Start() override;
    void Update() override;

    bool lit() const { return lit_; }
    // Lit at that hour of the day (0..24).
    bool LitAt(float hours) const;

private:
    void Apply(bool on);
    bool lit_ = false;
    bool applied_ = false;
    std::vector<platform::Vec4> dayEmission_;
};
