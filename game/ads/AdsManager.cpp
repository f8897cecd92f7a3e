/*
 * Passes the game's advertising requests on to the platform's current ad service, and drops them
 * when there is none. Banner and rewarded requests go straight through, while an interstitial must
 * first get past InterstitialBlocker. The options switch changes the same service's enabled state
 * and then redraws its label from it, so the service holds the only copy of that setting.
 */
#include "game/ads/AdsManager.h"

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/ui/TutorialManager.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/MethodBinding.h"
#include "platform/ui/Text.h"

using platform::AdService;
using platform::BannerPlace;
using platform::Engine;
using platform::FocusScope;
using platform::Log;
using platform::Scene;

void AdsManager::HideAllBanners() {
    if (auto* s = AdService::Current()) s->HideAllBanners();
}
void AdsManager::ShowTopBanner() {
    if (auto* s = AdService::Current()) s->ShowBanner(BannerPlace::Top);
}
void AdsManager::ShowAdaptiveTopBanner(float width) {
    if (auto* s = AdService::Current()) s->ShowBanner(BannerPlace::AdaptiveTop, width);
}
void AdsManager::ShowBottomLeftRectangleBanner() {
    if (auto* s = AdService::Current()) s->ShowBanner(BannerPlace::BottomLeftRectangle);
}
// The checks run in order and the first obstacle found is returned as text. A missing manager,
// tutorial, cashier or player counts as no obstacle, so a scene without them does not block the
// ad.
std::string AdsManager::InterstitialBlocker() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->tutorialManager && !gm->tutorialManager->IsComplete()) return "the tutorial runs";
    if (gm && gm->cashierInteractableScript && !gm->cashierInteractableScript->customersDesk.empty())
        return "a customer is at the counter";
    Engine* e = Engine::CurrentOrNull();
    if (!e) return {};
    const Scene& scene = e->activeScene();
    if (auto* player = scene.FindComponent<PlayerInteract>(); player && player->isFocused())
        return "the player serves at the desk";
    // Every panel the player works (shop, price, pause, options, the desk's keypads, rewards)
    // is a focus scope; the ad card's own is not in the store's scene.
    for (FocusScope* panel : scene.FindComponents<FocusScope>())
        if (panel->isActiveAndEnabled()) return "the panel " + panel->gameObject().name + " is up";
    return {};
}

void AdsManager::ShowInterstitial() {
    auto* s = AdService::Current();
    if (!s) return;
    std::string blocker = InterstitialBlocker();
    // The reason goes only to the debug log; the caller gets no sign that nothing was shown.
    if (!blocker.empty()) {
        Log::Debug("AdsManager: no interstitial now: " + blocker);
        return;
    }
    s->ShowInterstitial();
}
void AdsManager::ShowRewarded(std::function<void()> onReward) {
    // Without a service the callback is dropped and never runs, so no reward is given.
    if (auto* s = AdService::Current()) s->ShowRewarded(std::move(onReward));
}

MINIMART_COMPONENT(AdsToggle)

MINIMART_METHODS(AdsToggle) {
    // Bindings refer to these methods by the strings, so renaming one means changing whatever
    // binds to it.
    m("SetAdsEnabled", &AdsToggle::SetAdsEnabled);
    m("ToggleAds", &AdsToggle::ToggleAds);
}

void AdsToggle::SetAdsEnabled(bool on) {
    if (auto* s = AdService::Current()) s->SetEnabled(on);
    ShowState();
}

void AdsToggle::ToggleAds() {
    auto* s = AdService::Current();
    // Without a service there is no state to invert, so the label is left as it is.
    if (s) SetAdsEnabled(!s->enabled());
}

void AdsToggle::ShowState() {
    auto* s = AdService::Current();
    // The label shows what the service reports, not what was asked for; no service reads as "Ads:
    // Off".
    if (label) label->SetText(s && s->enabled() ? "Ads: On" : "Ads: Off");
}
