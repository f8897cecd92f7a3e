// What the player sees at the real store's desk: the running total while scanning, the
// "Giving" amount without a verdict until money is given, a refused Confirm that says why,
// the keyboard on the card keypad, and the order queue counting down meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/core/GameManager.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/ui/ProductWaitingSlider.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Text.h"
#include "support/RealStoreTest.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

namespace {

class DeskHud : public testsupport::RealStoreTest {
protected:
    void SetUp() override {
        if (!FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "the store's content is not there";
        ASSERT_TRUE(StartStore(11));
        // A shelf unit stocked from a delivered box, then the desk until a customer's
        // products are on the counter (as a first day goes).
        for (const char* step : {R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})",
                                 R"({"tap": "BuyShelfButton"})", R"({"wait": 0.2})",
                                 R"({"approach": "Store/BackRoom/DeliveryPoint/Box[1]", "distance": 1.4})",
                                 R"({"tap": "InteractButton"})", R"({"wait": 0.6})",
                                 R"({"approach": "GrossraySmall/Model/Section[1]", "distance": 1.3})",
                                 R"({"press": "InteractButton"})", R"({"wait": 0.1})",
                                 R"({"release": "InteractButton"})", R"({"wait": 0.5})"})
            Do(step);
    }
    void AtTheCounter() {
        Do(R"({"approach": "Store/Desk", "distance": 1.3})");
        Do(R"({"tap": "InteractButton"})");
        Do(R"({"waitFor": "counter", "timeout": 100})");
    }
    Text* TextAt(const std::string& path) { return Obj(path)->GetComponent<Text>(); }
    bool Shown(const std::string& path) { return Obj(path)->activeInHierarchy(); }
};

}  // namespace

TEST_F(DeskHud, TheTotalFacesThePlayerAndGivingWaitsForMoney) {
    AtTheCounter();
    EXPECT_TRUE(Shown("HUD/DeskTotal"));
    EXPECT_EQ(TextAt("HUD/DeskTotal/Value")->text, "0.00$");
    Do(R"({"scan": "all"})");
    Do(R"({"waitFor": "payment", "timeout": 5})");
    EXPECT_GT(GameManager::Cents(GameManager::instance->_total), 0);
    EXPECT_EQ(TextAt("HUD/DeskTotal/Value")->text, UIManager::MoneyText(GameManager::instance->_total));
    Do(R"({"offer": "Cash"})");
    Do(R"({"wait": 0.5})");  // the cash is raised over the counter before it can be tapped
    Do(R"({"tapPayment": true})");
    EXPECT_FALSE(Shown("HUD/DeskTotal"));  // the change panel shows the total itself

    Text* giving = TextAt("HUD/CashierChange/Give");
    const Vec4 neutral = giving->color;
    EXPECT_EQ(giving->text, "0.00$");
    EXPECT_NE(neutral, Vec4(0, 1, 0, 1));
    EXPECT_NE(neutral, Vec4(1, 0, 0, 1));
    Do(R"({"giveChange": "short"})");
    EXPECT_EQ(giving->color, Vec4(1, 0, 0, 1));
    Do(R"({"tap": "HUD/CashierChange/ConfirmSlot/ConfirmButton"})");
    EXPECT_EQ(TextAt("HUD/CashierChange/Hint")->text, "Give at least the change due");
    EXPECT_TRUE(Shown("HUD/CashierChange"));
    Do(R"({"tap": "HUD/CashierChange/ConfirmSlot/ResetButton"})");
    EXPECT_EQ(giving->color, neutral);
    EXPECT_NE(TextAt("HUD/CashierChange/Hint")->text, "Give at least the change due");
    Do(R"({"giveChange": "exact"})");
    EXPECT_EQ(giving->color, Vec4(0, 1, 0, 1));
    Do(R"({"tap": "HUD/CashierChange/ConfirmSlot/ConfirmButton"})");
    EXPECT_FALSE(Shown("HUD/CashierChange"));
}

// The card keypad from the keyboard: both rows of digits and ".", Backspace as C, Enter as
// Confirm; a wrong total is refused with a word on the panel.
TEST_F(DeskHud, TheKeyboardTypesOnTheCardKeypad) {
    AtTheCounter();
    Do(R"({"scan": "all"})");
    Do(R"({"waitFor": "payment", "timeout": 5})");
    Do(R"({"offer": "Card"})");
    Do(R"({"tapPayment": true})");
    ASSERT_TRUE(Shown("HUD/CashierCard"));
    Text* typed = TextAt("HUD/CashierCard/Display/Typed");
    struct Case {
        const char* key;
        const char* after;
    };
    const Case cases[] = {{"9", "9"},        {"Keypad 8", "98"}, {".", "98."},      {"Keypad 5", "98.5"},
                          {"Backspace", ""}, {"Keypad 0", "0"},  {"Keypad .", "0."}};
    for (const Case& c : cases) {
        Do(json{{"key", c.key}}.dump());
        EXPECT_EQ(typed->text, c.after) << c.key;
    }
    Do(R"({"key": "Return"})");
    EXPECT_TRUE(Shown("HUD/CashierCard"));
    EXPECT_EQ(TextAt("HUD/CashierCard/Hint")->text, "Type the total shown");
    Do(R"({"key": "Backspace"})");
    EXPECT_NE(TextAt("HUD/CashierCard/Hint")->text, "Type the total shown");
    long long cents = GameManager::Cents(GameManager::instance->_total);
    std::string total =
        std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    for (char ch : total) Do(json{{"key", std::string(1, ch)}}.dump());
    EXPECT_EQ(typed->text, total);
    float before = GameManager::instance->_total;
    ASSERT_GT(before, 0);
    Do(R"({"key": "Keypad Enter"})");
    EXPECT_FALSE(Shown("HUD/CashierCard"));
}

// An order placed before going to the desk runs down there, shows its seconds, and goes
// when its time is up, so the next order finds room.
TEST_F(DeskHud, OrdersCountDownAtTheDesk) {
    Do(R"({"setMoney": 500})");
    Do(R"({"tap": "ShopButton"})");
    Do(R"({"buy": "Chips"})");
    Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    SceneObject* row = Obj("HUD/LeftColumn/WaitingQueue/WaitingItem");
    ASSERT_NE(row, nullptr);
    auto* item = row->GetComponent<ProductWaitingSlider>();
    Do(R"({"approach": "Store/Desk", "distance": 1.3})");
    Do(R"({"tap": "InteractButton"})");
    Do(R"({"wait": 1})");
    ASSERT_FALSE(Shown("HUD/ScreenSavor"));
    float left = item->SecondsLeft();
    Do(R"({"wait": 10})");
    EXPECT_NEAR(item->SecondsLeft(), left - 10, 0.1f);
    EXPECT_TRUE(Shown("HUD/LeftColumn/WaitingQueue/WaitingItem"));
    EXPECT_EQ(TextAt("HUD/LeftColumn/WaitingQueue/WaitingItem/Seconds")->text,
              std::to_string(int(std::ceil(item->SecondsLeft()))) + " s");
    Do(R"({"wait": 115})");
    EXPECT_EQ(Obj("HUD/LeftColumn/WaitingQueue")->transform().children().size(), 0u);
}
