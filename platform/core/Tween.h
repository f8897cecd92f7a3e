#pragma once
// Tweens of a transform: move, jump and rotate over a duration with an easing
// curve and a completion callback. A tween ends quietly when its object is destroyed.

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Time.h"

namespace platform {

struct ObjectHandle;
class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
float EaseValue(Ease ease, float t);  // t in [0, 1]

enum class TweenKind { Move, LocalMove, Jump, LocalJump, Rotate, LocalRotate };

struct TweenData {
    TweenKind kind = TweenKind::Move;
    std::shared_ptr<ObjectHandle> target;  // the Transform
    Transform* transform = nullptr;        // valid while target is alive
    glm::vec3 from{0}, to{0};
    glm::quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
    float jumpPower = 0;
    int jumps = 1;
    float duration = 0;
    float elapsed = 0;
    int64_t elapsedTicks = 0;  // exact clock; elapsed is read from it
    Ease ease = Ease::OutQuad;
    bool started = false;
    bool killed = false;
    bool complete = false;
    std::function<void()> onComplete;
};

// Handle to a running tween, for chaining: DOMove(t, p, 1).SetEase(Ease::InQuad).OnComplete(fn);
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenData> d) : d_(std::move(d)) {}
    Tween& SetEase(Ease e);
    Tween& OnComplete(std::function<void()> fn);
    // Stops the tween where it is; with complete, jumps to the end and calls back.
    void Kill(bool complete = false);
    bool IsActive() const { return d_ && !d_->killed && !d_->complete; }

private:
    std::shared_ptr<TweenData> d_;
};

class TweenManager {
public:
    Tween Add(std::shared_ptr<TweenData> d);
    // The frame's tween step.
    void Update(float dt) { UpdateTicks(SecondsToTicks(dt)); }
    // Counts in whole ticks so a tween of 0.2 s at 50 frames a second ends on the tenth frame.
    void UpdateTicks(int64_t dtTicks);
    size_t ActiveCount() const { return tweens_.size(); }
    void KillAll(const ObjectHandle* target);
    void Clear() { tweens_.clear(); }
    // Easing of tweens that set none of their own.
    Ease defaultEase = Ease::OutQuad;

private:
    void Apply(TweenData& d, float progress);
    std::vector<std::shared_ptr<TweenData>> tweens_;
};

// Tween constructors (DOTween style) on the current engine.
Tween DOMove(Transform& t, const glm::vec3& to, float duration);
Tween DOLocalMove(Transform& t, const glm::vec3& to, float duration);
Tween DOJump(Transform& t, const glm::vec3& to, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform& t, const glm::vec3& to, float jumpPower, int numJumps, float duration);
// Euler angles in degrees, the shortest way.
Tween DORotate(Transform& t, const glm::vec3& euler, float duration);
Tween DOLocalRotate(Transform& t, const glm::vec3& euler, float duration);

}  // namespace platform
