#pragma once
// An animation controller on a character: float, int, bool and trigger
// parameters, named states playing keyframed clips (or a 1D blend of clips by a
// parameter), transitions by parameter and cross-fades. The parts it moves are
// the character's child objects named by the clips' track paths.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"

namespace platform {

class Animator final : public Behaviour<Animator> {
public:
    // Authored: the controller's name (content/animations/NAME.controller.json).
    std::string controller;
    float speed = 1.0f;

    Animator() = default;
    // A copy (a cloned character) poses its own parts, from the default state.
    Animator(const Animator& o) : Behaviour<Animator>(o), controller(o.controller), speed(o.speed) {}

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    bool GetTrigger(const std::string& name) const;

    // Jumps to a state at once (from its start, or at a share of it).
    void Play(const std::string& state, float normalizedTime = 0);
    void CrossFade(const std::string& state, float duration);

    const std::string& CurrentStateName() const;
    bool IsInState(const std::string& state) const { return CurrentStateName() == state; }
    // How much of the current state has played (0 to 1 for one pass; loops keep counting).
    float CurrentNormalizedTime() const { return current_.normalized; }
    bool IsInTransition() const { return previous_.state >= 0; }

    // Advances by dt seconds and poses the parts (the frame does it in LateUpdate).
    void Advance(float dt);
    const AnimatorController* controllerData() const { return ctl_.get(); }

private:
    struct Binding {
        std::string path;
        Ref<Transform> transform;
        Vec3 restPos{0};
        Quat restRot{1, 0, 0, 0};
        Vec3 pos{0};
        Quat rot{1, 0, 0, 0};
    };
    struct Playing {
        int state = -1;
        float normalized = 0;
    };
    int Param(const std::string& name, bool warn) const;
    bool Holds(const AnimCondition& c) const;
    void CheckTransitions();
    void StartTransition(int to, float duration);
    float StateLength(int state) const;
    void Bind();
    void Sample(const Playing& p, std::vector<Vec3>& pos, std::vector<Quat>& rot) const;
    void Warn(const std::string& what) const;

    std::shared_ptr<AnimatorController> ctl_;
    std::vector<float> values_;
    std::vector<Binding> bindings_;
    bool bound_ = false;
    Playing current_, previous_;
    float fade_ = 0, fadeDuration_ = 0;
    mutable std::vector<std::string> warned_;
};

}  // namespace platform
