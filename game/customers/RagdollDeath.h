#pragma once
// A lifeless body: it screams once, lies still for a moment, blinks out faster
// and faster, and removes itself (about 5 s of game time in all).

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/render/MeshRenderer.h"

class RagdollDeath : public platform::Behaviour<RagdollDeath> {
public:
    platform::Ref<platform::AudioSource> death_AD;
    std::vector<platform::AudioClip> deathScreams;

    void Fields(platform::FieldVisitor& v) override {
        v("death_AD", death_AD);
        v("deathScreams", deathScreams);
    }

    void OnEnable() override;
    platform::Routine FlickerCoroutine(float delayBeforeStart);

    // The blink rule: renderers are on at game time `T` when sin(f T) > 0, with f
    // rising from 15 to 35 rad/s along an ease-in curve of the progress t (0..1).
    static bool VisibleAt(float t, float T);
};
