// An interstitial comes only at a break in play: in the real store, a request while the
// tutorial runs, a customer waits at the counter, the player serves at the desk or a
// panel the player opened is up shows nothing, and the same request once that is over
// shows the card.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/ui/TutorialManager.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/storage/AtomicFile.h"
#include "support/RealStoreTest.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

namespace {

class InterstitialMoments : public testsupport::RealStoreTest {
protected:
    AdService* ads = nullptr;

    void SetUp() override {
        if (!FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "the store's content is not there";
        // A later run, the tutorial done.
        WriteFileAtomically(
            dir.file("gamedata.json"),
            json{{"shopLevel", 1}, {"currentShopPoints", 0}, {"tutorialtasknumber", 5}}.dump());
        ASSERT_TRUE(StartStore(5));
        ads = AdService::Of(*engine);
        ads->GiveConsent();
        ads->interstitialSpacing = 0;  // the spacing has its own test
        Seconds(0.1f);
    }
    void Seconds(float s) {
        for (int i = 0; i < int(s / 0.02f + 0.5f); ++i) engine->Step(0.02f);
    }
};

}  // namespace

TEST_F(InterstitialMoments, NoneWhileThePlayerIsBusy) {
    struct Case {
        const char* what;
        std::function<void()> begin, end;
    };
    InteractableObjects* desk = GameManager::instance->cashierInteractableScript.Get();
    ASSERT_NE(desk, nullptr);
    auto panel = [&](const char* path) -> Case {
        return {path, [=, this] { Obj(path)->SetActive(true); }, [=, this] { Obj(path)->SetActive(false); }};
    };
    const Case cases[] = {
        {"the tutorial runs", [] { GameManager::instance->tutorialManager->currenttask = 2; },
         [] { GameManager::instance->tutorialManager->currenttask = 5; }},
        {"a customer waits at the counter",
         [&] { desk->customersDesk.push_back(Ref<SceneObject>(Obj("Customers/Customer[0]"))); },
         [&] { desk->customersDesk.clear(); }},
        {"the player serves at the desk",
         [this] {
             Do(R"({"approach": "Store/Desk", "distance": 1.3})");
             Do(R"({"tap": "InteractButton"})");
             Seconds(1.5f);
         },
         [this] {
             Do(R"({"key": "Tab"})");
             Seconds(1.5f);
         }},
        panel("HUD/PurchasePanel"),
        panel("HUD/PricePanel"),
        panel("HUD/PausePanel"),
        panel("HUD/Options"),
        panel("HUD/ShopLevelUp"),
        panel("HUD/CashierChange"),
        panel("HUD/CashierCard"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.begin();
        AdsManager::ShowInterstitial();
        EXPECT_EQ(ads->card(), AdCard::None);
        EXPECT_FALSE(AdsManager::InterstitialBlocker().empty());
        c.end();
        AdsManager::ShowInterstitial();
        EXPECT_EQ(ads->card(), AdCard::Interstitial);
        Seconds(ads->interstitialCloseDelay + 0.1f);
        ads->CloseCard();
        ASSERT_EQ(ads->card(), AdCard::None);
    }
}

// Resuming from the pause menu is a break: the card may come, the spacing allowing.
TEST_F(InterstitialMoments, ResumeIsABreakAndTheSpacingHolds) {
    ads->interstitialSpacing = 180;
    Seconds(170);
    Do(R"({"tap": "PauseButton"})");
    Do(R"({"tap": "ResumeButton"})");
    EXPECT_EQ(ads->card(), AdCard::None);  // not yet three minutes of play
    Seconds(11);
    Do(R"({"tap": "PauseButton"})");
    Do(R"({"tap": "ResumeButton"})");
    EXPECT_EQ(ads->card(), AdCard::Interstitial);
    Seconds(1.2f);
    ads->CloseCard();
    Do(R"({"tap": "PauseButton"})");
    Do(R"({"tap": "ResumeButton"})");
    EXPECT_EQ(ads->card(), AdCard::None);
}
