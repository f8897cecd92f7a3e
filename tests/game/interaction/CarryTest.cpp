/*
 * Follows boxes and shelf units from being picked up to being thrown, set down or dropped into a
 * bin. A test builds the store with Start(), gives player->newtarget something to lift, calls a
 * pick-up method and lets Seconds or Frames pass before reading the result. A box needs elapsed
 * time, for its jump to the hands and the opening of its lid; a carried unit needs a frame to find
 * a new spot after the player turns. ThrowPickedObject ends both kinds of carrying, and Restart
 * shows what reached the saved files.
 */
#include <gtest/gtest.h>

#include "game/customers/Product.h"
#include "game/interaction/TrashBin.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Rigidbody.h"
#include "support/StockingStore.h"

using namespace platform;
using nlohmann::json;

namespace {

class CarryTest : public ::testing::Test, public testsupport::StockingStore {
protected:
    // The option has to be set before Start() builds the store, because LastEffect goes through
    // SoundManager::Instance without a null check.
    void SetUp() override { options.withSound = true; }

    InteractableObjects* FirstBox() { return Boxes().at(0); }
    bool LidPlaying(InteractableObjects* b, const char* clip) {
        return b->GetComponent<Animation>()->IsPlaying(clip);
    }
    // Names the clip most recently put on the source, whether or not it still sounds, so an effect
    // must be read before the next one replaces it.
    std::string LastEffect() { return SoundManager::Instance->sfx_Source->clip.name(); }
    int ProductLayer(InteractableObjects* b, size_t i) {
        return b->productPlacedBox.at(i)->GetComponent<Product>()->meshObj->layer;
    }
    void PickUp(InteractableObjects* b) {
        player->newtarget = &b->gameObject();
        player->PickUpObject();
    }
    // A unit standing in the open, carried off through one of its sections.
    ShelfManager* CarryUnit() {
        ShelfManager* unit = PlaceUnit(0, {-2, 0, -4});
        Frames(1);
        player->newtarget = unit->shelfList[0];
        player->PickUpShelf();
        return unit;
    }
};

}  // namespace

TEST_F(CarryTest, APickedUpBoxJumpsToTheHoldPointAndOpensAfterAMoment) {
    Start();
    InteractableObjects* box = FirstBox();
    PickUp(box);
    EXPECT_EQ(LastEffect(), "woosh1");
    EXPECT_EQ(box->transform().parent(), player->placeHolder.Get());
    // The parent changes at once, while the local position is still away from zero: the jump takes
    // place inside the hold point's own space.
    Seconds(0.2f);
    EXPECT_GT(glm::length(box->transform().localPosition()), 0.05f);
    EXPECT_FALSE(throwButton->activeSelf());
    EXPECT_FALSE(LidPlaying(box, "Open"));
    // This is 0.2 + 0.22 = 0.42 s after the pick-up. The jump has ended and the lid is opening, so
    // both happen between the two readings, and the throw button has appeared in the same
    // interval.
    Seconds(0.22f);
    EXPECT_NEAR(glm::length(box->transform().localPosition()), 0, 1e-4f);
    EXPECT_TRUE(box->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(box->meshObj->layer, 17);
    EXPECT_EQ(ProductLayer(box, 0), 17);
    EXPECT_EQ(ProductLayer(box, 8), 17);
    EXPECT_TRUE(LidPlaying(box, "Open"));
    EXPECT_EQ(LastEffect(), "boxOpen");
    EXPECT_TRUE(throwButton->activeSelf());
    Seconds(0.1f);
    EXPECT_NEAR(glm::angle(box->transform().localRotation()), 0, 1e-3f);
    EXPECT_EQ(player->state, enums::State::full);
}

TEST_F(CarryTest, ABoxThrownAtOnceKeepsItsLidShutAndLeavesFromWhereItIs) {
    Start();
    InteractableObjects* box = FirstBox();
    PickUp(box);
    Seconds(0.2f);
    Vec3 released = box->transform().position();
    player->ThrowPickedObject();
    EXPECT_EQ(LastEffect(), "boxthrow");
    // Now 0.2 + 0.4 = 0.6 s have passed since the pick-up, more than the 0.42 s by which a held
    // box has opened, so an opening that ignored the throw would show.
    Seconds(0.4f);
    EXPECT_FALSE(LidPlaying(box, "Open"));
    EXPECT_FALSE(throwButton->activeSelf());
    EXPECT_FALSE(box->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(box->transform().parent(), nullptr);
    // It falls from where the hands let it go, not on to the end of the jump.
    Vec3 now = box->transform().position();
    EXPECT_LT(glm::distance(Vec3(now.x, 0, now.z), Vec3(released.x, 0, released.z)), 0.3f);
    EXPECT_LT(now.y, released.y);
    EXPECT_EQ(player->pickedObject.Get(), nullptr);
}

TEST_F(CarryTest, AThrownBoxClosesFallsAndComesBackToLayerZeroUnsaved) {
    Start();
    InteractableObjects* box = FirstBox();
    std::string saved = ReadJson(BoxesFile()).dump();
    PickUp(box);
    // Half a second lets the lid open, so there is something to close. The clip and the layers are
    // read with no time passing after the throw, so ThrowPickedObject itself must set them.
    Seconds(0.5f);
    float y = box->transform().position().y;
    player->ThrowPickedObject();
    EXPECT_TRUE(LidPlaying(box, "Close_0"));
    EXPECT_EQ(box->meshObj->layer, 0);
    EXPECT_EQ(ProductLayer(box, 3), 0);
    Seconds(1.0f);
    EXPECT_LT(box->transform().position().y, y - 0.3f);
    EXPECT_EQ(ReadJson(BoxesFile()).dump(), saved);
    player->ThrowPickedObject();  // empty hands: nothing
    player->newtarget = nullptr;
    player->PickUpObject();  // no target: nothing
    player->PickUpShelf();
    EXPECT_EQ(player->pickedObject.Get(), nullptr);
}

TEST_F(CarryTest, ACarriedUnitStandsAgainstTheWallItFaces) {
    // One carried unit goes through the cases in this order, so the last two also check that it
    // comes back from a wall to the hold point. Its expected yaw is the player's plus 180, facing
    // the player: 0 gives 180 and 90 gives 270.
    struct Case {
        const char* what;
        float yaw;
        bool spot;
        Vec3 at;
        float unitYaw;
    } cases[] = {
        {"wall on layer 8 ahead", 0, true, {0, 0, 9.5f}, 180},
        {"wall on layer 10 to the right", 90, true, {9.5f, 0, 0}, 270},
        {"a pillar on the default layer", 270, false, {}, 0},
        {"nothing within 15 m", 180, false, {}, 0},
    };
    Start();
    ShelfManager* unit = CarryUnit();
    EXPECT_FALSE(unit->orignalObject->activeSelf());
    EXPECT_TRUE(unit->placeHolderObj->activeSelf());
    EXPECT_EQ(LastEffect(), "PickShelf");
    for (const Case& c : cases) {
        Face({0, 1, 0}, c.yaw);
        Frames(1);
        EXPECT_EQ(player->possibleCover, c.spot) << c.what;
        EXPECT_EQ(throwButton->activeSelf(), c.spot) << c.what;
        // Even when shown at a wall the unit stays a child of the hold point; only its position
        // and rotation differ. With no spot its local position is zero again.
        EXPECT_EQ(unit->transform().parent(), player->shelfPlaceHolder.Get()) << c.what;
        if (c.spot) {
            EXPECT_NEAR(glm::distance(unit->transform().position(), c.at), 0, 1e-3f) << c.what;
            EXPECT_NEAR(unit->transform().eulerAngles().y, c.unitYaw, 1e-2f) << c.what;
        } else {
            EXPECT_NEAR(glm::length(unit->transform().localPosition()), 0, 1e-5f) << c.what;
        }
    }
}

// The unit must fit where it would stand: reaching into anything solid there refuses the
// spot as a blocked one is (red, no throw button, back at the hold point); standing flush
// beside something, or over an area that only listens, does not.
TEST_F(CarryTest, ACarriedUnitIsRefusedWhereItWouldReachIntoSomething) {
    Start();
    ShelfManager* carried = CarryUnit();
    struct Case {
        const char* what;
        // Called inside the loop, so that one obstacle stands there at a time. It returns the
        // object to remove afterwards, or null when there is none.
        std::function<SceneObject*()> put;
        bool spot;
    } cases[] = {
        {"nothing there", [] { return nullptr; }, true},
        {"another unit a hand's breadth into the spot",
         [&] { return &PlaceUnit(0, {1.1f, 0, 9.5f}, 180)->gameObject(); }, false},
        {"another unit flush beside it", [&] { return &PlaceUnit(0, {1.2f, 0, 9.5f}, 180)->gameObject(); }, true},
        {"a box lying there",
         [&] {
             SceneObject* o = engine->CreateObject("Crate");
             o->transform().SetPosition({0.3f, 0.25f, 9.4f});
             o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.4f});
             o->AddComponent<Rigidbody>();
             return o;
         },
         false},
        {"an area that only listens",
         [&] {
             SceneObject* o = engine->CreateObject("Area");
             o->transform().SetPosition({0, 0.25f, 9.4f});  // below the wall search's ray
             auto* c = o->AddComponent<BoxCollider>();
             c->SetSize({2, 0.5f, 1});
             // This sets the area apart from the crate: it also covers the spot, but a trigger
             // does not block.
             c->isTrigger = true;
             return o;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* obstacle = c.put();
        Face({0, 1, 0}, 0);
        Frames(1);
        EXPECT_EQ(player->possibleCover, c.spot);
        EXPECT_EQ(throwButton->activeSelf(), c.spot);
        if (!c.spot) {
            EXPECT_NEAR(glm::length(carried->transform().localPosition()), 0, 1e-5f);
        }
        if (!obstacle) continue;
        // The manager's list refers to the unit, so its entry goes before the object is destroyed;
        // otherwise the list would keep a reference to a dead unit.
        if (auto* unit = obstacle->GetComponent<ShelfManager>()) std::erase(gm->shelfes, Ref<ShelfManager>(unit));
        Destroy(obstacle);
        Frames(1);
    }
}

TEST_F(CarryTest, AWallWithoutFloorBelowGivesNoSpot) {
    Start();
    ShelfManager* unit = CarryUnit();
    Face({0, 1, 0}, 0);
    Frames(1);
    // Stops here if there was no spot to begin with, since the refusal below would then prove
    // nothing about the floor.
    ASSERT_TRUE(player->possibleCover);
    floor->transform().SetPosition({0, -20, 0});  // more than 10 m below the offset point
    Frames(1);
    EXPECT_FALSE(player->possibleCover);
    EXPECT_FALSE(throwButton->activeSelf());
    EXPECT_NEAR(glm::length(unit->transform().localPosition()), 0, 1e-5f);
}

TEST_F(CarryTest, SettingAUnitDownSavesItWhereThePreviewShowedIt) {
    Start();
    ShelfManager* unit = CarryUnit();
    Face({0, 1, 0}, 90);
    Frames(1);
    // The call that throws a box also sets a unit down. The record is written before it returns,
    // as no frame runs before the file is read.
    player->ThrowPickedObject();
    EXPECT_EQ(unit->transform().parent(), nullptr);
    EXPECT_TRUE(unit->orignalObject->activeSelf());
    EXPECT_FALSE(unit->placeHolderObj->activeSelf());
    EXPECT_TRUE(unit->ShelfSpawnGlowParticle->isPlaying());
    EXPECT_EQ(LastEffect(), "placeShelf");
    EXPECT_FALSE(throwButton->activeSelf());
    EXPECT_EQ(player->pickedshelf.Get(), nullptr);
    json rec = ReadJson(ShelvesFile())["shelfData"][0];
    EXPECT_NEAR(rec["position"]["x"].get<float>(), 9.5f, 1e-3f);
    EXPECT_NEAR(rec["position"]["y"].get<float>(), 0, 1e-3f);
    EXPECT_NEAR(rec["rotation"]["y"].get<float>(), 270, 1e-2f);
    Frames(2);  // the preview no longer runs
    EXPECT_NEAR(unit->transform().position().x, 9.5f, 1e-3f);

    Restart();
    ASSERT_EQ(gm->shelfes.size(), 1u);
    EXPECT_NEAR(gm->shelfes[0]->transform().position().x, 9.5f, 1e-3f);
    EXPECT_NEAR(gm->shelfes[0]->transform().eulerAngles().y, 270, 1e-2f);
}

TEST_F(CarryTest, TheTrashBinHidesBoxesOnlyAndTheyComeBackAtTheNextStart) {
    // The bin is 1.5 wide around x = 4 and spans 3.25 to 4.75, so the ball at 4.2 and the box at
    // 3.8 both drop into it.
    Start([&] {
        SceneObject* bin = engine->CreateObject("TrashBin");
        bin->transform().SetPosition({4, 0.25f, 4});
        bin->AddComponent<BoxCollider>()->SetSize({1.5f, 0.5f, 1.5f});
        bin->AddComponent<TrashBin>();
        SceneObject* ball = engine->CreateObject("Ball");
        ball->transform().SetPosition({4.2f, 1.5f, 4});
        ball->AddComponent<SphereCollider>();
        ball->AddComponent<Rigidbody>();
    });
    InteractableObjects* box = FirstBox();
    box->transform().SetParent(nullptr, true);
    box->transform().SetPosition({3.8f, 1.2f, 4});
    Seconds(1.5f);
    EXPECT_FALSE(box->gameObject().activeSelf());
    EXPECT_EQ(LastEffect(), "trash");
    EXPECT_TRUE(engine->activeScene().Find("Ball")->activeSelf());
    EXPECT_EQ(gm->Deliveredboxes.size(), 2u);  // still listed, still saved
    gm->SaveBoxData();
    EXPECT_EQ(ReadJson(BoxesFile())["boxData"].size(), 2u);
    Restart();
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Boxes()[0]->gameObject().activeSelf());
}

TEST_F(CarryTest, WallSearchViewTest) {
    Start();
    // The angle test: within 90 degrees either side of the player's forward axis.
    player->transform().SetRotation(Quat(1, 0, 0, 0));
    // The limit is inclusive: {1, 0, 0} lies at exactly 90 degrees and passes. {0, 0, -1} lies at
    // 180 and passes only with the last argument true.
    EXPECT_TRUE(player->InPLayerFOV({0, 0, 1}, false));
    EXPECT_TRUE(player->InPLayerFOV({1, 0, 0}, false));
    EXPECT_FALSE(player->InPLayerFOV({0, 0, -1}, false));
    EXPECT_TRUE(player->InPLayerFOV({0, 0, -1}, true));
    EXPECT_TRUE(player->InFOV({0, 0, 0}, {0, 0, -1}, false));  // no direction counts as 0 degrees
    // Looking straight down has no horizontal direction.
    player->cam->transform().SetRotation(QuatFromEuler({90, 0, 0}));
    EXPECT_EQ(player->GetCamTarget(), Vec3(0));
}

TEST_F(CarryTest, ASectionSetDownAgainHearsPriceChanges) {
    Start();
    ShelfManager* unit = PlaceUnit(0, {-2, 0, -4});
    Frames(1);
    InteractableObjects* sec = unit->shelfList[1]->GetComponent<InteractableObjects>();
    sec->PlaceTheProductOnTheShelf(Instantiate(*gm->product[0]));
    sec->UpdateProductPrice();
    EXPECT_EQ(sec->priceTag->text, "2.50$");
    player->newtarget = &sec->gameObject();
    player->PickUpShelf();  // the sections are hidden while the unit is carried
    Face({0, 1, 0}, 0);
    Frames(1);
    player->ThrowPickedObject();
    // The price must be stored before the event fires, because Invoke carries no price and the
    // section has to look it up. The tag shows two decimals, so 3.1 becomes "3.10$".
    gm->productList->SaveProProductPickedPrice("Cola", 3.1f);
    gm->UpdatePrice.Invoke();
    EXPECT_EQ(sec->priceTag->text, "3.10$");
}

TEST_F(CarryTest, TheOpeningWorksOnWhateverIsHeldWhenItsWaitEnds) {
    Start();
    InteractableObjects* a = Boxes()[0];
    InteractableObjects* b = Boxes()[1];
    // Box a is picked up at 0 and thrown at 0.1, b is picked up at 0.2, and the lids are read at
    // 0.42. By then a's wait is 0.42 s old while b has been held for 0.22 s, so b opens on the
    // wait that a started.
    PickUp(a);
    Seconds(0.1f);
    player->ThrowPickedObject();
    Seconds(0.1f);
    PickUp(b);  // a's wait ends while b is in the hands
    Seconds(0.22f);
    EXPECT_FALSE(LidPlaying(a, "Open"));
    EXPECT_TRUE(LidPlaying(b, "Open"));
    EXPECT_EQ(b->meshObj->layer, 17);
    EXPECT_EQ(a->meshObj->layer, 0);
}

TEST_F(CarryTest, ATapOnABoxWhileCarryingSetsTheUnitDownWhereItIs) {
    Start();
    ShelfManager* unit = CarryUnit();
    Face({0, 1, 0}, 180);  // no wall in view: the unit stays at the hold point
    Frames(1);
    Vec3 held = unit->transform().position();
    InteractableObjects* box = Boxes()[0];
    player->newtarget = &box->gameObject();
    // With a unit in the hands the tap puts it down instead of lifting the target, and it needs no
    // valid spot to do so.
    player->IntercatWithObject();
    EXPECT_EQ(unit->transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(unit->transform().position(), held), 0, 1e-4f);
    EXPECT_EQ(player->pickedObject.Get(), nullptr);
    EXPECT_EQ(box->transform().parent(), gm->generateProcutPose.Get());  // the box stays where it is
    EXPECT_EQ(ReadJson(ShelvesFile())["shelfData"].size(), 1u);
}
