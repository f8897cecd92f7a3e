#pragma once
// A line through points in the world (or in its object's space), drawn as a flat
// ribbon: turned towards the camera ("View"), or lying flat like a band painted on
// the floor ("Floor"). The guide path.
//
// Scene fields: positions (list of vec3), width (metres), color, useWorldSpace, loop,
// alignment ("View" or "Floor"), texture (a texture name repeated along the line, once
// every textureLength metres), scrollSpeed (metres per second the texture runs along
// the line), fadeIn (metres over which the line fades in from its first point),
// additive (glows: adds its light to what is behind it).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Texture;

class LineRenderer final : public Behaviour<LineRenderer> {
public:
    std::vector<Vec3> positions;
    float width = 0.1f;
    Vec4 color{1, 1, 1, 1};
    bool useWorldSpace = true;
    bool loop = false;
    std::string alignment = "View";
    std::string texture;
    float textureLength = 1.0f;
    float scrollSpeed = 0.0f;
    float fadeIn = 0.0f;
    bool additive = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : size_t(n), Vec3(0)); }
    void SetPosition(int i, const Vec3& p);
    Vec3 GetPosition(int i) const;
    void SetPositions(const std::vector<Vec3>& p) { positions = p; }
    // The points in world space.
    std::vector<Vec3> WorldPoints() const;
    bool liesFlat() const { return alignment == "Floor"; }
    // The texture named by `texture` (nullptr for a plain colour), looked up once per name.
    Texture* lineTexture();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    std::string textureName_;
    std::shared_ptr<Texture> texture_;
};

}  // namespace platform
