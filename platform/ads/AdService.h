#pragma once
// The advertising service. This build shows the house's own local cards, never
// anything from the network: banners at the top or bottom left, an interstitial the
// player closes, and a rewarded card whose reward is granted, on the main thread,
// only when it has been watched to its end. The player is asked for consent once, by
// the first full-screen card asked for (at a break in play: a resume, a closed panel,
// "Watch AD"); banners asked for before the answer wait for it, so the question never
// covers the first screen (the menu). Advertising can be turned off in the options. Both choices live in the settings
// store. Every request may show nothing (turned off, no consent yet, a card already up).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace platform {

class SceneObject;
class Text;
class Button;

enum class AdCard { None, Consent, Interstitial, Rewarded };
enum class BannerPlace { Top, AdaptiveTop, BottomLeftRectangle };

class AdService final : public EngineModule {
public:
    explicit AdService(Engine& engine);
    ~AdService() override;
    static AdService* Of(Engine& engine);
    static AdService* Current();

    static constexpr const char* kEnabledKey = "ADS_ENABLED";  // int, 1 (default) or 0
    static constexpr const char* kConsentKey = "ADS_CONSENT";  // int, 0 not asked, 1 given, 2 refused

    // Seconds (real time) a rewarded card runs before its reward; an interstitial
    // offers its close button after interstitialCloseDelay.
    float rewardedLength = 5.0f;
    float interstitialCloseDelay = 1.0f;
    // At most one interstitial per this many seconds of play (game time: a paused game
    // hardly counts); the first comes after as long a stretch of play.
    float interstitialSpacing = 180.0f;

    bool enabled() const;
    void SetEnabled(bool on);
    int consent() const;
    void GiveConsent();
    void RefuseConsent();

    void HideAllBanners();
    bool ShowBanner(BannerPlace place, float width = 0);
    // Nothing when the last one came less than interstitialSpacing seconds of play ago.
    bool ShowInterstitial();
    float playSinceInterstitial() const { return sinceInterstitial_; }
    // onReward runs once, in a later frame, if and only if the card is watched to its end.
    bool ShowRewarded(std::function<void()> onReward);
    // The player closes the card on screen; a rewarded card closed early grants nothing.
    void CloseCard();

    AdCard card() const { return card_; }
    float cardSeconds() const { return cardTime_; }
    const std::vector<BannerPlace>& banners() const { return banners_; }
    bool CanClose() const;
    // Where a banner is on the screen (pixels, y up, as last laid out) and whether it is
    // drawn: the rectangle stays out of the frame while it would cover something the
    // player uses (platform/ui/SafeArea.h).
    Vec4 BannerScreenRect(BannerPlace place) const;
    bool BannerDrawn(BannerPlace place) const;

    void OnPreUpdate() override;
    void OnObjectDestroying(SceneObject& o) override;

private:
    // `retry` is the request itself: asked for consent first, it runs once the player agrees.
    bool MayShow(std::function<void()> retry = {});
    void Open(AdCard c);
    void EnsureView();
    void RefreshView();
    void DropView();
    // The strip the UI keeps clear for the top banner, for the current screen.
    void ReserveTop();

    Engine& engine_;
    AdCard card_ = AdCard::None;
    float cardTime_ = 0;
    std::function<void()> reward_;
    std::function<void()> afterConsent_;  // the request that brought the consent card
    std::vector<BannerPlace> banners_;
    std::vector<BannerPlace> awaitingConsent_;  // banners asked for before the question
    float adaptiveWidth_ = 0;
    int cardCount_ = 0;
    float sinceInterstitial_ = 0;
    // The overlay objects (kept across scene loads).
    Ref<SceneObject> root_, panel_, closeBtn_, acceptBtn_, declineBtn_, bannerTop_, bannerBottom_;
    Ref<Text> title_, body_, timer_;
};

}  // namespace platform
