#include "StoreFixture.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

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

TEST_F(StoreFixture, TwoBoxesOfOneNameCountAsOneTarget) {
    Do(R"({"approach": "Store/Box[0]", "distance": 1.2})");
    // Straight across to the second box: neither is let go, and the panel keeps the first count
    // because the icon is the same.
    Do(R"({"approach": "Store/Box[1]", "distance": 1.2})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Box[1]"));
    EXPECT_EQ(Player()->oldtarget.Get(), Obj("Store/Box[0]"));
    EXPECT_TRUE(Shown("HUD/BoxInfoPanel"));
    EXPECT_EQ(TextOf("HUD/BoxInfoPanel/Count"), "Count:3");
    // A box of another product updates the panel.
    Do(R"({"approach": "Store/WaterBox", "distance": 1.2})");
    Frames(1);
    EXPECT_EQ(TextOf("HUD/BoxInfoPanel/Name"), "Water");
    EXPECT_EQ(TextOf("HUD/BoxInfoPanel/Count"), "Count:1");
}

TEST_F(StoreFixture, SectionFromTheFrontShowsItsControls) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/FruitShelf/Section[0]"));
    EXPECT_TRUE(Shown("Store/FruitShelf/Section[0]/Glow"));
    EXPECT_TRUE(Shown("HUD/InteractButton"));
    EXPECT_TRUE(Shown("HUD/PriceButton"));
    EXPECT_EQ(UI()->productName, "Apple");
    // The empty section above bears the same name: the first is not let go (its glow
    // stays until the view misses everything), and the price button follows the new one.
    Do(R"({"approach": "Store/FruitShelf/Section[1]", "distance": 1.0})");
    EXPECT_TRUE(Shown("Store/FruitShelf/Section[0]/Glow"));
    EXPECT_TRUE(Shown("HUD/InteractButton"));
    EXPECT_FALSE(Shown("HUD/PriceButton"));
    EXPECT_EQ(UI()->productName, "");
    Do(R"({"look": [0, -80]})");
    EXPECT_FALSE(Shown("Store/FruitShelf/Section[0]/Glow"));
}

TEST_F(StoreFixture, AMissSwitchesOffEveryHighlightWhateverTheNames) {
    // Sections named alike: the name test lets none of them go on the way, so the sweep
    // 0 -> 1 -> 0 leaves both lit until the view misses everything.
    for (const char* path : {"Store/FruitShelf/Section[0]", "Store/FruitShelf/Section[1]", "Store/FruitShelf/Section[0]"})
        Do(std::string(R"({"approach": ")") + path + R"(", "distance": 1.0})");
    EXPECT_TRUE(Shown("Store/FruitShelf/Section[1]/Glow"));
    Do(R"({"look": [0, -80]})");
    EXPECT_FALSE(Shown("Store/FruitShelf/Section[0]/Glow"));
    EXPECT_FALSE(Shown("Store/FruitShelf/Section[1]/Glow"));
}

TEST_F(StoreFixture, SectionFromBehindIsATargetWithoutControls) {
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"look": [0, -80]})");  // let it go first
    ASSERT_FALSE(Shown("HUD/InteractButton"));
    // Walk round to the back and look at it.
    SceneObject* section = Obj("Store/FruitShelf/Section[0]");
    Vec3 back = section->transform().position() - section->transform().forward() * 1.0f;
    Transform& body = Player()->transform();
    Vec3 cam = Player()->cam->transform().position();
    body.SetPosition(body.position() + Vec3(back.x - cam.x, 0, back.z - cam.z));
    Vec3 d = section->transform().position() - Player()->cam->transform().position();
    float pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    Do(R"({"look": [0, )" + std::to_string(pitch) + "]}");
    EXPECT_EQ(Player()->newtarget.Get(), section);
    EXPECT_FALSE(Shown("Store/FruitShelf/Section[0]/Glow"));
    EXPECT_FALSE(Shown("HUD/InteractButton"));
    EXPECT_FALSE(Shown("HUD/PriceButton"));
}

// What the controls show for a section seen from the front with something in hand.
TEST_F(StoreFixture, SectionControlsFollowWhatIsHeld) {
    struct Case {
        const char* held;
        bool interact;
        bool hint;
    };
    const Case cases[] = {
        {"Store/Box[0]", true, false},    // apples onto the fruit shelf
        {"Store/WaterBox", false, true},  // drinks do not go here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Do(R"({"look": [0, -80]})");
        UI()->hintPanel->SetActive(c.interact);  // the opposite of what should follow
        Player()->pickedObject = Obj(c.held);
        Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
        Frames(1);
        EXPECT_EQ(Shown("HUD/InteractButton"), c.interact);
        EXPECT_EQ(Shown("HUD/HintPanel"), c.hint);
        EXPECT_TRUE(Shown("HUD/PriceButton"));
        if (c.hint) {
            EXPECT_EQ(TextOf("HUD/HintPanel/HintText"), "Go to another to Place this Item");
        }
    }
    // An emptied box shows no interact button and leaves the hint alone.
    Do(R"({"look": [0, -80]})");
    Inter("Store/Box[1]")->productPlacedBox.clear();
    Player()->pickedObject = Obj("Store/Box[1]");
    UI()->hintPanel->SetActive(true);
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Frames(1);
    EXPECT_FALSE(Shown("HUD/InteractButton"));
    EXPECT_TRUE(Shown("HUD/HintPanel"));
}

TEST_F(StoreFixture, HeldSomethingLeavesOtherTargetsInteractButtonAlone) {
    Player()->pickedObject = Obj("Store/WaterBox");
    UI()->HideButtonInterract();
    Do(R"({"approach": "Store/Door", "distance": 1.0})");
    Frames(1);
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Door"));
    EXPECT_FALSE(Shown("HUD/InteractButton"));
    EXPECT_FALSE(Shown("HUD/PriceButton"));
}

TEST_F(StoreFixture, LookingIntoEmptySpaceTargetsNothing) {
    Do(R"({"look": [180, 0]})");
    EXPECT_EQ(Player()->newtarget.Get(), nullptr);
    EXPECT_FALSE(Shown("HUD/InteractButton"));
    // A tap then does nothing at all.
    Player()->IntercatWithObject();
    EXPECT_EQ(Player()->clickCounter, 1);
}

TEST_F(StoreFixture, DoorTurnsBackAndForth) {
    Do(R"({"approach": "Store/Door", "distance": 1.0})");
    const float want[] = {240, 0, 240};
    for (float y : want) {
        Do(R"({"tap": "InteractButton"})");
        float got = Obj("Store/Door")->transform().localEulerAngles().y;
        EXPECT_NEAR(std::fmod(got + 360.0f, 360.0f), y, 0.01f);
    }
}

TEST_F(StoreFixture, FocusOnTheDeskAndLeaveIt) {
    Do(R"({"approach": "Store/Desk", "distance": 1.3})");
    Do(R"({"tap": "InteractButton"})");
    Transform& cam = Player()->cam->transform();
    SceneObject* pose = Obj("Store/Desk/CamPose");
    EXPECT_EQ(cam.parent(), &pose->transform());
    EXPECT_TRUE(Shown("HUD/LeaveButton"));
    EXPECT_FALSE(Shown("HUD/Joystick"));
    EXPECT_FALSE(UI()->cameraLook->enabled());
    EXPECT_FALSE(Shown("HUD/ScreenSavor"));
    EXPECT_TRUE(Shown("HUD/OpenShopBtn"));
    Do(R"({"wait": 0.8})");
    EXPECT_NEAR(glm::distance(cam.position(), pose->transform().position()), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(cam.forward(), pose->transform().forward()), 1.0f, 1e-3f);

    Do(R"({"tap": "LeaveButton"})");
    EXPECT_EQ(cam.parent(), &Obj("Player/Head")->transform());
    EXPECT_FALSE(Shown("HUD/LeaveButton"));
    EXPECT_FALSE(UI()->cameraLook->enabled());  // not before 0.8 s
    Do(R"({"wait": 0.8})");
    EXPECT_TRUE(UI()->cameraLook->enabled());
    EXPECT_TRUE(Shown("HUD/Joystick"));
    EXPECT_TRUE(Shown("HUD/ScreenSavor"));
    EXPECT_FALSE(Shown("HUD/OpenShopBtn"));
    EXPECT_NEAR(glm::length(cam.localPosition()), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(cam.forward(), Obj("Player/Head")->transform().forward()), 1.0f, 1e-3f);
}

TEST_F(StoreFixture, FocusWithoutATargetDoesNothing) {
    Do(R"({"look": [180, 0]})");
    Player()->FocusCam();
    EXPECT_FALSE(Player()->isFocused());
    EXPECT_FALSE(Shown("HUD/LeaveButton"));
}

TEST_F(StoreFixture, HoldingTheInteractButtonOnASectionStocks) {
    Player()->pickedObject = Obj("Store/Box[0]");
    Do(R"({"approach": "Store/FruitShelf/Section[0]", "distance": 1.0})");
    Do(R"({"press": "InteractButton"})");
    EXPECT_TRUE(Player()->placeProducts);
    Do(R"({"wait": 0.5})");
    Do(R"({"release": "InteractButton"})");
    EXPECT_FALSE(Player()->placeProducts);
    // The tap's own dispatch does nothing for a section with something in hand.
    EXPECT_EQ(Player()->pickedObject.Get(), Obj("Store/Box[0]"));
    // With empty hands the press starts nothing.
    Player()->pickedObject = nullptr;
    Frames(1);
    Do(R"({"press": "InteractButton"})");
    EXPECT_FALSE(Player()->placeProducts);
    Do(R"({"release": "InteractButton"})");
}

TEST_F(StoreFixture, TapsOnObjectsGoThroughTheirColliders) {
    Do(R"({"approach": "Store/Door", "distance": 1.5})");
    Do(R"({"tapObject": "Store/Door"})");
    std::string error;
    EXPECT_FALSE(runner->Step(nlohmann::json::parse(R"({"tapObject": "Store/Box[0]/Apple[0]"})"), error));
    EXPECT_NE(error.find("has no collider"), std::string::npos) << error;
    // From behind the board the desk is hidden by it.
    Do(R"({"goto": [0, 0, 13]})");
    EXPECT_FALSE(runner->Step(nlohmann::json::parse(R"({"tapObject": "Store/Desk"})"), error));
    EXPECT_NE(error.find("hits Store/Board first"), std::string::npos) << error;
}

TEST_F(StoreFixture, ATargetWithoutInteractableStaysUntilTheSameNameComesBack) {
    UI()->HideButtonInterract();
    Do(R"({"approach": "Store/Crate", "distance": 1.2})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Crate"));
    EXPECT_TRUE(Shown("HUD/InteractButton"));  // shown with empty hands, though a tap does nothing
    Do(R"({"look": [180, 0]})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Crate"));  // a miss does not clear it
    EXPECT_TRUE(Shown("HUD/InteractButton"));
    // The next target is highlighted, but the controls are no longer updated: the
    // crate stays the old target because it has nothing to let go.
    UI()->HideButtonInterract();
    Do(R"({"approach": "Store/Box[0]", "distance": 1.2})");
    EXPECT_EQ(Player()->newtarget.Get(), Obj("Store/Box[0]"));
    EXPECT_EQ(Player()->oldtarget.Get(), Obj("Store/Crate"));
    EXPECT_TRUE(Shown("HUD/BoxInfoPanel"));
    EXPECT_FALSE(Shown("HUD/InteractButton"));
}
