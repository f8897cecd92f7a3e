#pragma once
// A small depth buffer drawn on the CPU from the big simple opaque things in view
// (walls, shelf frames, doors), so that what stands wholly behind them (the back room
// seen from the shop, the next aisle) is never sent to the GPU. Conservative: covered
// pixels are shrunk by one before testing, and anything crossing the camera plane or
// too big to test counts as visible.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class MeshData;

class OcclusionBuffer {
public:
    void Begin(const glm::mat4& viewProj, int width, int height);
    // Draws a mesh's triangles placed by `model`.
    void AddOccluder(const MeshData& mesh, const glm::mat4& model);
    // Shrinks the covered area by one pixel; call once, after the occluders.
    void Finish();
    // False only when the world-space box is certainly hidden behind the occluders.
    bool Visible(const glm::vec3& mn, const glm::vec3& mx) const;
    int occluders() const { return occluders_; }

private:
    void Triangle(glm::vec4 a, glm::vec4 b, glm::vec4 c);
    void Raster(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

    glm::mat4 viewProj_{1};
    int width_ = 0, height_ = 0;
    int occluders_ = 0;
    std::vector<float> depth_;  // NDC depth of the nearest occluder, 1 where there is none
    std::vector<float> scratch_;
    std::vector<glm::vec4> clip_;
};

}  // namespace platform
