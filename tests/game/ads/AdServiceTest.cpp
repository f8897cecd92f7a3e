#include <gtest/gtest.h>

#include "game/ads/AdsManager.h"
#include "platform/ads/AdService.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/Settings.h"
#include "support/TempDir.h"

using namespace platform;

class AdServiceTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    AdService& ads = *AdService::Of(engine);
    // The spacing between interstitials has its own test.
    void SetUp() override { ads.interstitialSpacing = 0; }
    void Seconds(float s) {
        for (int i = 0; i < int(s / 0.02f + 0.5f); ++i) engine.Step(0.02f);
    }
};

TEST_F(AdServiceTest, ConsentIsAskedOnceAndRefusalShowsNothingAfter) {
    int rewards = 0;
    EXPECT_FALSE(ads.ShowRewarded([&] { ++rewards; }));
    EXPECT_EQ(ads.card(), AdCard::Consent);
    ads.RefuseConsent();
    EXPECT_EQ(ads.card(), AdCard::None);
    AdsManager::ShowRewarded([&] { ++rewards; });
    AdsManager::ShowInterstitial();
    AdsManager::ShowTopBanner();
    EXPECT_EQ(ads.card(), AdCard::None);  // not asked again
    EXPECT_TRUE(ads.banners().empty());
    Seconds(6);
    EXPECT_EQ(rewards, 0);
}

// The first request asks for consent; once the player agrees, the card asked for runs.
TEST_F(AdServiceTest, TheRequestedCardRunsAfterConsent) {
    int rewards = 0;
    EXPECT_FALSE(ads.ShowRewarded([&] { ++rewards; }));
    EXPECT_EQ(ads.card(), AdCard::Consent);
    ads.GiveConsent();
    EXPECT_EQ(ads.card(), AdCard::Rewarded);
    Seconds(ads.rewardedLength + 0.5f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdServiceTest, RewardOnlyAtTheEndAndOnlyOnce) {
    ads.GiveConsent();
    int rewards = 0;
    ASSERT_TRUE(ads.ShowRewarded([&] { ++rewards; }));
    EXPECT_FALSE(ads.ShowInterstitial());  // one card at a time
    Seconds(4.9f);
    EXPECT_EQ(rewards, 0);
    Seconds(0.2f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ads.card(), AdCard::None);
    Seconds(6);
    EXPECT_EQ(rewards, 1);
    // Real time counts, so a paused game still finishes the card.
    engine.time().timeScale = 0.001f;
    ASSERT_TRUE(ads.ShowRewarded([&] { ++rewards; }));
    Seconds(5.1f);
    EXPECT_EQ(rewards, 2);
}

TEST_F(AdServiceTest, InterstitialClosesAfterItsDelayAndBannersStack) {
    ads.GiveConsent();
    ASSERT_TRUE(ads.ShowInterstitial());
    ads.CloseCard();
    EXPECT_EQ(ads.card(), AdCard::Interstitial);  // not yet
    Seconds(1.1f);
    ads.CloseCard();
    EXPECT_EQ(ads.card(), AdCard::None);
    AdsManager::ShowTopBanner();
    AdsManager::ShowAdaptiveTopBanner(900);
    AdsManager::ShowBottomLeftRectangleBanner();
    AdsManager::ShowTopBanner();
    EXPECT_EQ(ads.banners().size(), 3u);
    AdsManager::HideAllBanners();
    EXPECT_TRUE(ads.banners().empty());
    ads.SetEnabled(false);
    EXPECT_FALSE(ads.ShowInterstitial());
    EXPECT_EQ(engine.settings().GetInt(AdService::kEnabledKey, 1), 0);
}

// A banner never brings the question (the menu asks for one on the first run): it waits,
// and shows once the player agrees when the first full-screen card asks; refused or
// hidden meanwhile, it never shows.
TEST_F(AdServiceTest, BannersWaitForTheAnswerTheFirstCardAsksFor) {
    AdsManager::ShowTopBanner();
    AdsManager::ShowBottomLeftRectangleBanner();
    EXPECT_EQ(ads.card(), AdCard::None);
    EXPECT_TRUE(ads.banners().empty());
    EXPECT_EQ(ads.consent(), 0);
    EXPECT_FALSE(ads.ShowInterstitial());
    EXPECT_EQ(ads.card(), AdCard::Consent);
    ads.GiveConsent();
    EXPECT_EQ(ads.card(), AdCard::Interstitial);
    EXPECT_EQ(ads.banners(), (std::vector<BannerPlace>{BannerPlace::Top, BannerPlace::BottomLeftRectangle}));

    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "hidden before the answer");
        testsupport::TempDir fresh;
        StandardEngine e{EngineConfig{.dataDir = fresh.str()}};
        AdService& a = *AdService::Of(e);
        a.ShowBanner(BannerPlace::Top);
        a.ShowRewarded([] {});
        if (refuse) {
            a.RefuseConsent();
        } else {
            a.HideAllBanners();
            a.GiveConsent();
        }
        EXPECT_TRUE(a.banners().empty());
    }
}

// One interstitial per three minutes of play at most, the first after three minutes too;
// paused time hardly counts.
TEST_F(AdServiceTest, InterstitialsAreSpacedByThreeMinutesOfPlay) {
    ads.interstitialSpacing = 180;
    ads.GiveConsent();
    Seconds(179);
    EXPECT_FALSE(ads.ShowInterstitial());
    Seconds(1.1f);
    ASSERT_TRUE(ads.ShowInterstitial());
    Seconds(1.1f);
    ads.CloseCard();
    engine.time().timeScale = 0.001f;
    Seconds(300);
    EXPECT_FALSE(ads.ShowInterstitial());
    engine.time().timeScale = 1;
    Seconds(178);
    EXPECT_FALSE(ads.ShowInterstitial());
    Seconds(1);
    EXPECT_TRUE(ads.ShowInterstitial());
}
