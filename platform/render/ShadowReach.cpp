#include "platform/render/ShadowReach.h"

#include <algorithm>

namespace platform {

ShadowReach::ShadowReach(const glm::mat4& viewProj, glm::vec3 lightDir, float floorY, float maxSweep)
    : frustum_(viewProj), lightDir_(glm::normalize(lightDir)), floorY_(floorY), maxSweep_(std::max(maxSweep, 0.0f)) {}

float ShadowReach::Sweep(float top) const {
    // Down to the floor: the shadow lands nowhere lower than the lowest receiver. A light
    // that does not point down (sun at the horizon) sweeps the whole map's depth.
    if (lightDir_.y < -1e-3f) return std::min(maxSweep_, std::max(top - floorY_, 0.0f) / -lightDir_.y);
    return maxSweep_;
}

bool ShadowReach::Reaches(const glm::vec3& mn, const glm::vec3& mx) const {
    glm::vec3 c = (mn + mx) * 0.5f;
    float r = glm::length(mx - mn) * 0.5f;
    glm::vec3 e = c + lightDir_ * Sweep(c.y + r);
    for (const auto& p : frustum_.planes) {
        glm::vec3 n(p);
        if (glm::dot(n, c) + p.w < -r && glm::dot(n, e) + p.w < -r) return false;
    }
    return true;
}

void ShadowReach::Volume(const glm::vec3& mn, const glm::vec3& mx, float margin, glm::vec3& outMin,
                         glm::vec3& outMax) const {
    // The box moved along the light is a straight sweep: the box around both ends holds it.
    const glm::vec3 d = lightDir_ * Sweep(mx.y);
    outMin = glm::min(mn, mn + d) - glm::vec3(margin);
    outMax = glm::max(mx, mx + d) + glm::vec3(margin);
}

}  // namespace platform
