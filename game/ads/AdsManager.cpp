/*
 * Passes the game's advertising calls on to the platform's current AdService, and works the
 * options switch. The service is looked up on every call; with none present the call does nothing,
 * and a reward callback given to it is dropped without running. The switch holds no state of its
 * own: its label is drawn from what the service reports.
 */
#include "game/ads/AdsManager.h"

#include "platform/ads/AdService.h"
#include "platform/ui/MethodBinding.h"
#include "platform/ui/Text.h"

using platform::AdService;
using platform::BannerPlace;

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
void AdsManager::ShowInterstitial() {
    if (auto* s = AdService::Current()) s->ShowInterstitial();
}
void AdsManager::ShowRewarded(std::function<void()> onReward) {
    if (auto* s = AdService::Current()) s->ShowRewarded(std::move(onReward));
}

MINIMART_COMPONENT(AdsToggle)

MINIMART_METHODS(AdsToggle) {
    // Buttons find the methods by these strings, so renaming one breaks its bindings.
    m("SetAdsEnabled", &AdsToggle::SetAdsEnabled);
    m("ToggleAds", &AdsToggle::ToggleAds);
}

void AdsToggle::SetAdsEnabled(bool on) {
    if (auto* s = AdService::Current()) s->SetEnabled(on);
    ShowState();
}

void AdsToggle::ToggleAds() {
    auto* s = AdService::Current();
    if (s) SetAdsEnabled(!s->enabled());
}

void AdsToggle::ShowState() {
    auto* s = AdService::Current();
    // With no service the label reads "Ads: Off".
    if (label) label->SetText(s && s->enabled() ? "Ads: On" : "Ads: Off");
}
