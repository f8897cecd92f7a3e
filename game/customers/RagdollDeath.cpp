/*
 * Each activation plays one random scream and starts a routine that waits three seconds, blinks
 * the renderers for about two and destroys the object. Missing clips or a missing audio source
 * only log a warning; the body still goes.
 */
#include "game/customers/RagdollDeath.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

MINIMART_COMPONENT(RagdollDeath)

using namespace platform;

void RagdollDeath::OnEnable() {
    if (deathScreams.empty()) {
        Log::Warning("RagdollDeath on " + gameObject().name + ": no scream clips");
    } else if (death_AD) {
        death_AD->clip = deathScreams[size_t(Random::Range(0, int(deathScreams.size())))];
        death_AD->Play();
    } else {
        Log::Warning("RagdollDeath on " + gameObject().name + ": no audio source for the scream");
    }
    StartCoroutine(FlickerCoroutine(3));
}

bool RagdollDeath::VisibleAt(float t, float T) {
    // The ease-in starts slowly: t = 0 gives f = 15, t = 0.5 gives e of about 0.29 and f of about
    // 20.9, and t = 1 gives f = 35.
    float e = std::clamp(1.0f - std::cos(t * glm::pi<float>() * 0.5f), 0.0f, 1.0f);
    float f = 15.0f + 20.0f * e;
    return std::sin(f * T) > 0;
}

Routine RagdollDeath::FlickerCoroutine(float delayBeforeStart) {
    co_await WaitForSeconds(delayBeforeStart);
    std::vector<MeshRenderer*> found;
    gameObject().GetComponentsInChildren<MeshRenderer>(found);
    if (found.empty()) {
        Destroy(&gameObject());
        co_return;
    }
    // Weak: a part knocked off and destroyed meanwhile must not be touched.
    std::vector<Ref<MeshRenderer>> renderers(found.begin(), found.end());
    float t = 0;
    while (t < 1) {
        bool on = VisibleAt(t, Time::time());
        for (auto& r : renderers)
            if (r) r->SetEnabled(on);
        // Half the frame time is added per frame, so going from 0 to 1 takes about two seconds.
        t += Time::deltaTime() * 0.5f;
        co_await NextFrame();
    }
    for (auto& r : renderers)
        if (r) r->SetEnabled(false);
    Destroy(&gameObject());
}
