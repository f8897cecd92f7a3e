#include <gtest/gtest.h>

#include <memory>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/RealStoreTest.h"

using namespace platform;
using nlohmann::json;

namespace {

// The real store, run headless on one data folder; Boot() again is the next start of the game.
class FirstLoopTest : public testsupport::RealStoreTest {
protected:
    void SetUp() override {
        if (!FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "the store's content is not in place";
        Boot();
    }
    void Boot() {
        ASSERT_TRUE(StartStore(11));
        Do(R"({"wait": 0.1})");
    }
};

}  // namespace

// From a fresh data folder: buy the first shelf unit, set it against a wall, stock it from
// a starting box, set a price; after a restart the store is as it was left.
TEST_F(FirstLoopTest, TheFirstLoopSurvivesARestart) {
    Do(R"({"expect": {"money": 300, "shopLevel": 1, "shopPoints": 0}})");
    ASSERT_TRUE(FileExists(dir.file("gamedata.json")));
    ASSERT_TRUE(FileExists(dir.file("boxdata.json")));

    Do(R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})");
    int price = scenario::FindObject(*engine, "Store/ShelfSpots/ShelfSpot[0]")
                    ->GetComponent<InteractableObjects>()
                    ->shelfPrice;
    Do(R"({"tap": "BuyShelfButton"})");
    float left = 300.0f - float(price);
    EXPECT_FLOAT_EQ(Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT), left);
    Do(R"({"expectObject": "Store/ShelfSpots/ShelfSpot[0]", "active": false})");

    // Carried to the left wall and set down there.
    Do(R"({"approach": "GrossraySmall/Model/Section[1]", "distance": 1.2})");
    Do(R"({"tap": "InteractButton"})");
    Do(R"({"expect": {"player": {"state": "full"}}})");
    Do(R"({"goto": [-8, 0, 8]})");
    Do(R"({"look": [-90, 0]})");
    Do(R"({"wait": 0.1})");
    Do(R"({"expectObject": "HUD/ThrowButton", "active": true})");
    Do(R"({"tap": "ThrowButton"})");
    Do(R"({"expectObject": "HUD/ThrowButton", "active": false})");
    json placed = Dump()["shelves"][0];
    EXPECT_NEAR(placed["position"][0].get<float>(), -12.1f + 0.1f + 0.25f, 1e-3f);  // wall face + wallOffset
    EXPECT_NEAR(placed["position"][1].get<float>(), 0, 1e-3f);
    EXPECT_NEAR(placed["rotation"][1].get<float>(), 90, 1e-2f);

    // A starting box, carried to the unit and emptied onto a section with the button held.
    Do(R"({"approach": "Store/BackRoom/DeliveryPoint/Box[1]", "distance": 1.4})");
    Do(R"({"tap": "InteractButton"})");
    Do(R"({"wait": 0.6})");
    PlayerInteract* player = engine->activeScene().FindComponent<PlayerInteract>();
    ASSERT_TRUE(player->pickedObject);
    auto* box = player->pickedObject->GetComponent<InteractableObjects>();
    EXPECT_EQ(box->productName, "Chips");
    Do(R"({"approach": "GrossraySmall/Model/Section[1]", "distance": 1.0})");
    Do(R"({"press": "InteractButton"})");
    Do(R"({"wait": 2.5})");
    player->OnUnPressIntractbtn();  // the button hid itself once the box was empty
    auto* section =
        scenario::FindObject(*engine, "GrossraySmall/Model/Section[1]")->GetComponent<InteractableObjects>();
    EXPECT_EQ(section->productName, "Chips");
    EXPECT_EQ(section->productCount, 9);
    EXPECT_EQ(section->productPlacedShelf.size(), 9u);
    EXPECT_EQ(box->productCount, 0);

    // A price of 3.25 for Chips.
    Do(R"({"expectObject": "HUD/PriceButton", "active": true})");
    Do(R"({"tap": "PriceButton"})");
    ASSERT_TRUE(UIManager::instance && UIManager::instance->sliderPrice);
    UIManager::instance->sliderPrice->SetValue(3.25f);  // the player drags the slider
    Do(R"({"tap": "ConfirmButton"})");
    EXPECT_EQ(section->priceTag->text, "3.25$");
    json before = Dump();
    Do(R"({"wait": 0.5})");

    Boot();
    json after = Dump();
    ASSERT_EQ(after["shelves"].size(), 1u);
    const json &u0 = before["shelves"][0], &u1 = after["shelves"][0];
    EXPECT_EQ(u1["rackType"], u0["rackType"]);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(u1["position"][k].get<float>(), u0["position"][k].get<float>(), 1e-4f);
        EXPECT_NEAR(u1["rotation"][k].get<float>(), u0["rotation"][k].get<float>(), 1e-3f);
    }
    EXPECT_EQ(u1["sections"], u0["sections"]);
    // The emptied box is not kept; the other starting box is back with its nine.
    ASSERT_EQ(after["boxes"].size(), 1u);
    EXPECT_EQ(after["boxes"][0]["productName"], "Cereal");
    EXPECT_EQ(after["boxes"][0]["productCount"], 9);
    EXPECT_EQ(after["shopLevel"], before["shopLevel"]);
    EXPECT_EQ(after["shopPoints"], before["shopPoints"]);
    EXPECT_FLOAT_EQ(after["money"].get<float>(), left);
    Do(R"({"expectObject": "Store/ShelfSpots/ShelfSpot[0]", "active": false})");
    section =
        scenario::FindObject(*engine, "GrossraySmall/Model/Section[1]")->GetComponent<InteractableObjects>();
    EXPECT_EQ(section->priceTag->text, "3.25$");
}
