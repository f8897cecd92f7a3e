/*
 * Turns a view by look input and walks a body by move input. CameraLook keeps yaw and pitch as
 * numbers of its own, read from the transforms when it is enabled and written back after a turn.
 * The controller merges the joystick with InputSystem's move axis, lays the result along the
 * body's facing on the ground plane, and moves freely or, where WorldQueries exists, through it
 * with gravity. A list of enabled controllers, kept by OnEnable and OnDisable, lets Walking answer
 * without a scene search.
 */
#include "platform/input/FirstPersonController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/PlayerPrefs.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::FirstPersonController, "FirstPersonController")
MINIMART_COMPONENT_NAMED(platform::CameraLook, "CameraLook")

namespace {
Engine* EngineOf(const Component& c) {
    Scene* s = c.Owner() ? c.Owner()->scene() : nullptr;
    return s ? s->engine() : nullptr;
}
// Wraps into [-180, 180] so a pitch can be clamped: 350 becomes -10, where clamping 350 itself to
// a maximum of 80 would throw the view down.
float Signed(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees;
}
}  // namespace

Transform* CameraLook::Body() {
    return body ? body.Get() : &transform();
}

// An unset pivot is looked up on each call, so a camera added later is picked up.
Transform* CameraLook::Pivot() {
    if (pivot) return pivot.Get();
    if (auto* cam = gameObject().GetComponentInChildren<Camera>(true)) return &cam->transform();
    return &transform();
}

void CameraLook::ReadAngles() {
    yaw_ = Signed(Body()->localEulerAngles().y);
    Transform* p = Pivot();
    pitch_ = std::clamp(Signed(p->localEulerAngles().x), minPitch, maxPitch);
}

void CameraLook::Apply() {
    Transform* b = Body();
    Transform* p = Pivot();
    // One object must take both angles in a single write; with two, the second would wipe the yaw
    // set by the first.
    if (b == p) {
        b->SetLocalEulerAngles(Vec3(pitch_, yaw_, 0));
        return;
    }
    b->SetLocalEulerAngles(Vec3(0, yaw_, 0));
    p->SetLocalEulerAngles(Vec3(pitch_, 0, 0));
}

// Starts from the present rotation, so a turn made by other code while this was disabled is not
// undone by the next drag.
void CameraLook::OnEnable() {
    ReadAngles();
}

void CameraLook::Look(const Vec2& pixels) {
    if (pixels == Vec2(0)) return;
    // Drag distances count in reference pixels so a phone and a monitor turn alike.
    Engine* e = EngineOf(*this);
    RenderSystem* rs = e ? RenderSystem::Of(*e) : nullptr;
    // A screen 2160 pixels high gives 0.5, so a 200 pixel drag counts as 100 and turns 12 degrees
    // at the default sensitivity. The max keeps a zero height from dividing by zero.
    float toReference = rs ? 1080.0f / float(std::max(rs->screenSize().y, 1)) : 1.0f;
    // The player's own choices from the options: a sensitivity factor and an inverted pitch.
    float factor = std::clamp(PlayerPrefs::GetFloat(kLookSensitivityKey, 1.0f), 0.1f, 5.0f);
    Vec2 d = pixels * toReference * dragSensitivity * factor;
    if (PlayerPrefs::GetInt(kInvertLookKey, 0) != 0) d.y = -d.y;
    yaw_ = Signed(yaw_ + d.x);
    // Positive pitch tilts the view down; dragging up looks up.
    pitch_ = std::clamp(pitch_ - d.y, minPitch, maxPitch);
    Apply();
}

void CameraLook::Update() {
    Engine* e = EngineOf(*this);
    InputSystem* input = e ? InputSystem::Of(*e) : nullptr;
    if (input) Look(input->LookDelta());
}

void CameraLook::Fields(FieldVisitor& v) {
    v("body", body);
    v("pivot", pivot);
    v("dragSensitivity", dragSensitivity);
    v("minPitch", minPitch);
    v("maxPitch", maxPitch);
}

namespace {
SceneObject* ObjectOf(const Ref<MoveStick>& stick) {
    auto* c = dynamic_cast<Component*>(stick.Target());
    return c ? &c->gameObject() : nullptr;
}
}  // namespace

void FirstPersonController::SetControlEnabled(bool on) {
    SetEnabled(on);
    if (cameraLook) cameraLook->SetEnabled(on);
    if (SceneObject* stick = ObjectOf(joystick)) stick->SetActive(on);
}

bool FirstPersonController::controlEnabled() const {
    return enabled();
}

Vec2 FirstPersonController::MoveInput() const {
    // A hidden joystick means the HUD holds the player still.
    if (SceneObject* stick = ObjectOf(joystick); stick && !stick->activeInHierarchy()) return Vec2(0);
    Vec2 m(0);
    if (joystick) m = joystick->Direction();
    Engine* e = EngineOf(*this);
    if (InputSystem* input = e ? InputSystem::Of(*e) : nullptr) m += input->MoveAxis();
    // Only sums longer than 1 are cut, so joystick and keys together walk no faster than one of
    // them, while a half-tilted stick still walks slowly.
    float len = glm::length(m);
    return len > 1 ? m / len : m;
}

namespace {
// Controllers between OnEnable and OnDisable, in the order they came.
std::vector<FirstPersonController*>& Enabled() {
    // These are plain pointers, so a controller has to leave the list in OnDisable before it is
    // destroyed.
    static std::vector<FirstPersonController*> list;
    return list;
}
}  // namespace

void FirstPersonController::OnEnable() {
    Enabled().push_back(this);
}

void FirstPersonController::OnDisable() {
    std::erase(Enabled(), this);
}

// The list is shared by all engines, hence the check of the scene's engine. With several matches
// the one enabled earliest wins.
FirstPersonController* FirstPersonController::Walking(const Engine& engine) {
    for (FirstPersonController* c : Enabled())
        if (c->Owner() && c->Owner()->scene() && c->Owner()->scene()->engine() == &engine) return c;
    return nullptr;
}

void FirstPersonController::Start() {
    if (!cameraLook) cameraLook = gameObject().GetComponent<CameraLook>();
}

void FirstPersonController::Update() {
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    Vec2 in = MoveInput();
    Transform& t = transform();
    Vec3 fwd = t.forward();
    fwd.y = 0;
    // Facing straight up or down leaves almost no horizontal part to normalise, so +Z stands in.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    Vec3 right(fwd.z, 0, -fwd.x);  // +X when facing +Z
    Vec3 delta = (right * in.x + fwd * in.y) * moveSpeed * dt;
    Engine* e = EngineOf(*this);
    WorldQueries* world = e ? e->FindModule<WorldQueries>() : nullptr;
    if (!world) {
        if (delta != Vec3(0)) t.SetPosition(t.position() + delta);
        return;
    }
    // The cap stops a long fall from gaining speed without end. On a floor at dt 0.02 the speed
    // becomes -0.196 and the wanted drop 0.0039; the capsule stays put, so the speed returns to 0
    // below and a later step off an edge starts falling from rest.
    verticalSpeed_ = std::max(verticalSpeed_ - gravity * dt, -30.0f);
    Vec3 want = delta + Vec3(0, verticalSpeed_ * dt, 0);
    Vec3 from = t.position();
    Vec3 to = world->MoveCapsule(gameObject(), from, want, radius, height);
    // Stopped short of the fall: standing on something.
    if (want.y < 0 && to.y > from.y + want.y + 1e-4f) verticalSpeed_ = 0;
    if (to != from) t.SetPosition(to);
}

void FirstPersonController::Fields(FieldVisitor& v) {
    v("moveSpeed", moveSpeed);
    v("joystick", joystick);
    v("cameraLook", cameraLook);
    v("radius", radius);
    v("height", height);
    v("gravity", gravity);
}

}  // namespace platform
