/*
 * Looks up the animation component on an object and forwards the name to it, logging at debug
 * level and returning false when there is none.
 */
#include "game/interaction/AnimationCalls.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#if __has_include("platform/anim/Animation.h")
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#define MINIMART_HAS_ANIMATION 1
#endif

bool PlayAnimationClip(platform::SceneObject* obj, const std::string& clip) {
    if (!obj) return false;
#ifdef MINIMART_HAS_ANIMATION
    // The clip player's own result is passed on, so a component that refuses the clip gives false
    // without the log line.
    if (auto* a = obj->GetComponent<platform::Animation>()) return a->Play(clip);
#endif
    platform::Log::Debug(obj->Path() + ": no clip player for \"" + clip + "\"");
    return false;
}

bool PlayAnimatorState(platform::SceneObject* obj, const std::string& state) {
    if (!obj) return false;
#ifdef MINIMART_HAS_ANIMATION
    if (auto* a = obj->GetComponent<platform::Animator>()) {
        // True means an Animator was found and asked; Play's outcome is not examined.
        a->Play(state);
        return true;
    }
#endif
    platform::Log::Debug(obj->Path() + ": no animation controller for \"" + state + "\"");
    return false;
}
