#pragma once
// The first-person controller: walking from the on-screen joystick, WASD/arrows or the
// left stick, relative to where the body faces; walls stop it through
// WorldQueries::MoveCapsule when a physics module is present (with gravity), and it
// moves freely on its plane otherwise. CameraLook turns the view.
//
// Disabling the controller as a whole (SetControlEnabled) stops both walking and
// looking and hides the joystick. Hiding only the joystick object also stops walking
// from the keys and sticks, so a HUD that hides the joystick holds the player still.
//
// FirstPersonController fields: moveSpeed, joystick (path to the object of a MoveStick,
// the UI's Joystick),
// cameraLook (path to the CameraLook's object), radius, height, gravity.
// CameraLook fields: body (turns left and right; default its own object), pivot
// (tilts up and down; default the object holding the first camera below it),
// dragSensitivity (degrees per reference pixel of drag), minPitch, maxPitch.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/input/MoveStick.h"

namespace platform {

class Engine;

// Settings keys of the look options (a factor on the drag sensitivity; 1 inverts the pitch).
inline constexpr const char* kLookSensitivityKey = "LookSensitivity";
inline constexpr const char* kInvertLookKey = "InvertLook";

class CameraLook final : public Behaviour<CameraLook> {
public:
    Ref<Transform> body;
    Ref<Transform> pivot;
    float dragSensitivity = 0.12f;
    float minPitch = -80;
    float maxPitch = 80;

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    // Turns by a look delta in pixels (x right, y up).
    void Look(const Vec2& pixels);

    void OnEnable() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    Transform* Body();
    Transform* Pivot();
    void ReadAngles();
    void Apply();
    float yaw_ = 0, pitch_ = 0;
};

class FirstPersonController final : public Behaviour<FirstPersonController> {
public:
    float moveSpeed = 3.5f;
    Ref<MoveStick> joystick;
    Ref<CameraLook> cameraLook;
    float radius = 0.3f;
    float height = 1.8f;
    float gravity = 9.81f;

    // Walking and looking together, and the joystick's visibility.
    void SetControlEnabled(bool on);
    bool controlEnabled() const;
    // The walk input this frame, each axis in [-1, 1] (x right, y forward).
    Vec2 MoveInput() const;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

    // The enabled controller of an active player in `engine`'s scenes, if any: asked every
    // frame (is there a player walking, or is this a menu?), kept without a scene walk.
    static FirstPersonController* Walking(const Engine& engine);

private:
    float verticalSpeed_ = 0;
};

}  // namespace platform
