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
    static void ShowInterstitial();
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
