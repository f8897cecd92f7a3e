#pragma once
// One loading screen: loads the next scene in the background, holds it back until
// the bar has filled smoothly, plays its background clip while it runs (effects,
// ambience and voices silent), and may show advertisement banners.

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"

class Loading : public platform::Behaviour<Loading> {
public:
    bool showAds = false;
    platform::AudioClip bgClip;
    platform::Ref<platform::Image> filler_image;
    std::string nextSceneName;
    float fillSpeed = 0.02f;
    std::shared_ptr<platform::AsyncSceneLoad> asyncLoad;

    void ActivateLoading();
    void DeactivateLoading();
    // Moves the image's fill towards the target by at most speed x the unscaled fixed
    // step each frame; never lowers it. A speed of 0 or less fills at once.
    platform::Routine SmoothFill(platform::Image* image, float targetFillAmount, float speed);

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    platform::Routine LoadAsyncScene();
    platform::Routine DeactivateLoadingCo();
};
