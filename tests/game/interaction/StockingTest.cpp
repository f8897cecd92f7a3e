/*
 * Checks how products move between a held box and shelf sections, in memory and in the saved
 * files. A test writes its shelf and box records first, then calls Start, which builds the store
 * from them, and runs a frame before it touches anything. It then picks up a box, aims at a
 * section and drives the player's button handlers directly. Time passes only through Frames and
 * Seconds, so the counts expected after a wait follow from the 0.2 s repetition of a held button.
 */
#include <gtest/gtest.h>

#include "game/customers/Product.h"
#include "platform/core/Log.h"
#include "support/StockingStore.h"

using namespace platform;
using nlohmann::json;

namespace {

class StockingTest : public ::testing::Test, public testsupport::StockingStore {
protected:
    // The outer list is the shelf units and the inner one the sections of a unit, the same indices
    // that Section and SavedSection take. Call it before Start, which reads the file.
    void Shelves(const std::vector<std::vector<json>>& records) { WriteUnits(records); }
    void BoxesOf(const std::vector<std::pair<std::string, int>>& boxes) {
        json list = json::array();
        for (const auto& [name, count] : boxes)
            list.push_back({{"position", {{"x", 0}, {"y", 0}, {"z", 0}}},
                            {"rotation", {{"x", 0}, {"y", 0}, {"z", 0}}},
                            {"productName", name},
                            {"productCount", count}});
        WriteText(BoxesFile(), json{{"boxData", list}}.dump());
    }
    static json Sec(const std::string& name, int count) {
        return {{"productName", name}, {"productCount", count}};
    }

    // Sets the target by hand instead of aiming, then waits half a second for the pick-up to
    // finish. The target is overwritten, so a test must call Aim after Hold. A failed ASSERT here
    // leaves this helper but not the test that called it.
    void Hold(InteractableObjects* box) {
        player->newtarget = &box->gameObject();
        player->PickUpObject();
        Seconds(0.5f);
        ASSERT_EQ(player->pickedObject.Get(), &box->gameObject());
    }
    void Press() { player->OnPressdownIntractbtn(); }
    void Release() { player->OnUnPressIntractbtn(); }
    // Counts the product objects standing on the section. The section's productCount is a separate
    // number and can differ, as it does for a name without a template.
    size_t OnShelf(InteractableObjects* s) const { return s->productPlacedShelf.size(); }
    // Reads the file anew on each call, so it shows what has been saved so far and not what the
    // section holds in memory.
    json SavedSection(size_t unit, size_t sec) {
        return ReadJson(ShelvesFile())["shelfData"][unit]["interactableObjects"][sec];
    }
    json SavedBox(size_t i) { return ReadJson(BoxesFile())["boxData"][i]; }
};

}  // namespace

TEST_F(StockingTest, HoldingTheButtonStocksUntilTheSectionIsFullOrTheBoxEmpty) {
    // A section has 4 slots here. With 9 in the box the section fills first and 5 stay behind;
    // with 3 the box runs out first and one slot stays free.
    struct Case {
        int inBox;
        size_t onShelf;
        int leftInBox;
    } cases[] = {{9, 4, 5}, {3, 3, 0}};
    for (const Case& c : cases) {
        Shelves({{Sec("", 0), Sec("", 0)}});
        BoxesOf({{"Cola", c.inBox}});
        Start();
        Frames(1);
        InteractableObjects* box = Boxes()[0];
        InteractableObjects* sec = Section(0, 0);
        Hold(box);
        Aim(sec->gameObject());
        ASSERT_EQ(player->newtarget.Get(), &sec->gameObject());
        Press();
        // The first product goes over inside the press itself, before any time has passed.
        EXPECT_EQ(OnShelf(sec), 1u);
        Seconds(0.1f);
        EXPECT_EQ(OnShelf(sec), 1u);
        // The clock now stands at 0.3 s, past the repetition at 0.2 s and short of the one at 0.4
        // s, so exactly one more has moved.
        Seconds(0.2f);
        EXPECT_EQ(OnShelf(sec), 2u);
        // Four products need repetitions up to 0.6 s. The long wait shows that nothing more moves
        // once the section is full or the box empty, though the button is still down.
        Seconds(2.0f);
        EXPECT_EQ(OnShelf(sec), c.onShelf) << c.inBox;
        EXPECT_FALSE(player->IsInvoking()) << "the repetition ends by itself";
        EXPECT_EQ(box->productCount, c.leftInBox);
        EXPECT_EQ(box->productPlacedBox.size(), size_t(c.leftInBox));
        // Each product stands in its own slot, in order, on the section.
        for (size_t i = 0; i < OnShelf(sec); ++i) {
            Transform& p = sec->productPlacedShelf[i]->transform();
            EXPECT_EQ(p.parent(), &sec->transform());
            // The product has finished its jump by now, so its world position must match the
            // slot's although its parent is the section.
            EXPECT_NEAR(glm::distance(p.position(), sec->productsPlaceHolderShelf[i]->position()), 0, 1e-4f);
            EXPECT_EQ(sec->productPlacedShelf[i]->GetComponent<Product>()->meshObj->layer, 0);
        }
        EXPECT_EQ(sec->priceTag->text, "2.50$");
        EXPECT_EQ(SavedSection(0, 0), Sec("Cola", int(c.onShelf)));
        EXPECT_EQ(SavedBox(0)["productCount"], c.leftInBox);
        Release();
    }
}

TEST_F(StockingTest, ASectionTakesOnlyItsOwnProductAndTheViewMayMoveOn) {
    Shelves({{Sec("Chips", 1), Sec("Cola", 1)}});
    BoxesOf({{"Cola", 9}});
    Start();
    Frames(1);
    InteractableObjects* chips = Section(0, 0);
    InteractableObjects* cola = Section(0, 1);
    Hold(Boxes()[0]);
    Aim(chips->gameObject());
    Press();
    // Long enough for the repetitions at 0.2 s and 0.4 s, so it is not just the first press that
    // is refused.
    Seconds(0.5f);
    EXPECT_EQ(OnShelf(chips), 1u);
    EXPECT_EQ(Boxes()[0]->productPlacedBox.size(), 9u);
    Release();

    // The section that holds Cola takes them.
    Aim(cola->gameObject());
    Press();
    EXPECT_EQ(OnShelf(cola), 2u);  // into its next free slot
    EXPECT_EQ(cola->productPlacedShelf[1]->name, "Cola");
    Release();
}

TEST_F(StockingTest, StockingFollowsTheViewWhileTheButtonIsHeld) {
    Shelves({{Sec("", 0), Sec("", 0)}, {Sec("", 0), Sec("", 0)}});
    BoxesOf({{"Cola", 9}});
    Start();
    Frames(1);
    Hold(Boxes()[0]);
    Aim(Section(0, 0)->gameObject());
    Press();
    // Just past the repetition at 0.2 s: one product from the press and one from the repetition.
    Seconds(0.21f);
    EXPECT_EQ(OnShelf(Section(0, 0)), 2u);
    // The view moves to a section of another unit with the button still held.
    Aim(Section(1, 1)->gameObject());
    // Takes the clock to 0.71 s. The repetitions at 0.4 s and 0.6 s look up the target afresh, so
    // both products land on the new section and the old one stays at 2.
    Seconds(0.5f);
    EXPECT_EQ(OnShelf(Section(0, 0)), 2u);
    EXPECT_EQ(OnShelf(Section(1, 1)), 2u);
    Release();
    // The next repetition would fall at 0.8 s. It must stock nothing now that the button is up.
    Seconds(0.5f);
    EXPECT_EQ(OnShelf(Section(1, 1)), 2u);
}

TEST_F(StockingTest, ReleasingAndPressingWithinAStepRunsTwoRepetitions) {
    // With the usual 4 slots the section would be full before the fifth product, and the two runs
    // could not be told apart by 5 against 3.
    options.sectionSlots = 9;
    auto run = [&](bool twice) {
        Shelves({{Sec("", 0), Sec("", 0)}});
        BoxesOf({{"Cola", 9}});
        Start();
        Frames(1);
        Hold(Boxes()[0]);
        InteractableObjects* sec = Section(0, 0);
        Aim(sec->gameObject());
        Press();  // t = 0
        if (twice) {
            Seconds(0.1f);
            // Letting go does not cancel the repetition due at 0.2 s. The button is down again by
            // then, so that one carries on beside the one the second press starts.
            Release();
            Seconds(0.06f);
            Press();  // t = 0.16, the first repetition is still scheduled
            Seconds(0.34f);
        } else {
            Seconds(0.5f);
        }
        return OnShelf(sec);  // t = 0.5
    };
    EXPECT_EQ(run(false), 3u);  // 0, 0.2, 0.4
    EXPECT_EQ(run(true), 5u);   // 0, 0.16, 0.2, 0.36, 0.4
}

TEST_F(StockingTest, ACustomerStyleTakeLeavesTheOldNameCountZeroAndTheOldPrice) {
    Shelves({{Sec("Chips", 1), Sec("", 0)}});
    Start();
    Frames(1);
    InteractableObjects* sec = Section(0, 0);
    EXPECT_EQ(sec->priceTag->text, "1.75$");
    SceneObject* taken = sec->productPlacedShelf.back();
    // The caller takes the product off the list before the call, as the count that gets saved must
    // already be without it: one Chips less one leaves 0.
    sec->productPlacedShelf.pop_back();
    sec->MySaveProductsForCustomer(taken);
    EXPECT_EQ(sec->productName, "Chips");
    EXPECT_EQ(sec->productCount, 0);
    EXPECT_EQ(sec->priceTag->text, "1.75$");
    EXPECT_EQ(SavedSection(0, 0), Sec("Chips", 0));
    // An empty section saves nothing through SaveProducts.
    sec->productName = "changed";
    // Were this to write, the file would show the name "changed", so the saved record proves that
    // the call left it alone.
    sec->SaveProducts();
    EXPECT_EQ(SavedSection(0, 0), Sec("Chips", 0));
}

TEST_F(StockingTest, TakeBackMovesTheSectionsLastProductIntoTheHeldBox) {
    Shelves({{Sec("", 0), Sec("Chips", 2)}, {Sec("Cola", 1), Sec("", 0)}});
    BoxesOf({{"Cola", 3}, {"Cola", 9}});
    Start();
    Frames(1);
    InteractableObjects* box = Boxes()[0];
    Hold(box);
    Aim(Section(0, 0)->gameObject());
    Press();
    // Three Cola leave at 0, 0.2 and 0.4 s, so half a second empties the box exactly.
    Seconds(0.5f);
    Release();
    ASSERT_TRUE(box->productPlacedBox.empty());

    // An empty box accepts any product.
    InteractableObjects* chips = Section(0, 1);
    Aim(chips->gameObject());
    EXPECT_TRUE(takeBackButton->activeSelf());
    player->TakeBackPlacedProducts();
    ASSERT_EQ(box->productPlacedBox.size(), 1u);
    SceneObject* p = box->productPlacedBox[0];
    EXPECT_EQ(p->name, "Chips");
    EXPECT_EQ(p->transform().parent(), &box->transform());
    // No time has passed since the take-back, so the product must already be at the first slot's
    // position without waiting for a jump.
    EXPECT_NEAR(glm::distance(p->transform().position(), box->productsPlaceHolderBox[0]->position()), 0,
                1e-4f);
    EXPECT_EQ(p->GetComponent<Product>()->meshObj->layer, 0);  // until the box is thrown or picked up again
    EXPECT_EQ(SavedSection(0, 1), Sec("Chips", 1));
    EXPECT_EQ(SavedBox(0)["productName"], "Chips");
    EXPECT_EQ(SavedBox(0)["productCount"], 1);

    player->TakeBackPlacedProducts();  // the last one: the section keeps the name, count 0
    EXPECT_EQ(SavedSection(0, 1), Sec("Chips", 0));
    EXPECT_EQ(box->productCount, 2);
    // The button's visibility is refreshed by the frame update, not by the take-back, so a frame
    // has to run before it is read.
    Frames(1);
    EXPECT_FALSE(takeBackButton->activeSelf());

    // A box holding Chips refuses Cola.
    Aim(Section(0, 0)->gameObject());
    player->TakeBackPlacedProducts();
    // The box has 7 free slots here, so the refusal comes from the product's name and not from
    // lack of room. Both counts must stay as they were.
    EXPECT_EQ(OnShelf(Section(0, 0)), 3u);
    EXPECT_EQ(box->productPlacedBox.size(), 2u);
}

// Where a press or a take-back would move nothing, the controls do not offer it, and the
// hint says why.
TEST_F(StockingTest, ControlsOfferOnlyWhatWouldMoveAProduct) {
    // Three sections give one of each kind: another product with room left (2 of 4 slots), the
    // same product with every slot taken, and an empty one.
    options.sections = 3;
    Shelves({{Sec("Chips", 2), Sec("Cola", 4), Sec("", 0)}});
    BoxesOf({{"Cola", 3}, {"Cola", 9}});
    Start();
    Frames(1);
    struct Case {
        size_t box, section;
        bool interact, takeBack;
        const char* hint;  // nullptr: hidden
    } cases[] = {
        {0, 0, false, false, "This shelf holds Chips: put Cola on another one"},
        {0, 1, false, true, "This shelf is full"},
        {0, 2, true, false, nullptr},
        {1, 1, false, false, "This shelf is full"},  // a box with every slot taken takes nothing back
    };
    // Matches no box index, so the first case always picks up its box.
    size_t held = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " section " << c.section);
        // Cases that share a box keep it in hand. When the box changes, the old one is thrown
        // first so that the hands are free for the pick-up.
        if (held != c.box) {
            if (player->pickedObject) player->ThrowPickedObject();
            Hold(Boxes()[c.box]);
            held = c.box;
        }
        Aim(Section(0, c.section)->gameObject());
        // Buttons and hint follow the target in the frame update, so they are read a frame after
        // aiming.
        Frames(1);
        EXPECT_EQ(interactButton->activeSelf(), c.interact);
        EXPECT_EQ(takeBackButton->activeSelf(), c.takeBack);
        EXPECT_EQ(hintPanel->activeSelf(), c.hint != nullptr);
        if (c.hint) {
            EXPECT_EQ(hintText->text, c.hint);
        }
    }
}

TEST_F(StockingTest, TakeBackIntoAFullBoxOrWithoutABoxDoesNothing) {
    Shelves({{Sec("Cola", 2), Sec("", 0)}});
    BoxesOf({{"Cola", 9}});
    Start();
    Frames(1);
    InteractableObjects* sec = Section(0, 0);
    Aim(sec->gameObject());
    player->TakeBackPlacedProducts();  // nothing held
    EXPECT_EQ(OnShelf(sec), 2u);
    InteractableObjects* box = Boxes()[0];
    Hold(box);
    Aim(sec->gameObject());
    // The whole shelves file is compared as text, so a change to any section would show, not just
    // to the one aimed at.
    std::string before = ReadJson(ShelvesFile()).dump();
    player->TakeBackPlacedProducts();  // every slot of the box is taken
    EXPECT_EQ(OnShelf(sec), 2u);
    EXPECT_EQ(box->productPlacedBox.size(), 9u);
    EXPECT_EQ(ReadJson(ShelvesFile()).dump(), before);
}

TEST_F(StockingTest, AProductTakenBackInTheAirStaysInTheBox) {
    Shelves({{Sec("", 0), Sec("", 0)}});
    BoxesOf({{"Cola", 9}});
    Start();
    Frames(1);
    InteractableObjects* box = Boxes()[0];
    InteractableObjects* sec = Section(0, 0);
    Hold(box);
    Aim(sec->gameObject());
    // Pressing and releasing at once moves a single product, since no time passes for a
    // repetition.
    Press();
    Release();
    Frames(3);  // the product is still jumping
    player->TakeBackPlacedProducts();
    // Gives an unfinished jump time to run out. If the jump were still acting on the product, it
    // would end at the shelf slot and not in the box.
    Seconds(0.5f);
    EXPECT_EQ(OnShelf(sec), 0u);
    ASSERT_EQ(box->productPlacedBox.size(), 9u);
    SceneObject* p = box->productPlacedBox.back();
    EXPECT_EQ(p->transform().parent(), &box->transform());
    // Stocking took the last of nine, so the product returns to the last slot, index 8.
    EXPECT_NEAR(glm::distance(p->transform().position(), box->productsPlaceHolderBox[8]->position()), 0,
                1e-4f);
}

TEST_F(StockingTest, RebuildKeepsToTheSlotsAndSkipsUnknownNames) {
    options.boxSlots = 6;
    Shelves({{Sec("Durian", 2), Sec("Cola", 7)}});
    // Must exist before Start, because the warning about the unknown name is logged while the
    // store is being rebuilt.
    LogCapture log;
    Start();
    Frames(1);
    InteractableObjects* box = Boxes()[0];
    EXPECT_EQ(box->productPlacedBox.size(), 6u);
    EXPECT_EQ(box->productCount, 9);  // until something moves out of it or into it
    // No product named Durian can be built, so nothing stands there and the tag shows no price,
    // but the saved count of 2 is kept.
    EXPECT_EQ(OnShelf(Section(0, 0)), 0u);
    EXPECT_EQ(Section(0, 0)->priceTag->text, " - $");
    EXPECT_EQ(Section(0, 0)->productCount, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Durian\""));
    // Seven are recorded and the section has 4 slots, so the surplus is not built and the section
    // counts as full.
    EXPECT_EQ(OnShelf(Section(0, 1)), 4u);
    EXPECT_EQ(Section(0, 1)->GetInteractableState(), enums::State::full);
    for (auto& p : box->productPlacedBox) {
        // A product built on loading is a child of its slot at local zero, whereas one moved by
        // the player becomes a child of the box or section.
        EXPECT_EQ(p->transform().parent()->gameObject().name, "Slot");
        EXPECT_EQ(p->transform().localPosition(), Vec3(0));
    }
}

TEST_F(StockingTest, IsItSameProductComparesNamesExactly) {
    Start();
    SceneObject* a = Instantiate(*gm->product[0]);
    SceneObject* b = Instantiate(*gm->product[0]);
    SceneObject* c = Instantiate(*gm->product[1]);
    EXPECT_TRUE(PlayerInteract::IsItSameProduct(a, b));
    EXPECT_FALSE(PlayerInteract::IsItSameProduct(a, c));
    // The comparison reads the objects' present names, so renaming one copy separates it from
    // another of the same template.
    b->name = "cola";
    EXPECT_FALSE(PlayerInteract::IsItSameProduct(a, b));
}
