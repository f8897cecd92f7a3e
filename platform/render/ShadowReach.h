#pragma once
// Whether a shadow caster's shadow can fall anywhere a camera sees. The moving shadow map
// is drawn again every frame; a walker behind the camera or far to its side casts a
// shadow nobody sees, and on a software rasteriser every triangle sent costs main-thread
// time. A caster counts when its bounding sphere, swept along the light until it is below
// the lowest drawn receiver, meets the view frustum. Conservative: the sweep is tested
// against each frustum plane separately, so only what is certainly out is left out.

#include <glm/glm.hpp>

#include "platform/render/Frustum.h"

namespace platform {

class ShadowReach {
public:
    // `lightDir` points from the light into the scene; `floorY` is the lowest point any
    // drawn receiver reaches; `maxSweep` bounds the sweep (the shadow map's depth).
    ShadowReach(const glm::mat4& viewProj, glm::vec3 lightDir, float floorY, float maxSweep);
    bool Reaches(const glm::vec3& mn, const glm::vec3& mx) const;

    // The box a caster's shadow can fall in: its bounds swept along the light down to the
    // floor (as far as Reaches sweeps), grown by `margin` all round. Wholly outside it, nothing
    // of this caster darkens a receiver.
    void Volume(const glm::vec3& mn, const glm::vec3& mx, float margin, glm::vec3& outMin, glm::vec3& outMax) const;

private:
    // How far along the light a shadow cast from height `top` travels before it is below
    // the lowest receiver.
    float Sweep(float top) const;

    Frustum frustum_;
    glm::vec3 lightDir_;
    float floorY_, maxSweep_;
};

}  // namespace platform
