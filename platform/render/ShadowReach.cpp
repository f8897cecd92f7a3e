#include "platform/render/ShadowReach.h"

#include <algorithm>

namespace platform {

ShadowReach::ShadowReach(const glm::mat4& viewProj, glm::vec3 lightDir, float floorY, float maxSweep)
    : frustum_(viewProj), lightDir_(glm::normalize(lightDir)), floorY_(floorY), maxSweep_(std::max(maxSweep, 0.0f)) {}

bool ShadowReach::Reaches(const glm::vec3& mn, const glm::vec3& mx) const {
    glm::vec3 c = (mn + mx) * 0.5f;
    float r = glm::length(mx - mn) * 0.5f;
    // Down to the floor: the shadow lands nowhere lower than the lowest receiver. A light
    // that does not point down (sun at the horizon) sweeps the whole map's depth.
    float sweep = maxSweep_;
    if (lightDir_.y < -1e-3f) sweep = std::min(sweep, std::max(c.y + r - floorY_, 0.0f) / -lightDir_.y);
    glm::vec3 e = c + lightDir_ * sweep;
    for (const auto& p : frustum_.planes) {
        glm::vec3 n(p);
        if (glm::dot(n, c) + p.w < -r && glm::dot(n, e) + p.w < -r) return false;
    }
    return true;
}

}  // namespace platform
