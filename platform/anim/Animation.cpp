/*
 * Plays one named clip at a time by writing sampled positions and rotations to child transforms.
 * Play looks the name up and poses the first frame, LateUpdate moves the time on through Advance,
 * and a clip that does not loop ends by calling Stop, which leaves the parts where they are.
 */
#include "platform/anim/Animation.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

MINIMART_COMPONENT_NAMED(platform::Animation, "Animation")

namespace platform {

void Animation::Entry::Fields(FieldVisitor& v) {
    v("name", name);
    v("clip", clip);
}

void Animation::Fields(FieldVisitor& v) {
    v("clips", clips);
    v("playOnStart", playOnStart);
    v("speed", speed);
}

void Animation::Start() {
    if (!playOnStart.empty()) Play(playOnStart);
}

bool Animation::Play(const std::string& name) {
    for (const Entry& e : clips) {
        if (e.name != name) continue;
        // An entry without a clip name uses its own name as the clip's.
        auto clip = AnimationLibrary::Clip(e.clip.empty() ? e.name : e.clip);
        // A failed load leaves whatever was playing untouched.
        if (!clip) return false;
        playing_ = clip;
        playingName_ = name;
        time_ = 0;
        Pose(*clip, 0);
        return true;
    }
    Log::Warning("Animation on '" + gameObject().Path() + "': no clip named '" + name + "'");
    return false;
}

void Animation::Stop() {
    playing_.reset();
    playingName_.clear();
}

void Animation::LateUpdate() {
    Advance(Time::deltaTime() * speed);
}

void Animation::Advance(float dt) {
    if (!playing_) return;
    time_ += dt;
    const AnimationClip& clip = *playing_;
    if (clip.loop) {
        // Wraps the time into the clip: at 5 seconds a 2-second clip is posed at 1.
        Pose(clip, std::fmod(time_, clip.length));
        return;
    }
    if (time_ >= clip.length) {
        // Posed at exactly the end first, since a long frame may have jumped past the last keys.
        Pose(clip, clip.length);
        Stop();
        return;
    }
    Pose(clip, time_);
}

void Animation::Pose(const AnimationClip& clip, float time) {
    for (const ClipTrack& tr : clip.tracks) {
        // An empty path or "." means this object itself.
        Transform* t = tr.path.empty() || tr.path == "." ? &transform() : transform().Find(tr.path);
        if (!t) continue;
        if (auto p = AnimationClip::SamplePosition(tr, time)) t->SetLocalPosition(*p);
        if (auto q = AnimationClip::SampleRotation(tr, time)) t->SetLocalRotation(*q);
    }
}

}  // namespace platform
