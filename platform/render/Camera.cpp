/*
 * Turns a camera's transform and lens fields into view and projection matrices, and converts
 * between screen pixels and world space with them. Enabling a camera enters it in its render
 * system's list, which main and allCameras search, so neither finds a disabled one. Both point
 * conversions measure the target texture, else the screen, else assume 1920x1080.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Components.h"
#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Camera, "Camera")

Camera* Camera::main() {
    RenderSystem* r = RenderSystem::Current();
    if (!r) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : r->cameras) {
        if (!c->isActiveAndEnabled()) continue;
        // The tag wins wherever it stands in the list; the fallback follows list order, not depth.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    RenderSystem* r = RenderSystem::Current();
    std::vector<Camera*> out;
    if (!r) return out;
    for (Camera* c : r->cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Cameras of equal depth keep their list order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::CullDistance(int layer) const {
    if (layer < 0 || size_t(layer) >= layerCullDistances.size()) return farClipPlane;
    float d = layerCullDistances[size_t(layer)];
    // With a far plane of 500, an entry of 80 gives 80, while 900, 0 or -1 give 500.
    return d > 0 ? std::min(d, farClipPlane) : farClipPlane;
}

Mat4 Camera::ViewMatrix() const {
    // Built from position and rotation alone, so the object's scale never stretches the view.
    Mat4 world = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    // Our +Z forward becomes GL's -Z into the screen.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float a) const {
    // A near plane of 0 would flatten every depth to one value, and a far plane equal to it would
    // divide by zero.
    float n = std::max(nearClipPlane, 0.001f);
    float f = std::max(farClipPlane, n + 0.01f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), std::max(a, 0.01f), n, f);
}

float Camera::aspect() const {
    if (targetTexture) return float(targetTexture->width()) / float(targetTexture->height());
    RenderSystem* r = RenderSystemOf(*this);
    glm::ivec2 s = r ? r->screenSize() : glm::ivec2(1920, 1080);
    return float(s.x) / float(s.y);
}

namespace {
Vec2 TargetSize(const Camera& c) {
    if (c.targetTexture) return Vec2(c.targetTexture->width(), c.targetTexture->height());
    RenderSystem* r = RenderSystemOf(c);
    return r ? Vec2(r->screenSize()) : Vec2(1920, 1080);
}
}  // namespace

Ray Camera::ScreenPointToRay(const Vec2& p) const {
    Vec2 size = TargetSize(*this);
    Mat4 inv = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
    // On a 1920x1080 target, pixel (960, 270) becomes (0, -0.5).
    Vec2 ndc = p / size * 2.0f - 1.0f;
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    Ray ray;
    // Starts at the eye, not on the near plane, so distances along the ray count from the camera.
    ray.origin = transform().position();
    ray.direction = glm::normalize(pb - pa);
    return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec2 size = TargetSize(*this);
    Vec4 eye = ViewMatrix() * Vec4(world, 1);
    Vec4 clip = ProjectionMatrix(size.x / size.y) * eye;
    // In the camera's own plane w is 0 and cannot be divided by, so x and y fall back to 0.
    if (std::abs(clip.w) < 1e-6f) return Vec3(0, 0, -eye.z);
    Vec2 ndc = Vec2(clip) / clip.w;
    // Behind the camera z is negative and x, y come out mirrored: check z before using them.
    return Vec3((ndc * 0.5f + 0.5f) * size, -eye.z);
}

void Camera::OnEnable() {
    // A target already set is kept, so enabling again reuses the first texture.
    if (!renderTexture.empty() && !targetTexture) {
        glm::ivec2 size = glm::clamp(glm::ivec2(renderTextureSize), glm::ivec2(8), glm::ivec2(4096));
        targetTexture = MakeRenderTarget(size.x, size.y);
        targetTexture->name = renderTexture;
        TextureLibrary::RegisterTexture(renderTexture, targetTexture);
    }
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Enlist(r->cameras, this);
}
void Camera::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->cameras, this);
}

void Camera::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("layerCullDistances", layerCullDistances);
    v("cullingMask", cullingMask);
    v("backgroundColor", backgroundColor);
    v("clearFlags", clearFlags);
    v("depth", depth);
    v("renderTexture", renderTexture);
    v("renderTextureSize", renderTextureSize);
}

std::shared_ptr<Texture> MakeRenderTarget(int width, int height) {
    auto t = std::make_shared<Texture>(width, height);
    // The renderer uploads no pixels for such a texture and shows white until its target is made.
    t->gpuOnly = true;
    t->name = "render target";
    return t;
}

}  // namespace platform
