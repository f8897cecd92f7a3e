/*
 * Shows a loading screen while the next scene loads in the background. Enabling it empties the
 * bar, shows banners if asked and starts the load routine, which holds the new scene back until
 * both the load and the bar are complete. The routine then lets the scene activate, hides this
 * object and switches the sound from its pause setting to its resume setting. DeactivateLoading
 * hides the screen without waiting for a load.
 */
#include "game/flow/Loading.h"

#include <algorithm>

#include "game/ads/AdsManager.h"
#include "game/sound/SoundManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"

using platform::Log;

MINIMART_COMPONENT(Loading)

namespace {
// The adaptive banner spans the screen's width, in the banner's own units.
float BannerWidth() {
    int w = platform::Screen::width();
    return w > 0 ? float(w) : 1280.0f;
}
}  // namespace

void Loading::Fields(platform::FieldVisitor& v) {
    v("showAds", showAds);
    v("bgClip", bgClip);
    v("filler_image", filler_image);
    v("nextSceneName", nextSceneName);
    v("fillSpeed", fillSpeed);
}

void Loading::OnEnable() {
    if (filler_image) filler_image->fillAmount = 0;
    if (showAds) {
        AdsManager::HideAllBanners();
        AdsManager::ShowAdaptiveTopBanner(BannerWidth());
        AdsManager::ShowBottomLeftRectangleBanner();
    }
    ActivateLoading();
}

void Loading::ActivateLoading() {
    StartCoroutine(LoadAsyncScene());
    if (SoundManager* s = SoundManager::Instance) {
        s->PlayBGMusic(bgClip, 0.2f);
        s->GamePauseSoundSetting();
    }
}

platform::Routine Loading::SmoothFill(platform::Image* image, float targetFillAmount, float speed) {
    if (!image) co_return;
    // The Ref goes empty if the image is destroyed during a frame's wait, which ends the loop
    // below instead of touching a dead image.
    platform::Ref<platform::Image> img(image);
    // The negated test also catches NaN, which speed <= 0 would let through.
    if (!(speed > 0)) {
        // No speed to fill by: the bar jumps to the target instead of never getting there.
        img->fillAmount = std::max(img->fillAmount, targetFillAmount);
        co_return;
    }
    while (img && img->fillAmount < targetFillAmount) {
        float step = speed * platform::Time::fixedUnscaledDeltaTime();
        img->fillAmount = std::min(img->fillAmount + step, targetFillAmount);
        co_await platform::NextFrame();
    }
}

platform::Routine Loading::LoadAsyncScene() {
    asyncLoad = platform::Engine::Current().LoadSceneAsync(nextSceneName);
    asyncLoad->allowSceneActivation = false;
    // The routine keeps its own handle, so a later load stored in asyncLoad cannot replace the one
    // it waits for.
    auto op = asyncLoad;
    while (!op->isDone) {
        // A progress of 0.9 counts as fully loaded, so 0.45 fills half the bar.
        float p = std::clamp(op->progress / 0.9f, 0.0f, 1.0f);
        co_await SmoothFill(filler_image.Get(), p, fillSpeed);
        // Only a finished load (p = 1) moves on: a bar that is full shows a scene ready to go.
        if (p >= 1.0f) break;
        co_await platform::NextFrame();
    }
    co_await SmoothFill(filler_image.Get(), 1.0f, fillSpeed);
    op->allowSceneActivation = true;
    co_await platform::EndOfFrame();
    gameObject().SetActive(false);
    if (SoundManager* s = SoundManager::Instance) s->GameResumeSoundSetting();
}

void Loading::DeactivateLoading() { StartCoroutine(DeactivateLoadingCo()); }

platform::Routine Loading::DeactivateLoadingCo() {
    co_await platform::EndOfFrame();
    if (showAds) AdsManager::HideAllBanners();
    gameObject().SetActive(false);
}
