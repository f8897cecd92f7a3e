// Customers shopping: taking products, moving on, queueing, leaving.
#include "CheckoutFixture.h"

using namespace platform;

TEST_F(CheckoutTest, ACustomerTakesFromAStockedSectionAndTheShelfFileFollows) {
    Shelves({{Sec("Cola", 3), Sec("", 0)}});
    StartStore();
    InteractableObjects* sec = Section(0, 0);
    SceneObject* last = sec->productPlacedShelf.back();
    Vec3 where = last->transform().position();
    NpcCustomer* c = Shopper(sec, 2);

    Seconds(2.1f);  // one attempt after a little over two seconds of standing
    ASSERT_EQ(c->boughtProducts.size(), 1u);
    EXPECT_EQ(c->boughtProducts[0].Get(), last);
    EXPECT_FALSE(last->activeSelf());
    // Out of the section's tree, where it stood.
    EXPECT_EQ(last->transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(last->transform().position(), where), 0.0f, 1e-4f);
    EXPECT_EQ(sec->productPlacedShelf.size(), 2u);
    EXPECT_EQ(SavedSection(0, 0), Sec("Cola", 2));

    Seconds(2.1f);
    EXPECT_EQ(c->boughtProducts.size(), 2u);
    EXPECT_EQ(SavedSection(0, 0), Sec("Cola", 1));
    EXPECT_EQ(c->customerState, enums::CustomerState::Shoping);
    Seconds(1.0f);  // a second after the last take it joins the queue
    EXPECT_EQ(c->customerState, enums::CustomerState::CheckOut);
    EXPECT_TRUE(InQueue(c));
    Frames(1);
    EXPECT_EQ(c->target, desk->customerPlaceHolderDesk[0]->position());

    // A unit carried later does not take the customer's products with it.
    gm->shelfes[0]->transform().SetPosition({-4, 0, 3});
    EXPECT_NEAR(glm::distance(last->transform().position(), where), 0.0f, 1e-4f);
}

// The player stocks a product while a customer stands at the section: taken while it still
// flies in from the box, it stays the customer's, not landing on the shelf when its jump ends.
TEST_F(CheckoutTest, AProductTakenWhileItFliesInStaysTheCustomers) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    InteractableObjects* sec = Section(0, 0);
    NpcCustomer* c = Shopper(sec, 1);
    Seconds(1.95f);
    SceneObject* flying = Instantiate(*engine->templates().Get("Cola"));
    sec->PlaceTheProductOnTheShelf(flying);  // a 0.35 s jump to its slot
    Seconds(0.3f);
    ASSERT_EQ(c->boughtProducts.size(), 1u);
    ASSERT_EQ(c->boughtProducts[0].Get(), flying) << "the last product in the section is the one in the air";
    Seconds(1.0f);  // well past the end of the jump
    EXPECT_EQ(flying->transform().parent(), nullptr) << "it landed in the section after all";
    EXPECT_FALSE(flying->activeSelf());
    EXPECT_EQ(sec->productPlacedShelf.size(), 1u);
    EXPECT_EQ(SavedSection(0, 0), Sec("Cola", 1));
}

TEST_F(CheckoutTest, AnEmptiedSectionSwitchesWithoutWalkingThenTheNextUnit) {
    // Wants 3; the first section holds 1, section SectionIndex (0 of unit 0) is the same one,
    // section 1 holds 2 more.
    Shelves({{Sec("", 0), Sec("Chips", 2)}, {Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    NpcCustomer* c = Shopper(Section(1, 0), 3);
    Vec3 stand = c->target;
    Seconds(2.1f);
    EXPECT_EQ(c->boughtProducts.size(), 1u);
    Seconds(2.1f);  // empty: switches to section 0 of unit 0 where it stands
    EXPECT_EQ(c->targetShelf.Get(), Section(0, 0));
    EXPECT_EQ(c->target, stand);
    Seconds(2.1f);  // empty again: section 1 of unit 0
    EXPECT_EQ(c->targetShelf.Get(), Section(0, 1));
    Seconds(4.2f);
    EXPECT_EQ(c->boughtProducts.size(), 3u);
    Seconds(1.0f);
    EXPECT_EQ(c->customerState, enums::CustomerState::CheckOut);
}

TEST_F(CheckoutTest, ACustomerFindingEverySectionEmptyLeavesAndIsPooledAtTheExit) {
    Shelves({{Sec("", 0), Sec("", 0)}, {Sec("", 0), Sec("", 0)}});
    StartStore();
    NpcCustomer* c = Shopper(Section(0, 0), 1);
    for (int i = 0; i < 10 && c->customerState == enums::CustomerState::Shoping; ++i) {
        Seconds(2.1f);
        Arrive(c);  // walks to the next unit
    }
    EXPECT_EQ(c->customerState, enums::CustomerState::Leave);
    EXPECT_TRUE(c->boughtProducts.empty());
    EXPECT_FALSE(InQueue(c));
    EXPECT_EQ(c->target, exitPoint);
    Arrive(c);
    Frames(1);
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_TRUE(gm->customers.empty());
    EXPECT_EQ(gm->customersObjectPooling.size(), pool.size());
}

TEST_F(CheckoutTest, StandingNeedsBothCoordinatesOfTheTarget) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    NpcCustomer* c = Send();
    c->target = {3, 0, 4};
    struct Case {
        Vec3 at;
        bool arrived;
    } cases[] = {{{3, 0, 4}, true}, {{3, 1, 4}, true}, {{3, 0, 4.001f}, false}, {{3.001f, 0, 4}, false}};
    for (const Case& k : cases) {
        c->transform().SetPosition(k.at);
        Frames(1);
        EXPECT_EQ(c->IsArrived(), k.arrived) << k.at.x << " " << k.at.z;
        EXPECT_EQ(c->isMoving, !k.arrived) << k.at.x << " " << k.at.z;
    }
}

TEST_F(CheckoutTest, EightCustomersWithSevenPlaces) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore(8, 7);
    std::vector<NpcCustomer*> q;
    for (int i = 0; i < 8; ++i) q.push_back(Queued({"Cola"}));
    Vec3 eighth = q[7]->target;
    Frames(2);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(q[size_t(i)]->target, desk->customerPlaceHolderDesk[size_t(i)]->position());
    EXPECT_EQ(q[7]->target, eighth);  // keeps its target until a place frees
    q[0]->Leave();
    Frames(1);
    EXPECT_EQ(q[7]->target, desk->customerPlaceHolderDesk[6]->position());
    EXPECT_EQ(q[1]->target, desk->customerPlaceHolderDesk[0]->position());
}

TEST_F(CheckoutTest, ClosingTheStoreSendsOnlyEmptyHandedCustomersOut) {
    Shelves({{Sec("Cola", 3), Sec("", 0)}});
    StartStore(3);
    NpcCustomer* buyer = Shopper(Section(0, 0), 2);
    Seconds(2.1f);
    ASSERT_EQ(buyer->boughtProducts.size(), 1u);
    NpcCustomer* browser = Shopper(Section(0, 1), 1);
    // What the board does when it closes the store.
    gm->storeState = enums::StoreState::closed;
    gm->OnStoreClosed();
    EXPECT_EQ(browser->customerState, enums::CustomerState::Leave);
    EXPECT_EQ(buyer->customerState, enums::CustomerState::Shoping);
    Seconds(2.1f);
    EXPECT_EQ(buyer->boughtProducts.size(), 2u);
    Seconds(1.0f);
    EXPECT_EQ(buyer->customerState, enums::CustomerState::CheckOut);
    // Nobody new comes in while it is closed.
    size_t inside = gm->customers.size();
    gm->CustomersPull();
    EXPECT_EQ(gm->customers.size(), inside);
}

TEST_F(CheckoutTest, NoSectionToShopFromSendsTheCustomerOutInsteadOfStopping) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    gm->shelfes[0]->shelfList.clear();  // a unit without sections
    NpcCustomer* c = Send();
    EXPECT_EQ(c->customerState, enums::CustomerState::Leave);
    EXPECT_EQ(c->target, exitPoint);
    // An index past the last unit leaves too, with nothing taken.
    c->customerState = enums::CustomerState::Shoping;
    c->ShelfIndex = 5;
    c->GoNextSection();
    EXPECT_EQ(c->customerState, enums::CustomerState::Leave);
}
