#pragma once
// The store's advertising calls, over the platform's advertising service. Each may
// show nothing (advertising off, no consent, a card already up); callers rely on
// nothing else. The reward runs on the frame loop, only for a card watched to its end.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {
class Text;
}

class AdsManager {
public:
    static void HideAllBanners();
    static void ShowTopBanner();
    static void ShowAdaptiveTopBanner(float width);
    static void ShowBottomLeftRectangleBanner();
    // Shown only at a break in play: never while the tutorial runs, while a customer
    // waits at the counter or the player serves at the desk, or while a panel the player
    // opened is up; the service adds its own spacing (one per three minutes of play).
    // At any other time the request shows nothing and the caller goes on.
    static void ShowInterstitial();
    // Why now is no moment for an interstitial; empty when it is.
    static std::string InterstitialBlocker();
    static void ShowRewarded(std::function<void()> onReward);
};

// The options switch for advertising: bindable buttons and an optional label.
class AdsToggle : public platform::Behaviour<AdsToggle> {
public:
    platform::Ref<platform::Text> label;
    void Fields(platform::FieldVisitor& v) override { v("label", label); }
    void Start() override { ShowState(); }

    void SetAdsEnabled(bool on);
    void ToggleAds();
    void ShowState();
};
