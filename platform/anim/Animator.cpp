/*
 * Turns an animation controller's states into poses of the owner's child parts. Advance carries
 * the work: on first use it binds track paths to parts, then it moves the playing states on, lets
 * CheckTransitions change state, samples the current state (and the previous one during a
 * cross-fade) and writes the result to the parts. The setters store numbers in values_, which runs
 * parallel to the controller's parameters, and the next Advance reads them for conditions and
 * blends. Play and CrossFade change which state plays but move no part; the pose follows at the
 * next Advance.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

MINIMART_COMPONENT_NAMED(platform::Animator, "Animator")

namespace platform {

namespace {
// CurrentStateName returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;

// Turns a played share into seconds within the clip. Looping clips keep the fraction: 2.25 of a 2
// s clip gives 0.5 s. Others are clamped, so they hold their last pose once past 1.
float Phase(const AnimationClip& clip, float normalized) {
    float n = clip.loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0f, 1.0f);
    return n * clip.length;
}
}  // namespace

void Animator::Fields(FieldVisitor& v) {
    v("controller", controller);
    v("speed", speed);
}

// Logs each distinct message once per animator. Advance can meet the same problem every frame, and
// without warned_ the log would fill up.
void Animator::Warn(const std::string& what) const {
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    Log::Warning("Animator on '" + (Owner() ? Owner()->Path() : std::string("?")) + "': " + what);
}

// Without a controller name or a loadable controller, ctl_ stays null, and the other methods test
// for that before using states or values.
void Animator::Awake() {
    if (controller.empty()) return;
    ctl_ = AnimationLibrary::Controller(controller);
    if (!ctl_) return;
    values_.clear();
    // One value per parameter in the same order: an index from Param is used for both lists.
    for (auto& p : ctl_->parameters) values_.push_back(p.defaultValue);
    current_ = {ctl_->defaultState, 0};
    previous_ = {};
}

void Animator::Start() {
    // The scene's value of `controller` arrives after Awake for code-built objects.
    if (!ctl_ && !controller.empty()) Awake();
    // A zero step binds the parts and poses them now, before the first LateUpdate; transitions
    // whose conditions already hold can fire here too.
    Advance(0);
}

void Animator::LateUpdate() {
    Advance(Time::deltaTime() * speed);
}

// Index of the parameter, or -1 if the name is unknown or no controller is loaded. The callers
// rely on -1 to leave values_ alone.
int Animator::Param(const std::string& name, bool warn) const {
    if (ctl_)
        for (size_t i = 0; i < ctl_->parameters.size(); ++i)
            if (ctl_->parameters[i].name == name) return int(i);
    if (warn) Warn("no parameter '" + name + "'");
    return -1;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Param(name, true); i >= 0) values_[size_t(i)] = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    // All parameter types share one float list; whole numbers up to 16777216 are kept exactly.
    if (int i = Param(name, true); i >= 0) values_[size_t(i)] = float(value);
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, true); i >= 0) values_[size_t(i)] = value ? 1.0f : 0.0f;
}
// The trigger stays set until a transition that tests it fires or ResetTrigger clears it, so it
// may wait over many frames.
void Animator::SetTrigger(const std::string& name) {
    if (int i = Param(name, true); i >= 0) values_[size_t(i)] = 1.0f;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, true); i >= 0) values_[size_t(i)] = 0.0f;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Param(name, true);
    return i >= 0 ? values_[size_t(i)] : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
    // Rounds to the nearest whole number instead of cutting off, so 2.6 reads as 3.
    return int(std::lround(GetFloat(name)));
}
bool Animator::GetBool(const std::string& name) const {
    return GetFloat(name) != 0.0f;
}
bool Animator::GetTrigger(const std::string& name) const {
    return GetFloat(name) != 0.0f;
}

// Loads the controller if Awake has not done so yet. An unknown state leaves what is playing
// untouched; a known one also ends a running cross-fade.
void Animator::Play(const std::string& state, float normalizedTime) {
    if (!ctl_) Awake();
    int s = ctl_ ? ctl_->FindState(state) : -1;
    if (s < 0) {
        Warn("no state '" + state + "'");
        return;
    }
    current_ = {s, normalizedTime};
    previous_ = {};
    fade_ = fadeDuration_ = 0;
}

void Animator::CrossFade(const std::string& state, float duration) {
    if (!ctl_) Awake();
    int s = ctl_ ? ctl_->FindState(state) : -1;
    if (s < 0) {
        Warn("no state '" + state + "'");
        return;
    }
    StartTransition(s, duration);
}

const std::string& Animator::CurrentStateName() const {
    if (!ctl_ || current_.state < 0) return kNoState;
    return ctl_->states[size_t(current_.state)].name;
}

// An unknown parameter makes the condition false in every mode, IfNot included, so such a
// transition cannot fire.
bool Animator::Holds(const AnimCondition& c) const {
    int i = Param(c.parameter, false);
    if (i < 0) return false;
    float v = values_[size_t(i)];
    switch (c.mode) {
        case AnimCondition::If:
            return v != 0;
        case AnimCondition::IfNot:
            return v == 0;
        case AnimCondition::Greater:
            return v > c.threshold;
        case AnimCondition::Less:
            return v < c.threshold;
        case AnimCondition::Equals:
            return v == c.threshold;
        case AnimCondition::NotEqual:
            return v != c.threshold;
    }
    return false;
}

// With no duration the switch is immediate. Otherwise the outgoing state moves to previous_ with
// its progress and keeps playing while it fades out; the new one starts from 0.
void Animator::StartTransition(int to, float duration) {
    if (duration <= 0) {
        current_ = {to, 0};
        previous_ = {};
        fade_ = fadeDuration_ = 0;
        return;
    }
    previous_ = current_;
    current_ = {to, 0};
    fade_ = 0;
    fadeDuration_ = duration;
}

// Starts at most one transition per call, so a chain of states takes one Advance for each step.
void Animator::CheckTransitions() {
    // Transitions from any state first, then those of the current state; the first that holds wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimTransition& t : ctl_->transitions) {
            if (pass == 0 ? t.from != -1 : t.from != current_.state) continue;
            // From any state never restarts the state it leads to.
            if (t.from == -1 && t.to == current_.state) continue;
            // Progress of a looping state keeps counting past 1, so an exit time of 0.9 stays met
            // in later rounds as well.
            if (t.exitTime >= 0 && current_.normalized < t.exitTime) continue;
            // A transition without conditions passes here, and so fires as soon as its exit time,
            // if it has one, is reached.
            bool ok =
                std::all_of(t.conditions.begin(), t.conditions.end(), [&](auto& c) { return Holds(c); });
            if (!ok) continue;
            // Triggers are used up by the transition they fire.
            for (auto& c : t.conditions) {
                int i = Param(c.parameter, false);
                if (i >= 0 && ctl_->parameters[size_t(i)].type == AnimParamType::Trigger)
                    values_[size_t(i)] = 0;
            }
            StartTransition(t.to, t.duration);
            return;
        }
    }
}

// Seconds one pass of the state takes at speed 1. A state without motions, or a clip that did not
// load, counts as 1 second.
float Animator::StateLength(int state) const {
    const AnimState& st = ctl_->states[size_t(state)];
    if (st.motions.empty()) return 1.0f;
    if (st.blendParameter.empty() || st.motions.size() == 1)
        return st.motions[0].resolved ? st.motions[0].resolved->length : 1.0f;
    // A blend lasts as long as its weighted clips, so feet stay in step across the blend.
    float v = GetFloat(st.blendParameter);
    const auto& m = st.motions;
    if (v <= m.front().threshold) return m.front().resolved ? m.front().resolved->length : 1.0f;
    if (v >= m.back().threshold) return m.back().resolved ? m.back().resolved->length : 1.0f;
    for (size_t i = 0; i + 1 < m.size(); ++i)
        if (v <= m[i + 1].threshold) {
            float span = m[i + 1].threshold - m[i].threshold;
            // Thresholds 0 and 2 with clips of 1.0 s and 0.6 s: a value of 1 gives w = 0.5 and a
            // length of 0.8 s. Equal thresholds would divide by zero, so they take the second
            // clip.
            float w = span > 0 ? (v - m[i].threshold) / span : 1;
            float a = m[i].resolved ? m[i].resolved->length : 1,
                  b = m[i + 1].resolved ? m[i + 1].resolved->length : 1;
            return a + (b - a) * w;
        }
    return 1.0f;
}

// Collects the parts moved by the clips of all states, not just the current one, so any state can
// be sampled without searching the hierarchy again.
void Animator::Bind() {
    bound_ = true;
    bindings_.clear();
    for (auto& st : ctl_->states)
        for (auto& m : st.motions) {
            if (!m.resolved) {
                Warn("state '" + st.name + "' plays the missing clip '" + m.clip + "'");
                continue;
            }
            for (auto& tr : m.resolved->tracks) {
                // Several clips usually move the same part; one binding per path keeps a single
                // rest pose and a single writer.
                if (std::any_of(bindings_.begin(), bindings_.end(),
                                [&](auto& b) { return b.path == tr.path; }))
                    continue;
                Transform* t = transform().Find(tr.path);
                if (!t) {
                    Warn("no part '" + tr.path + "' for clip '" + m.clip + "'");
                    continue;
                }
                Binding b;
                b.path = tr.path;
                b.transform = t;
                // The pose before any clip has been written is the rest pose that Sample falls
                // back to.
                b.restPos = t->localPosition();
                b.restRot = t->localRotation();
                bindings_.push_back(b);
            }
        }
}

// Fills pos and rot with one entry per binding, in the order of bindings_, which lets Advance mix
// two samples index by index.
void Animator::Sample(const Playing& p, std::vector<Vec3>& pos, std::vector<Quat>& rot) const {
    pos.resize(bindings_.size());
    rot.resize(bindings_.size());
    // Starting from rest means a part the state's clips do not animate returns to its rest pose
    // instead of keeping the last state's.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        pos[i] = bindings_[i].restPos;
        rot[i] = bindings_[i].restRot;
    }
    const AnimState& st = ctl_->states[size_t(p.state)];
    if (st.motions.empty()) return;
    // Up to two clips with their weights.
    const AnimMotion* a = &st.motions[0];
    const AnimMotion* b = nullptr;
    float wb = 0;
    if (!st.blendParameter.empty() && st.motions.size() > 1) {
        float v = GetFloat(st.blendParameter);
        const auto& m = st.motions;
        if (v >= m.back().threshold) {
            a = &m.back();
        } else if (v > m.front().threshold) {
            for (size_t i = 0; i + 1 < m.size(); ++i)
                if (v <= m[i + 1].threshold) {
                    a = &m[i];
                    b = &m[i + 1];
                    float span = m[i + 1].threshold - m[i].threshold;
                    // Thresholds 0 and 2 with a value of 0.5 give wb = 0.25: a quarter of b over
                    // a.
                    wb = span > 0 ? (v - m[i].threshold) / span : 1;
                    break;
                }
        }
    }
    auto apply = [&](const AnimMotion& m, float w) {
        if (!m.resolved || w <= 0) return;
        float time = Phase(*m.resolved, p.normalized);
        for (const ClipTrack& tr : m.resolved->tracks) {
            for (size_t i = 0; i < bindings_.size(); ++i) {
                if (bindings_[i].path != tr.path) continue;
                // A track may hold only positions or only rotations; the other half keeps what is
                // already there.
                if (auto v = AnimationClip::SamplePosition(tr, time)) pos[i] = glm::mix(pos[i], *v, w);
                if (auto q = AnimationClip::SampleRotation(tr, time)) rot[i] = glm::slerp(rot[i], *q, w);
                break;
            }
        }
    };
    if (b) {
        // Blend: a at full, then b over it by its weight.
        apply(*a, 1.0f);
        apply(*b, wb);
    } else {
        apply(*a, 1.0f);
    }
}

void Animator::Advance(float dt) {
    if (!ctl_ || ctl_->states.empty() || current_.state < 0) return;
    if (!bound_) Bind();
    // The floor keeps a clip of zero length from dividing by zero below.
    float len = std::max(StateLength(current_.state), 1e-3f);
    // Progress is a share of the state, not seconds: 0.1 s at speed 1 in a 0.8 s state adds 0.125.
    current_.normalized += dt * ctl_->states[size_t(current_.state)].speed / len;
    if (previous_.state >= 0) {
        float plen = std::max(StateLength(previous_.state), 1e-3f);
        previous_.normalized += dt * ctl_->states[size_t(previous_.state)].speed / plen;
        fade_ += dt;
        if (fade_ >= fadeDuration_) previous_ = {};
    }
    // Runs after time has moved on, so exit times see this frame's progress, and before sampling,
    // so a new state counts in this frame's pose.
    CheckTransitions();

    std::vector<Vec3> pos, ppos;
    std::vector<Quat> rot, prot;
    Sample(current_, pos, rot);
    if (previous_.state >= 0 && fadeDuration_ > 0) {
        Sample(previous_, ppos, prot);
        // Weight of the new state: 0.05 s into a 0.2 s fade gives 0.25. A transition begun in this
        // call has weight 0 and still shows the old pose.
        float w = std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f);
        for (size_t i = 0; i < pos.size(); ++i) {
            pos[i] = glm::mix(ppos[i], pos[i], w);
            rot[i] = glm::slerp(prot[i], rot[i], w);
        }
    }
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = bindings_[i];
        // Parts are moved only when their pose changes, so still characters cost the world nothing.
        Transform* t = b.transform.Get();
        if (!t) continue;
        // The part's own position is compared as well, so one that other code has moved is put
        // back even while the clip stands still.
        if (b.pos != pos[i] || b.rot != rot[i] || t->localPosition() != pos[i]) {
            t->SetLocalPosition(pos[i]);
            t->SetLocalRotation(rot[i]);
            b.pos = pos[i];
            b.rot = rot[i];
        }
    }
}

}  // namespace platform
