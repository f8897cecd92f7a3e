#pragma once
// A simple player of named clips on an object's children (a box lid: "Open",
// "Close_0"). A clip that does not loop plays once and holds its last pose.

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"

namespace platform {

class Animation final : public Behaviour<Animation> {
public:
    struct Entry {
        std::string name;  // what Play() is called with
        std::string clip;  // content/animations/CLIP.clip.json
        void Fields(FieldVisitor& v);
    };
    std::vector<Entry> clips;
    std::string playOnStart;  // empty: nothing
    float speed = 1.0f;

    Animation() = default;
    Animation(const Animation& o)
        : Behaviour<Animation>(o), clips(o.clips), playOnStart(o.playOnStart), speed(o.speed) {}

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // Starts the named clip from its beginning. False (and a logged warning) if unknown.
    bool Play(const std::string& name);
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(const std::string& name) const { return playing_ && playingName_ == name; }
    // Advances by dt seconds and poses the parts.
    void Advance(float dt);

private:
    void Pose(const AnimationClip& clip, float time);
    std::shared_ptr<AnimationClip> playing_;
    std::string playingName_;
    float time_ = 0;
};

}  // namespace platform
