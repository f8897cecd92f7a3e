#pragma once
// The directional light: shines along its object's forward axis.
//
// Scene fields: color, intensity, shadows (bool), shadowStrength (0..1), shadowDistance.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Light final : public Behaviour<Light> {
public:
    Vec4 color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.75f;
    float shadowDistance = 40;  // metres from the camera that get shadows

    // The light that lights the scene: the first enabled one.
    static Light* main();
    Vec3 direction() const { return transform().forward(); }

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
