/*
 * Drives the HUD panels, board, prices and adverts of the small test store with simulated taps,
 * looks and waits, then reads back texts, visibility, preferences and game state. Steps go through
 * the fixture's Do, Frames gives the HUD time to update, and Start begins a second run on the same
 * data folder to show what is kept. Preferences are the state shared by tests and game: money,
 * picked prices and the first-run flag live there. One catalogue test builds a bare engine of its
 * own, with no scene loaded.
 */
#include <cmath>

#include "StoreFixture.h"
#include "game/core/ProductLIst.h"
#include "game/customers/Product.h"
#include "game/interaction/ShelfManager.h"
#include "platform/ads/AdService.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/app/Modules.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/weather/WeatherClock.h"

using namespace platform;

// SetUp has already played the start of a first run, so the opening checks read its result. The
// later Start finds isPlayedBefore set and leaves the store closed.
TEST_F(StoreFixture, BoardOpensTheStoreOnTheFirstRunOnly) {
    EXPECT_EQ(GM()->storeState, enums::StoreState::open);
    EXPECT_EQ(PlayerPrefs::GetInt("isPlayedBefore"), 1);
    EXPECT_EQ(Money(), 300.0f);
    // Sixty frames of 0.02 s are 1.2 s, after which the board has come to rest.
    Frames(60);
    EXPECT_NEAR(Obj("Store/Board")->transform().eulerAngles().y, 180.0f, 0.01f);
    Start();
    EXPECT_EQ(GM()->storeState, enums::StoreState::closed);
    Frames(60);
    // The angle may come back as 0 or as just under 360. Adding 1 before the modulo makes both
    // land near 1: 359.999 becomes 360.999, then 0.999.
    EXPECT_NEAR(std::fmod(Obj("Store/Board")->transform().eulerAngles().y + 1.0f, 360.0f), 1.0f, 0.01f);
}

TEST_F(StoreFixture, BoardTapsToggleTheStore) {
    // The data folder is new, so the store starts open and the first tap closes it.
    Do(R"({"approach": "Store/Board", "distance": 1.0})");
    Do(R"({"tap": "InteractButton"})");
    EXPECT_EQ(GM()->storeState, enums::StoreState::closed);
    Do(R"({"wait": 1.1})");
    EXPECT_NEAR(std::fmod(Obj("Store/Board")->transform().eulerAngles().y + 1.0f, 360.0f), 1.0f, 0.01f);
    Do(R"({"tap": "InteractButton"})");
    EXPECT_EQ(GM()->storeState, enums::StoreState::open);
}

// The two answers are independent: the buy button is interactable by level alone, while the game
// manager is handed the shelf by money alone. The second and third cases each fail just one of the
// two conditions.
TEST_F(StoreFixture, ShelfSpotOffersFollowLevelAndMoney) {
    struct Case {
        const char* spot;
        float money;
        const char* level;
        bool interactable;
        bool offered;
    };
    const Case cases[] = {
        {"Store/ShelfSpotA", 300, "Unlocked", true, true},
        {"Store/ShelfSpotA", 150, "Unlocked", true, false},           // level reached, too dear
        {"Store/ShelfSpotB", 300, "Unlock at Level 3", false, true},  // affordable, level too low
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spot) + " " + std::to_string(c.money));
        // Looking away hides the panel, so each approach starts afresh. The two fields are cleared
        // by hand, or an offer left from the case before would pass for one made by this case.
        Do(R"({"look": [180, 0]})");
        GM()->shelfToSpawn = nullptr;
        GM()->currentSpawnerId = 0;
        PlayerPrefs::SetFloat("PREF_MONEY_COUNT", c.money);
        Do(std::string(R"({"approach": ")") + c.spot + R"(", "distance": 1.0})");
        Frames(1);
        EXPECT_TRUE(Shown("HUD/ShelfBuyPanel"));
        EXPECT_EQ(TextOf("HUD/ShelfBuyPanel/Level"), c.level);
        InteractableObjects* spot = Inter(c.spot);
        EXPECT_EQ(TextOf("HUD/ShelfBuyPanel/Cash"), std::to_string(spot->shelfPrice));
        EXPECT_EQ(UI()->buyShelfButton->interactable, c.interactable);
        EXPECT_TRUE(Shown("HUD/ShelfBuyPanel/BuyButton"));
        EXPECT_FALSE(Shown("HUD/ShelfBuyPanel/WatchAdButton"));
        EXPECT_EQ(Obj("HUD/ShelfBuyPanel/Icon")->GetComponent<Image>()->spriteName, spot->shelficonSprite);
        EXPECT_EQ(bool(GM()->shelfToSpawn), c.offered);
        if (c.offered) {
            EXPECT_EQ(GM()->currentSpawnerId, spot->spawnerID);
            EXPECT_EQ(GM()->buyShelfPrice, spot->shelfPrice);
            EXPECT_EQ(GM()->shelfSpawnerObj.Get(), &spot->gameObject());
        }
    }
    Do(R"({"look": [180, 0]})");
    EXPECT_FALSE(Shown("HUD/ShelfBuyPanel"));
}

TEST_F(StoreFixture, BuyingAShelfAtASpot) {
    // 150 is below the price of 200, so the tap must change neither the money nor the list of
    // shelves.
    PlayerPrefs::SetFloat("PREF_MONEY_COUNT", 150);
    Do(R"({"approach": "Store/ShelfSpotA", "distance": 1.0})");
    Do(R"({"tap": "BuyButton"})");  // too little money: the purchase panel instead
    EXPECT_TRUE(Shown("HUD/PurchasePanel"));
    EXPECT_EQ(Money(), 150.0f);
    EXPECT_EQ(GM()->shelfes.size(), 0u);

    PlayerPrefs::SetFloat("PREF_MONEY_COUNT", 300);
    // The player still faces the spot; a frame passes so that the offer can follow the new amount
    // before the tap.
    Frames(1);
    Do(R"({"tap": "BuyButton"})");
    // 300 less the price of 200.
    EXPECT_EQ(Money(), 100.0f);
    ASSERT_EQ(GM()->shelfes.size(), 1u);
    EXPECT_EQ(GM()->shelfes[0]->gameObject().name, "ShelfUnit");
    EXPECT_NEAR(glm::distance(GM()->shelfes[0]->transform().position(), Vec3(-8, 0, 4)), 0.0f, 1e-4f);
    EXPECT_FALSE(Obj("Store/ShelfSpotA")->activeSelf());
    EXPECT_FALSE(Shown("HUD/ShelfBuyPanel"));
    // The sale must outlast the run: after the restart spot A is still gone, while spot B, never
    // bought, stands there.
    EXPECT_EQ(PlayerPrefs::GetInt("Spawner1"), 1);
    Start();
    EXPECT_FALSE(Obj("Store/ShelfSpotA")->activeSelf());
    EXPECT_TRUE(Obj("Store/ShelfSpotB")->activeSelf());
}

TEST_F(StoreFixture, PricePanelShowsAndStoresThePrice) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[0]/PriceTag"), "2.75$");
    // A section with no product in it shows a dash where the price would be.
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[1]/PriceTag"), " - $");
    Do(R"({"tap": "PriceButton"})");
    EXPECT_TRUE(Shown("HUD/PricePanel"));
    // The view is locked while the panel is open and freed again by the confirmation.
    EXPECT_FALSE(UI()->cameraLook->enabled());
    Slider* slider = UI()->sliderPrice.Get();
    EXPECT_FLOAT_EQ(slider->value(), 2.75f);
    EXPECT_EQ(Obj("HUD/PricePanel/Icon")->GetComponent<Image>()->spriteName, "AppleIcon");

    struct Case {
        float price;
        const char* shown;
        const char* profit;
    };
    // Profit is the price less the cost of 2.00, so 2.50 gives 0.50 and 1.50 gives -0.50: selling
    // at a loss is allowed. The order matters, because the last price, 1.50, is the one confirmed
    // below.
    const Case cases[] = {{2.5f, "2.50", "0.50"}, {1.5f, "1.50", "-0.50"}};
    for (const Case& c : cases) {
        slider->SetValue(c.price);
        EXPECT_EQ(TextOf("HUD/PricePanel/Cost"), "2.00");
        EXPECT_EQ(TextOf("HUD/PricePanel/Price"), c.shown);
        EXPECT_EQ(TextOf("HUD/PricePanel/Profit"), c.profit);
        EXPECT_EQ(TextOf("HUD/PricePanel/Market"), "3.00");
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ApplePREF_PICKED_PRICE"), c.price);
    }
    // Stored at once, but the shelves show it only after the confirmation.
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[0]/PriceTag"), "2.75$");
    Do(R"({"tap": "Confirm"})");
    EXPECT_FALSE(Shown("HUD/PricePanel"));
    EXPECT_TRUE(UI()->cameraLook->enabled());
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[0]/PriceTag"), "1.50$");
    EXPECT_FLOAT_EQ(GM()->GetProductPrice("Apple"), 1.5f);
}

// A price is whole cents: what the slider stores is what the panel and the tags show, a
// price stored with more decimals (an older game's drag) is kept to the cent when read and
// the log names the product, and a sale totals the tags scanned.
TEST_F(StoreFixture, PricesAreWholeCentsAndASaleTotalsItsTags) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"tap": "PriceButton"})");
    // 2.3371 goes to the nearest cent, 2.34. The stored value is compared exactly, so it has to be
    // the very float that 2.34 gives, not merely one that prints alike.
    UI()->sliderPrice->SetValue(2.3371f);
    EXPECT_EQ(TextOf("HUD/PricePanel/Price"), "2.34");
    EXPECT_EQ(PlayerPrefs::GetFloat("ApplePREF_PICKED_PRICE"), 2.34f);
    Do(R"({"tap": "Confirm"})");

    // Written past the slider, so nothing rounds it on the way in: 188.75 cents, which must be
    // read as 189.
    PlayerPrefs::SetFloat("ApplePREF_PICKED_PRICE", 1.8875f);
    PlayerPrefs::Save();
    // Capturing begins before the restart, so the warning is caught whether it comes while the
    // store loads or at the first price lookup.
    platform::LogCapture log;
    Start();
    EXPECT_EQ(GM()->GetProductPrice("Apple"), 1.89f);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "price of Apple"));
    // The rounded price is also written back, replacing the one with more decimals.
    EXPECT_EQ(PlayerPrefs::GetFloat("ApplePREF_PICKED_PRICE"), 1.89f);
    Frames(2);
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[0]/PriceTag"), "1.89$");
    // Each call adds to the running total, as one scanned item does.
    for (int i = 0; i < 3; ++i) GM()->SetTotal(GM()->GetProductPrice("Apple"));
    // Compared in whole cents, since adding 1.89 three times in floats need not give exactly the
    // float 5.67.
    EXPECT_EQ(GameManager::Cents(GM()->_total), 3 * 189);
    EXPECT_EQ(TextOf("HUD/Total"), "5.67$");
}

// The panel shows the product it opens for, even when the slider already stands at that
// product's price (no change is reported then).
TEST_F(StoreFixture, PricePanelRefreshesForEveryProductShown) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"tap": "PriceButton"})");
    // Apple takes the price of Water here, so the slider does not have to move when the product
    // changes below.
    UI()->sliderPrice->SetValue(1.8f);  // what Water sells for
    Do(R"({"tap": "Confirm"})");
    // The product is set by hand instead of walking up to a shelf of water. ShowPricePanel then
    // has to fill in every text itself: 1.80 less the cost of 1.50 leaves 0.30.
    UI()->productName = "Water";
    UI()->ShowPricePanel();
    EXPECT_EQ(TextOf("HUD/PricePanel/Cost"), "1.50");
    EXPECT_EQ(TextOf("HUD/PricePanel/Price"), "1.80");
    EXPECT_EQ(TextOf("HUD/PricePanel/Profit"), "0.30");
    EXPECT_EQ(TextOf("HUD/PricePanel/Market"), "2.00");
    // The mark on the slider stands at the market price of the product shown.
    EXPECT_TRUE(UI()->sliderPrice->showMark);
    EXPECT_FLOAT_EQ(UI()->sliderPrice->markValue, 2.0f);
}

// Closing without confirming keeps the price the slider stored, and the tags follow it at
// once: a tag never shows one price while customers pay another.
TEST_F(StoreFixture, ClosingThePricePanelKeepsThePriceAndTheTagsFollow) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"tap": "PriceButton"})");
    UI()->sliderPrice->SetValue(2.25f);
    UI()->HidePricePanel();
    EXPECT_FALSE(Shown("HUD/PricePanel"));
    EXPECT_FLOAT_EQ(GM()->GetProductPrice("Apple"), 2.25f);
    EXPECT_EQ(TextOf("Store/FruitShelf/Section[0]/PriceTag"), "2.25$");
}

// The slider stores under the name of the product in view. Looking away empties that name, so a
// change that comes afterwards must not create a price for the product last seen.
TEST_F(StoreFixture, PriceSliderStoresNothingOnceTheViewLeaves) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"look": [180, 0]})");
    EXPECT_FALSE(Shown("HUD/PriceButton"));
    EXPECT_EQ(UI()->productName, "");
    UI()->sliderPrice->SetValue(7);
    EXPECT_FALSE(PlayerPrefs::HasKey("ApplePREF_PICKED_PRICE"));
}

TEST_F(StoreFixture, PauseCrawlsAndResumeRestores) {
    Do(R"({"tap": "PauseButton"})");
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    EXPECT_TRUE(Shown("HUD/PausePanel"));
    double before = engine->time().time;
    // Fifty frames of 0.02 s are one second, which at a scale of 0.001 moves the game clock by
    // 0.001 s: paused time crawls but does not stand still.
    Frames(50);
    EXPECT_NEAR(engine->time().time - before, 0.001, 1e-6);
    AdService::Of(*engine)->GiveConsent();
    // With consent given and no spacing required, neither can hold back the card that resuming
    // asks for.
    AdService::Of(*engine)->interstitialSpacing = 0;  // the first interstitial of the run
    Do(R"({"tap": "Resume"})");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Shown("HUD/PausePanel"));
    // Resuming shows an interstitial, which the player may close after a moment.
    EXPECT_EQ(AdService::Of(*engine)->card(), AdCard::Interstitial);
    EXPECT_FALSE(Shown("AdsOverlay/AdCard/AdClose"));
    Do(R"({"wait": 1.1})");
    Do(R"({"tap": "AdClose"})");
    EXPECT_EQ(AdService::Of(*engine)->card(), AdCard::None);
}

// Escape pauses and Escape resumes; the gamepad's Start does the same, and its B too.
TEST_F(StoreFixture, EscapeAndThePadResumeFromPause) {
    AdService::Of(*engine)->SetEnabled(false);  // no interstitial over the store
    const char* resumeKeys[] = {R"({"key": "Escape"})", R"({"pad": "start"})", R"({"pad": "b"})"};
    for (const char* resume : resumeKeys) {
        SCOPED_TRACE(resume);
        // Each pass ends with the game running again, so this key press pauses every time.
        Do(R"({"key": "Escape"})");
        EXPECT_TRUE(Shown("HUD/PausePanel"));
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
        Do(resume);
        EXPECT_FALSE(Shown("HUD/PausePanel"));
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    }
}

// A new hint replaces the text but does not cancel the timer of the one before. The first hint,
// shown at 0 s, closes the panel at 4 s even though the second, shown at 2 s, asked for 4 s of its
// own: still open at 3.9 s, closed at 4.1 s.
TEST_F(StoreFixture, TimedHintsCloseAtTheEndOfTheFirst) {
    UI()->ShowHintPanel("first", 4.0f);
    Do(R"({"wait": 2})");
    UI()->ShowHintPanel("second", 4.0f);
    EXPECT_EQ(TextOf("HUD/HintPanel/HintText"), "second");
    Do(R"({"wait": 1.9})");
    EXPECT_TRUE(Shown("HUD/HintPanel"));
    Do(R"({"wait": 0.2})");
    EXPECT_FALSE(Shown("HUD/HintPanel"));  // the first hint's end
    Do(R"({"wait": 2})");                  // and the second's
    // By now 6.1 s have passed, beyond the second hint's end at 6 s, so no old timer is left to
    // close this one. Passing true instead of a duration keeps the hint open.
    UI()->ShowHintPanel("stays", true);
    Do(R"({"wait": 5})");
    EXPECT_TRUE(Shown("HUD/HintPanel"));
}

TEST_F(StoreFixture, HudShowsMoneyClockAndWeather) {
    const std::pair<float, const char*> money[] = {
        {250.5f, "250.50$"}, {0.0f, "0.00$"}, {1234.567f, "1234.57$"}};
    for (auto [value, text] : money) {
        // The amount is written straight to the preferences; the HUD picks it up in the frame that
        // follows.
        PlayerPrefs::SetFloat("PREF_MONEY_COUNT", value);
        Frames(1);
        EXPECT_EQ(TextOf("HUD/Money"), text);
    }
    for (const char* t : {"HUD/Received", "HUD/Total", "HUD/Change", "HUD/Give"})
        EXPECT_EQ(TextOf(t), "0.00$");
    // Without the swing the temperature stays at exactly the value set.
    WeatherClock::instance->temperatureSwing = 0;
    WeatherClock::instance->temperature = 21;
    // The extra 0.001 h is 3.6 s, which lifts the time clear of the minute's edge. Without it a
    // float just under 7:05 could be shown as 7:04.
    WeatherClock::instance->SetTimeOfDay(7 + 5 / 60.0f + 0.001f);
    Frames(1);
    EXPECT_EQ(TextOf("HUD/WeatherTime"), "7:05");
    EXPECT_EQ(TextOf("HUD/WeatherTemperature"), "21\u00b0");
    WeatherClock::instance->SetTimeOfDay(14.5f + 0.001f);
    Frames(1);
    EXPECT_EQ(TextOf("HUD/WeatherTime"), "14:30");
    UI()->UpdateShopLevel(4, 0.25f, true);
    EXPECT_EQ(TextOf("HUD/Level"), "Shop Level 4");
}

TEST_F(StoreFixture, FreeCashAfterAWatchedCard) {
    AdService* ads = AdService::Of(*engine);
    ASSERT_NE(ads, nullptr);
    // The pile of cash borrows the shelf panel, with the advert button in place of the buy button.
    Do(R"({"approach": "Store/FreeCash", "distance": 1.0})");
    EXPECT_EQ(TextOf("HUD/ShelfBuyPanel/Level"), "Watch AD");
    EXPECT_EQ(TextOf("HUD/ShelfBuyPanel/Cash"), "50 $");
    EXPECT_FALSE(Shown("HUD/ShelfBuyPanel/BuyButton"));
    EXPECT_TRUE(Shown("HUD/ShelfBuyPanel/WatchAdButton"));
    EXPECT_EQ(Obj("HUD/ShelfBuyPanel/Icon")->GetComponent<Image>()->spriteName, "CashIcon");

    // The first request asks for consent and shows nothing else.
    Do(R"({"tap": "WatchAdButton"})");
    EXPECT_EQ(ads->card(), AdCard::Consent);
    Do(R"({"tap": "AdAccept"})");
    EXPECT_EQ(ads->consent(), 1);

    // A card closed early grants nothing.
    Do(R"({"tap": "WatchAdButton"})");
    EXPECT_EQ(ads->card(), AdCard::Rewarded);
    Do(R"({"wait": 2})");
    Do(R"({"tap": "AdClose"})");
    // Long enough to outlast the whole card, so a reward that was merely delayed would show up in
    // the money.
    Do(R"({"wait": 6})");
    EXPECT_EQ(Money(), 300.0f);

    Do(R"({"tap": "WatchAdButton"})");
    Do(R"({"wait": 5.0})");
    EXPECT_EQ(ads->card(), AdCard::None);
    EXPECT_EQ(Money(), 300.0f);  // 0.25 s after the reward
    Do(R"({"wait": 0.3})");
    EXPECT_EQ(Money(), 350.0f);
    EXPECT_FALSE(Obj("Store/FreeCash")->activeSelf());
    EXPECT_FALSE(Shown("HUD/ShelfBuyPanel"));
    // Counting the waits since the tap, the cash is still gone at 5.0 + 0.3 + 9.8 = 15.1 s and
    // back at 15.4 s, about ten seconds after it was paid out.
    Do(R"({"wait": 9.8})");
    EXPECT_FALSE(Obj("Store/FreeCash")->activeSelf());
    Do(R"({"wait": 0.3})");
    EXPECT_TRUE(Obj("Store/FreeCash")->activeSelf());
}

TEST_F(StoreFixture, AdvertisingTurnedOffShowsNothing) {
    AdService* ads = AdService::Of(*engine);
    // Consent comes first, so that the switch alone is what keeps the cards away.
    ads->GiveConsent();
    ads->SetEnabled(false);
    // One call would ask for a rewarded card and the other for an interstitial; neither may open,
    // not even the question for consent.
    UI()->ClickWatchAdBtn();
    UI()->ResumeClick();
    EXPECT_EQ(ads->card(), AdCard::None);
    EXPECT_FALSE(ads->ShowBanner(BannerPlace::Top));
    Start();  // the choices are kept
    EXPECT_FALSE(AdService::Of(*engine)->enabled());
    EXPECT_EQ(AdService::Of(*engine)->consent(), 1);
}

TEST_F(StoreFixture, CatalogueLookups) {
    ProductLIst* list = GM()->productList.Get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, UI()->ProductLIst.Get());  // one shared catalogue
    EXPECT_FLOAT_EQ(list->GetProductOriginalPrice("Apple"), 2.0f);
    EXPECT_FLOAT_EQ(list->GetProductMarketPrice("Water"), 2.0f);
    EXPECT_EQ(list->GetProductType("Water"), ProductType::Drink);
    EXPECT_EQ(list->GetProductSprite("Apple"), "AppleIcon");
    EXPECT_EQ(list->GetProductPrefab("Apple")->name, "Apple");
    // Names are exact and case-sensitive; unknown names answer with nothing.
    EXPECT_EQ(list->GetProductPrefab("apple"), nullptr);
    EXPECT_FLOAT_EQ(list->GetProductPickedPrice("apple"), 0.0f);
    // An unknown name still gets a type, so the type alone does not tell whether a product exists.
    EXPECT_EQ(list->GetProductType("Bread"), ProductType::Grossary);
    EXPECT_EQ(list->GetProductSprite("Bread"), "");
    // Saving a price for a name outside the catalogue leaves no key behind.
    list->SaveProProductPickedPrice("Bread", 9);
    EXPECT_FALSE(PlayerPrefs::HasKey("BreadPREF_PICKED_PRICE"));
    EXPECT_EQ(GM()->GetProductTemplate("Apple"), nullptr);  // the scene lists no templates
    // The nine-unit box price of the purchase panel.
    EXPECT_FLOAT_EQ(list->GetProductOriginalPrice("Water") * 9, 13.5f);

    list->SaveProProductPickedPrice("Apple", 2.5f);
    EXPECT_FLOAT_EQ(list->GetProductPickedPrice("Apple"), 2.5f);
    PlayerPrefs::Save();
    // The price has to be on disk before Start replaces the engine, because the new one reads the
    // same folder.
    engine->settings().Flush();
    Start();
    EXPECT_FLOAT_EQ(GM()->productList->GetProductPickedPrice("Apple"), 2.5f);
}

// Entries are found by the name of their prefab, so two prefabs called Milk collide. Reads answer
// from the last entry, and a write reaches both, which keeps them from drifting apart.
TEST(ProductLIstTest, DuplicateEntriesAnswerFromTheLastAndWriteBoth) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    SceneObject* a = engine.CreateObject("Milk");
    SceneObject* b = engine.CreateObject("Milk");
    auto* list = engine.CreateObject("Catalogue")->AddComponent<ProductLIst>();
    list->products.resize(2);
    list->products[0].productPrefab = a;
    list->products[0].productOriginalPrice = 1;
    list->products[0].productPickedPrice = 1.2f;
    list->products[1].productPrefab = b;
    list->products[1].productOriginalPrice = 2;
    list->products[1].productPickedPrice = 2.4f;
    EXPECT_FLOAT_EQ(list->GetProductOriginalPrice("Milk"), 2.0f);
    EXPECT_FLOAT_EQ(list->GetProductPickedPrice("Milk"), 2.4f);
    list->SaveProProductPickedPrice("Milk", 3);
    EXPECT_FLOAT_EQ(list->products[0].productPickedPrice, 3.0f);
    EXPECT_FLOAT_EQ(list->products[1].productPickedPrice, 3.0f);
    // Both entries share one preference, since its key is made from the name.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MilkPREF_PICKED_PRICE"), 3.0f);
}

TEST_F(StoreFixture, BoardDrivesTheMainDoorAndBoxesTheirLids) {
    auto* door = Obj("Store/MainDoor")->GetComponent<Animator>();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->CurrentStateName(), "MainDoorOpen");  // the first run opens the store
    // Called directly, without walking up and tapping; the door changes state within the call, so
    // no frame is needed.
    Inter("Store/Board")->BoardInteract();
    EXPECT_EQ(door->CurrentStateName(), "MainDoorClose");

    InteractableObjects* box = Inter("Store/Box[0]");
    auto* lid = Obj("Store/Box[0]")->GetComponent<Animation>();
    box->OpenBox();
    EXPECT_TRUE(lid->IsPlaying("Open"));
    box->CloseBox();
    EXPECT_TRUE(lid->IsPlaying("Close_0"));
    Inter("Store/Box[1]")->CloseBox();  // no lid player: nothing happens

    // The layer must reach the mesh object of each product lying in the box.
    box->ChanegBoxProductsLayer(7);
    for (auto& p : box->productPlacedBox) EXPECT_EQ(p->GetComponent<Product>()->meshObj->layer, 7);
}

TEST_F(StoreFixture, HomeWithoutAMenuSceneSaysSoAndUnpauses) {
    // Pausing first puts the time scale at 0.001. Home has to restore it even though there is no
    // scene to go to, or the store that stays loaded would crawl on.
    Do(R"({"tap": "PauseButton"})");
    LogCapture log;
    Do(R"({"tap": "Home"})");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no scene \"menu\""));
    EXPECT_EQ(engine->activeScene().name, "TestStore");
}
