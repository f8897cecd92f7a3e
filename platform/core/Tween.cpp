/*
 * Moves and turns transforms over time. The DO functions record a start value when they are
 * called, an end value and a duration, and queue the record with the current engine's
 * TweenManager. UpdateTicks then converts elapsed ticks to progress, and Apply eases it and writes
 * the result through the transform's setters. A Tween handle shares its record with the manager,
 * so SetEase, OnComplete and Kill act on it directly. Finished records are only flagged at first;
 * the sweep at the end of UpdateTicks removes them.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace platform {

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        // Fast start, slow end: t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

Tween& Tween::SetEase(Ease e) {
    if (d_) d_->ease = e;
    return *this;
}
// On a default-constructed handle this does nothing, but the call can still be chained.
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (d_) d_->onComplete = std::move(fn);
    return *this;
}
void Tween::Kill(bool complete) {
    // A tween that has already ended is left alone, so its callback cannot run a second time.
    if (!d_ || d_->killed || d_->complete) return;
    // The raw transform pointer may be followed only after this liveness test. If the object is
    // gone, the tween is just marked killed and no callback runs.
    if (complete && d_->target && d_->target->target) {
        d_->elapsed = d_->duration;
        // Set before the callback, so a Kill made from inside it returns at once.
        d_->complete = true;
        // Jump straight to the end state.
        Transform* t = d_->transform;
        switch (d_->kind) {
            case TweenKind::Move:
            case TweenKind::Jump: t->SetPosition(d_->to); break;
            case TweenKind::LocalMove:
            case TweenKind::LocalJump: t->SetLocalPosition(d_->to); break;
            case TweenKind::Rotate: t->SetRotation(d_->toRot); break;
            case TweenKind::LocalRotate: t->SetLocalRotation(d_->toRot); break;
        }
        if (d_->onComplete) d_->onComplete();
    }
    d_->killed = true;
}

// The list and the handle own the record together, so a handle can still be queried after the
// manager drops the tween. The transform is not written until the next UpdateTicks.
Tween TweenManager::Add(std::shared_ptr<TweenData> d) {
    tweens_.push_back(d);
    return Tween(std::move(d));
}

void TweenManager::Apply(TweenData& d, float p) {
    Transform* t = d.transform;
    float e = EaseValue(d.ease, p);
    switch (d.kind) {
        case TweenKind::Move: t->SetPosition(glm::mix(d.from, d.to, e)); break;
        case TweenKind::LocalMove: t->SetLocalPosition(glm::mix(d.from, d.to, e)); break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            glm::vec3 pos = glm::mix(d.from, d.to, e);
            // Each jump is a parabola of height jumpPower over its share of the progress.
            int jumps = std::max(1, d.jumps);
            float s = e * float(jumps);
            // With 2 jumps and e = 0.25, s is 0.5 and f is 0.5, the top of the first arc, where
            // the added height is exactly jumpPower. At e = 0.5 f is back to 0, between the jumps.
            float f = p >= 1.0f ? 1.0f : s - float(int(s));
            if (p < 1.0f) pos.y += d.jumpPower * 4.0f * f * (1.0f - f);
            if (d.kind == TweenKind::Jump)
                t->SetPosition(pos);
            else
                t->SetLocalPosition(pos);
            break;
        }
        // glm's slerp takes the shorter arc, so a turn from 350 to 10 degrees covers 20 degrees.
        case TweenKind::Rotate: t->SetRotation(glm::slerp(d.fromRot, d.toRot, e)); break;
        case TweenKind::LocalRotate: t->SetLocalRotation(glm::slerp(d.fromRot, d.toRot, e)); break;
    }
}

void TweenManager::UpdateTicks(int64_t dtTicks) {
    // Completion callbacks may start new tweens; those begin next step.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copying the shared pointer keeps the record alive even if a callback adds a tween and
        // the vector reallocates.
        auto d = tweens_[i];
        if (d->killed || d->complete) continue;
        if (!d->target || !d->target->target) {
            d->killed = true;
            continue;
        }
        d->elapsedTicks += dtTicks;
        d->elapsed = float(TicksToSeconds(d->elapsedTicks));
        int64_t total = SecondsToTicks(d->duration);
        // A duration of zero or less finishes on its first step; overshoot is cut to 1 so the end
        // value is hit exactly.
        float p = total <= 0 ? 1.0f : std::min(1.0f, float(double(d->elapsedTicks) / double(total)));
        Apply(*d, p);
        if (p >= 1.0f) {
            // The end placement is written and the flag set by now, so the callback sees the
            // finished state.
            d->complete = true;
            if (d->onComplete) d->onComplete();
        }
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenData>& d) { return d->killed || d->complete; });
}

// Only flags the records, without running their callbacks. Nothing is erased here, so a callback
// may call it without shifting the indices UpdateTicks is walking; ActiveCount includes them until
// the next sweep.
void TweenManager::KillAll(const ObjectHandle* target) {
    for (auto& d : tweens_)
        if (d->target.get() == target) d->killed = true;
}

namespace {
std::shared_ptr<TweenData> Make(Transform& t, TweenKind kind, float duration) {
    auto d = std::make_shared<TweenData>();
    d->kind = kind;
    d->target = t.Handle();
    d->transform = &t;
    d->duration = duration;
    // The default ease is read once here; changing it later does not affect tweens already made.
    d->ease = Engine::Current().tweens().defaultEase;
    return d;
}
// The local flag must agree with kind: it picks the space the start is read in, while Apply picks
// the space to write in from kind.
Tween AddMove(Transform& t, TweenKind kind, const glm::vec3& to, float duration, bool local) {
    auto d = Make(t, kind, duration);
    d->from = local ? t.localPosition() : t.position();
    d->to = to;
    return Engine::Current().tweens().Add(d);
}
}  // namespace

Tween DOMove(Transform& t, const glm::vec3& to, float duration) {
    return AddMove(t, TweenKind::Move, to, duration, false);
}
Tween DOLocalMove(Transform& t, const glm::vec3& to, float duration) {
    return AddMove(t, TweenKind::LocalMove, to, duration, true);
}
Tween DOJump(Transform& t, const glm::vec3& to, float power, int jumps, float duration) {
    auto d = Make(t, TweenKind::Jump, duration);
    d->from = t.position();
    d->to = to;
    d->jumpPower = power;
    d->jumps = jumps;
    return Engine::Current().tweens().Add(d);
}
Tween DOLocalJump(Transform& t, const glm::vec3& to, float power, int jumps, float duration) {
    auto d = Make(t, TweenKind::LocalJump, duration);
    d->from = t.localPosition();
    d->to = to;
    d->jumpPower = power;
    d->jumps = jumps;
    return Engine::Current().tweens().Add(d);
}
Tween DORotate(Transform& t, const glm::vec3& euler, float duration) {
    auto d = Make(t, TweenKind::Rotate, duration);
    d->fromRot = t.rotation();
    // Only the final orientation is kept, so a target of 370 degrees ends as 10 and whole extra
    // turns are not played.
    d->toRot = QuatFromEuler(euler);
    return Engine::Current().tweens().Add(d);
}
Tween DOLocalRotate(Transform& t, const glm::vec3& euler, float duration) {
    auto d = Make(t, TweenKind::LocalRotate, duration);
    d->fromRot = t.localRotation();
    d->toRot = QuatFromEuler(euler);
    return Engine::Current().tweens().Add(d);
}

}  // namespace platform
