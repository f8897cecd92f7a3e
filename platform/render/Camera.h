#pragma once
// A camera: perspective view from its object's transform. The camera tagged
// "MainCamera" (or else the first enabled one) is Camera::main().
//
// Scene fields: fieldOfView (vertical, degrees), nearClipPlane, farClipPlane,
// layerCullDistances (32 floats, 0 = use farClipPlane), cullingMask (layer bits),
// backgroundColor, clearFlags ("Skybox" or "SolidColor"), depth (draw order),
// renderTexture (a name: the camera draws into a texture of renderTextureSize that
// RawImage and MeshRenderer can show by that name).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Services.h"
#include "platform/core/Transform.h"

namespace platform {

class Texture;

class Camera final : public Behaviour<Camera> {
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500;
    std::vector<float> layerCullDistances = std::vector<float>(32, 0.0f);
    int cullingMask = -1;
    Vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1};
    std::string clearFlags = "Skybox";
    float depth = 0;
    std::string renderTexture;
    Vec2 renderTextureSize{256, 256};
    // Draw into this texture instead of the screen (made with MakeRenderTarget).
    std::shared_ptr<Texture> targetTexture;

    static Camera* main();
    static std::vector<Camera*> allCameras();

    // The view distance for a layer (the far plane when 0 or unset).
    float CullDistance(int layer) const;
    Mat4 ViewMatrix() const;  // world to GL eye space (looking down -Z)
    Mat4 ProjectionMatrix(float aspect) const;
    float aspect() const;  // of its target (texture or screen)
    // Screen point in pixels, origin at the bottom left.
    Ray ScreenPointToRay(const Vec2& screenPoint) const;
    // x, y in pixels from the bottom left; z the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

// A colour render target of the given size, for Camera::targetTexture and RawImage.
std::shared_ptr<Texture> MakeRenderTarget(int width, int height);

}  // namespace platform
