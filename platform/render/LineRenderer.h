#pragma once
// A line through points in the world (or in its object's space), drawn as a flat
// ribbon turned towards the camera: the guide path.
//
// Scene fields: positions (list of vec3), width (metres), color, useWorldSpace, loop.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class LineRenderer final : public Behaviour<LineRenderer> {
public:
    std::vector<Vec3> positions;
    float width = 0.1f;
    Vec4 color{1, 1, 1, 1};
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : size_t(n), Vec3(0)); }
    void SetPosition(int i, const Vec3& p);
    Vec3 GetPosition(int i) const;
    void SetPositions(const std::vector<Vec3>& p) { positions = p; }
    // The points in world space.
    std::vector<Vec3> WorldPoints() const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
