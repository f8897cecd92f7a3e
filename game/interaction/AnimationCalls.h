#pragma once
// Plays a named clip (a box lid) or a named state (the main door) on the animation
// component of an object. The animation layer is optional at build time: without it
// there is nothing in a scene to animate, and the call is logged instead.

#include <string>

namespace platform {
class SceneObject;
}

// True when the object had a player that knew the clip.
bool PlayAnimationClip(platform::SceneObject* obj, const std::string& clip);
bool PlayAnimatorState(platform::SceneObject* obj, const std::string& state);
