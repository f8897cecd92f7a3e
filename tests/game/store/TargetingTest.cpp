#include "StoreFixture.h"

using namespace platform;

TEST_F(StoreFixture, LooksAtABoxAndAwayAgain) {
    Do(R"({"approach": "Store/Box[0]", "distance": 1.2})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Box[0]"));
    EXPECT_TRUE(Shown("HUD/InteractButton"));
    EXPECT_TRUE(Shown("HUD/BoxInfoPanel"));
    EXPECT_EQ(TextOf("HUD/BoxInfoPanel/Name"), "Apple");
    EXPECT_EQ(TextOf("HUD/BoxInfoPanel/Count"), "Count:3");
    EXPECT_EQ(Obj("HUD/BoxInfoPanel/Icon")->GetComponent<Image>()->spriteName, "AppleIcon");
    Do(R"({"look": [0, -80]})");
    EXPECT_EQ(Player()->newtarget.Get(), nullptr);
    EXPECT_FALSE(Shown("HUD/InteractButton"));
    EXPECT_FALSE(Shown("HUD/BoxInfoPanel"));
    EXPECT_FALSE(Shown("HUD/PriceButton"));
    EXPECT_FALSE(Shown("HUD/HintPanel"));
}
