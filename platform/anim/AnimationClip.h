#pragma once
// Keyframed clips and animation controllers, authored as JSON under
// content/animations/ ("NAME.clip.json", "NAME.controller.json").
//
// A clip moves and turns named parts (paths below the animated object):
//   { "length": 1.0, "loop": true,
//     "tracks": { "Hips": { "position": [[0, 0, 0.95, 0], [0.5, 0, 0.92, 0]] },
//                 "Hips/LegL": { "rotation": [[0, -25, 0, 0], [0.5, 25, 0, 0]] } } }
// Keys are [time, x, y, z]: local positions in metres, local Euler angles in degrees.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"

namespace platform {

struct VecKey {
    float time = 0;
    Vec3 value{0};
};
struct RotKey {
    float time = 0;
    Quat value{1, 0, 0, 0};
};

struct ClipTrack {
    std::string path;
    std::vector<VecKey> position;
    std::vector<RotKey> rotation;
};

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<ClipTrack> tracks;

    // Reads a clip; problems go to `error` (and the clip keeps what was readable).
    static std::shared_ptr<AnimationClip> FromJson(const std::string& name, const nlohmann::json& j,
                                                   std::string& error);
    // Time in seconds within [0, length]; each track gives what it animates.
    static std::optional<Vec3> SamplePosition(const ClipTrack& t, float time);
    static std::optional<Quat> SampleRotation(const ClipTrack& t, float time);
};

// A condition of a transition: a trigger or bool ("If"), a bool false ("IfNot"),
// or a number compared with a threshold.
struct AnimCondition {
    enum Mode { If, IfNot, Greater, Less, Equals, NotEqual } mode = If;
    std::string parameter;
    float threshold = 0;
};

struct AnimTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimCondition> conditions;
    float duration = 0.15f;  // cross-fade seconds
    float exitTime = -1;     // >= 0: only once the state has played this share of itself
};

struct AnimMotion {
    std::string clip;
    float threshold = 0;
    std::shared_ptr<AnimationClip> resolved;
};

struct AnimState {
    std::string name;
    float speed = 1.0f;
    std::string blendParameter;       // empty: a single clip (motions[0])
    std::vector<AnimMotion> motions;  // sorted by threshold
};

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimParameter> parameters;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int defaultState = 0;

    int FindState(const std::string& name) const;
    static std::shared_ptr<AnimatorController> FromJson(const std::string& name, const nlohmann::json& j,
                                                        std::string& error);
};

// Loads clips and controllers from the content folder once and keeps them.
class AnimationLibrary {
public:
    // nullptr (and one logged error) when missing or unreadable.
    static std::shared_ptr<AnimationClip> Clip(const std::string& name);
    static std::shared_ptr<AnimatorController> Controller(const std::string& name);
    // Forgets everything (tests that write their own files).
    static void Clear();
};

}  // namespace platform
