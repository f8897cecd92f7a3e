// The desk: products onto the counter, scanning, cash with change, card on the keypad,
// and customers that vanish mid-sale.
#include <cmath>

#include "CheckoutFixture.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSource.h"

using namespace platform;

namespace {
// Colours of the text showing the change given: green once it covers the change due, red while it
// is short.
const Vec4 kGreen(0, 1, 0, 1), kRed(1, 0, 0, 1);
}

TEST_F(CheckoutTest, ProductsLandOneByOneAndAnEarlyScanLeavesTheRestInOrder) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    NpcCustomer* c = Queued({"Cola", "Chips", "Apple"});
    // A scan removes the product from boughtProducts, so the list is copied first. The references
    // also turn false once their object is destroyed.
    std::vector<Ref<SceneObject>> items = c->boughtProducts;
    Frames(1);  // first frame on its place: the desk takes it
    EXPECT_EQ(desk->targetCustomer.Get(), &c->gameObject());
    EXPECT_TRUE(c->isPlaceProductforBill);
    // Long enough for the first product to land but not the second.
    Seconds(0.4f);
    ASSERT_EQ(Counter().size(), 1u);
    Product* first = Counter()[0];
    EXPECT_EQ(&first->gameObject(), items[0].Get());
    first->OnTap();
    EXPECT_FALSE(first->p_collider->enabled());  // a second tap finds nothing to hit
    EXPECT_FLOAT_EQ(gm->_total, 2.5f);
    EXPECT_EQ(c->boughtProducts.size(), 2u);
    EXPECT_EQ(total->text, "2.50$");
    EXPECT_EQ(cardTotal->text, "2.50$");
    // The other two land in this time, while the scanned one, which stays for a second, is still
    // there. The further 0.4 s below brings it to 1.2 s.
    Seconds(0.8f);
    // Products keep the spot of their original index: the early scan of product 0 must not move
    // product 1 to spot 0.
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_TRUE(items[i]);
        EXPECT_NEAR(glm::distance(items[i]->transform().position(), desk->productsPlaceHolderDesk[i]->position()), 0,
                    1e-4f);
        EXPECT_TRUE(items[i]->GetComponent<Product>()->p_collider->enabled());
    }
    Seconds(0.4f);
    EXPECT_FALSE(items[0]);  // gone a second after its scan
    // Payment is asked for only once everything is scanned.
    EXPECT_FALSE(desk->cardOnCashier->activeSelf());
    ScanAll();
    Frames(1);
    // Cola 2.50, Chips 1.75 and Apple 0.80 add up to 5.05.
    EXPECT_FLOAT_EQ(gm->_total, 2.5f + 1.75f + 0.8f);
    EXPECT_TRUE(desk->cardOnCashier->activeSelf());
    EXPECT_EQ(c->_money, 0);
    // The test does not fix the payment method, so either object will do.
    EXPECT_TRUE(Held(c, "Cash")->activeSelf() || Held(c, "Card")->activeSelf());
}

TEST_F(CheckoutTest, FewerCounterSpotsThanProductsWarnsAndEveryProductStillLands) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    // The warning is expected from the start of the store, before any customer is sent, so the
    // capture opens ahead of StartStore.
    LogCapture log;
    StartStore(2, 7, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "counter spots"));
    NpcCustomer* c = Queued({"Cola", "Chips", "Apple"});
    std::vector<Ref<SceneObject>> items = c->boughtProducts;
    Seconds(1.3f);
    EXPECT_EQ(Counter().size(), 3u);
    Vec3 spot0 = desk->productsPlaceHolderDesk[0]->position();
    // With two spots the third product goes back to spot 0. It rests more than 0.1 higher, so it
    // does not sink into the first one.
    EXPECT_NEAR(items[2]->transform().position().x, spot0.x, 1e-4f);
    EXPECT_GT(items[2]->transform().position().y, spot0.y + 0.1f);
}

// One cash sale of a 2.50 Cola. `balance` is the player's money before the change is given, and a
// customer dances only when an accepted sale gave back more than was due.
struct CashCase {
    const char* what;
    float balance;
    int giveExtraCents;  // beyond the change due
    bool accepted;
    bool dances;
};

TEST_F(CheckoutTest, CashSales) {
    // An empty till can still give exact change, because the cash just received covers it. In the
    // last row the customer pays 4.40 at most, which cannot cover the 10.00 given on top of the
    // change due.
    const CashCase cases[] = {
        {"exact change", 50, 0, true, false},
        {"a dollar too much", 50, 100, true, true},
        {"a cent short", 50, -1, false, false},
        {"exact change with an empty till", 0, 0, true, false},
        {"more than the till and the cash together", 0, 1000, false, false},
    };
    for (const CashCase& k : cases) {
        SCOPED_TRACE(k.what);
        Shelves({{Sec("Cola", 1), Sec("", 0)}});
        StartStore();
        NpcCustomer* c = AtPayment({"Cola"});  // 2.50
        // Set once the customer is ready to pay, so the only movement left to measure is that of
        // the payment itself.
        SetBalance(k.balance);
        TakePayment(c, "Cash");
        EXPECT_TRUE(changePanel->activeSelf());
        EXPECT_FALSE(leaveButton->activeSelf());
        EXPECT_TRUE(cashBadge->activeSelf());
        EXPECT_FALSE(Held(c, "Cash")->activeSelf());
        // The amount received varies between 3.50 and 4.40, so the change due, 1.00 to 1.90, is
        // worked out from it instead of being written into the table.
        float due = gm->_recieved - 2.5f;
        EXPECT_GE(gm->_recieved, 3.5f - 1e-4f);
        EXPECT_LE(gm->_recieved, 4.4f + 1e-4f);
        EXPECT_NEAR(gm->_change, due, 1e-4f);
        // Whole cents keep the split exact. With 1.30 due and one cent short this is 129, handed
        // over as 1 and then 0.29.
        long long cents = GameManager::Cents(due) + k.giveExtraCents;
        gm->SetGive(float(cents / 100));
        gm->SetGive(float(cents % 100) / 100.0f);
        EXPECT_EQ(give->color, k.giveExtraCents >= 0 ? kGreen : kRed);
        gm->ConfermChange();
        Frames(1);
        // Change beyond what is due comes out of the takings: a dollar too much leaves 2.50 - 1.00
        // = 1.50. A refused sale leaves the balance as it was.
        float gained = k.accepted ? 2.5f - float(std::max(k.giveExtraCents, 0)) / 100.0f : 0.0f;
        EXPECT_NEAR(Balance(), k.balance + gained, 1e-3f);
        EXPECT_EQ(changePanel->activeSelf(), !k.accepted);
        EXPECT_EQ(desk->cardOnCashier->activeSelf(), !k.accepted);
        // After a refusal the panel stays open and the sale goes on, so the checks below do not
        // apply.
        if (!k.accepted) continue;
        EXPECT_TRUE(leaveButton->activeSelf());
        EXPECT_EQ(gm->_total, 0);
        EXPECT_EQ(total->text, "0.00$");
        EXPECT_TRUE(c->isReacting());
        EXPECT_EQ(c->animState, enums::AnimState::Look);  // the reaction's one frame has passed
        // Taken while the customer is still reacting, so the 20 points must arrive when the
        // reaction ends.
        float points = gm->currentShopPoints;
        Seconds(k.dances ? 2.1f : 1.1f);
        EXPECT_FALSE(c->isReacting());
        EXPECT_EQ(c->customerState, enums::CustomerState::Leave);
        EXPECT_FALSE(InQueue(c));
        EXPECT_FLOAT_EQ(gm->currentShopPoints, points + 20);
    }
}

// A customer taken out of play while it thanks or dances (back into the pool, or its whole
// group hidden) ends the reaction then and there: no flag left set, no dance music playing
// on, and nothing of the reaction's end (points, leaving) happens later.
TEST_F(CheckoutTest, AReactionCutShortByDeactivationLeavesNothingHalfSet) {
    // `wholeGroup` hides the customer through its parent instead of sending it back into the pool.
    struct Case {
        const char* what;
        bool dances;
        bool wholeGroup;
    } cases[] = {{"thanks, back into the pool", false, false},
                 {"dance, back into the pool", true, false},
                 {"dance, its group hidden", true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Shelves({{Sec("Cola", 1), Sec("", 0)}});
        StartStore();
        auto* music = engine->CreateObject("DanceMusic")->AddComponent<platform::AudioSource>();
        // The dance needs both this source and the clip set on the customer below, or there would
        // be no music whose stop could be checked.
        gm->danceAD = music;
        NpcCustomer* c = AtPayment({"Cola"});
        c->happyAnimations[0].dancemusic = platform::AudioClip("DanceFunk");
        TakePayment(c, "Cash");
        // Exact change brings only thanks. One unit of money more makes the customer dance.
        gm->SetGive(float(GameManager::Cents(gm->_recieved - 2.5f) + (k.dances ? 100 : 0)) / 100.0f);
        gm->ConfermChange();
        Frames(1);
        // Makes sure the reaction has really begun, otherwise the checks after the interruption
        // would pass without showing anything.
        ASSERT_TRUE(c->isReacting());
        ASSERT_EQ(c->isDancing(), k.dances);
        ASSERT_EQ(music->isPlaying(), k.dances);
        float points = gm->currentShopPoints;

        platform::SceneObject& group = c->transform().parent()->gameObject();
        // No frame runs between this and the checks below, so both ways must end the reaction
        // inside the call.
        if (k.wholeGroup)
            group.SetActive(false);
        else
            gm->CustomersPush(&c->gameObject());
        EXPECT_FALSE(c->isReacting());
        EXPECT_FALSE(c->isDancing());
        EXPECT_FALSE(music->isPlaying());
        Seconds(2.5f);  // longer than either reaction
        EXPECT_FLOAT_EQ(gm->currentShopPoints, points);
        EXPECT_FALSE(music->isPlaying());
        // Showing the group again must not bring the reaction back. In the two pool cases the
        // group was never hidden.
        group.SetActive(true);
        EXPECT_FALSE(c->isReacting());
    }
}

TEST_F(CheckoutTest, ExactChangeInAnyOrderOfCoinsIsNotTooMuch) {
    // Each list adds up to 1.30. Values such as 0.1 and 0.01 have no exact float form, so a plain
    // running sum could come out slightly different depending on the order.
    const std::vector<std::vector<float>> orders = {
        {1, 0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f, 1}, {0.05f, 0.25f, 0.5f, 0.5f}, {0.01f, 0.01f, 0.01f, 0.25f, 1, 0.02f}};
    for (const auto& coins : orders) {
        Shelves({{Sec("Cola", 1), Sec("", 0)}});
        StartStore();
        NpcCustomer* c = AtPayment({"Cola"});
        TakePayment(c, "Cash");
        // Replaces the amount the customer handed over, so it has to follow TakePayment. The
        // change due is then 3.80 - 2.50 = 1.30.
        gm->_recieved = 3.8f;
        gm->SetChange(gm->_recieved - gm->_total);  // 1.30 due
        for (float v : coins) gm->SetGive(v);
        EXPECT_EQ(give->color, kGreen);
        gm->ConfermChange();
        Frames(2);
        EXPECT_TRUE(c->isReacting());
        // The thanks reaction lasts 1 s, the dance 2 s: it has left after 1.1 s.
        Seconds(1.1f);
        EXPECT_EQ(c->customerState, enums::CustomerState::Leave);
    }
}

TEST_F(CheckoutTest, CardSales) {
    // The typed amount must equal the price to the cent: "2.5" and "2.50" both pass and "2.49"
    // does not. "2.500" is refused for its third decimal although the value is right.
    struct Case {
        const char* typed;
        float price;
        bool accepted;
    } cases[] = {{"2.50", 2.5f, true}, {"2.5", 2.5f, true}, {"9", 9, true},     {"2.49", 2.5f, false},
                 {"1.2.3", 2.5f, false}, {"", 2.5f, false}, {".", 2.5f, false}, {"2.500", 2.5f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        Shelves({{Sec("Cola", 1), Sec("", 0)}});
        StartStore();
        // Must come before AtPayment, which scans the product and so fixes the total. The row "9"
        // is charged 9.00 instead of 2.50.
        gm->productList->SaveProProductPickedPrice("Cola", k.price);
        NpcCustomer* c = AtPayment({"Cola"});
        SetBalance(10);
        TakePayment(c, "Card");
        EXPECT_TRUE(cardPanel->activeSelf());
        EXPECT_TRUE(cardBadge->activeSelf());
        EXPECT_FALSE(leaveButton->activeSelf());
        // Enters one character per call, as keys on the keypad would. The empty row presses
        // nothing.
        for (char ch : std::string(k.typed)) ui->AddNumber(std::string(1, ch));
        gm->ConfermCard();
        Frames(1);
        EXPECT_NEAR(Balance(), 10 + (k.accepted ? k.price : 0), 1e-3f);
        EXPECT_EQ(cardPanel->activeSelf(), !k.accepted);
        // A refused entry stays on display, while an accepted one is cleared for the next sale.
        EXPECT_EQ(typed->text, k.accepted ? "" : k.typed);
        EXPECT_EQ(c->isReacting(), k.accepted);
    }
}

TEST_F(CheckoutTest, TypedAmountsAreReadStrictlyAndTypingStops) {
    // Digits may be missing on one side of the point but not on both: ".5" is 50 cents and "5." is
    // 500, while "." is refused. Signs, commas, exponents, leading blanks and a third decimal are
    // refused too.
    struct Case {
        const char* text;
        bool ok;
        long long cents;
    } cases[] = {{"12", true, 1200},  {"12.5", true, 1250}, {"12.05", true, 1205}, {".5", true, 50},
                 {"5.", true, 500},   {"0", true, 0},       {"", false, 0},        {".", false, 0},
                 {"1.2.3", false, 0}, {"1,5", false, 0},    {"-1", false, 0},      {"1e3", false, 0},
                 {" 1", false, 0},    {"1.234", false, 0}};
    for (const Case& k : cases) {
        // Starts at a value no row expects, so a parse that reports success without writing a
        // result is caught, even for "0".
        long long cents = -1;
        EXPECT_EQ(UIManager::ParseAmountCents(k.text, cents), k.ok) << k.text;
        if (k.ok) {
            EXPECT_EQ(cents, k.cents) << k.text;
        }
    }
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore();
    // The text must stop growing at the limit, with the surplus keys dropped.
    for (int i = 0; i < 15; ++i) ui->AddNumber("9");
    EXPECT_EQ(typed->text.size(), UIManager::kCardTextLimit);
    ui->ResetCardTotal();
    for (const char* k : {"1", ".", "2", ".", "3"}) ui->AddNumber(k);
    // The keypad lets a second point through, and the text is then read as NaN, which equals no
    // price.
    EXPECT_TRUE(std::isnan(ui->GetCardTotalFloat()));
    ui->ResetCardTotal();
    ui->AddNumber("7");
    EXPECT_FLOAT_EQ(ui->GetCardTotalFloat(), 7);
}

TEST_F(CheckoutTest, ADestroyedCustomerLeavesTheQueueAtOnce) {
    Shelves({{Sec("Cola", 1), Sec("", 0)}});
    StartStore(3);
    NpcCustomer* first = Send();  // still walking up
    first->boughtProducts.push_back(Instantiate(*engine->templates().Get("Cola")));
    first->GotoCashier();
    NpcCustomer* second = Queued({"Chips"});
    // Taken before Destroy, since `first` must not be used to reach the product afterwards.
    Ref<SceneObject> carried = first->boughtProducts[0];
    Destroy(&first->gameObject());
    Frames(1);
    ASSERT_EQ(desk->customersDesk.size(), 1u);
    EXPECT_EQ(desk->customersDesk[0].Get(), &second->gameObject());
    EXPECT_FALSE(carried);  // what it carried went with it
    EXPECT_EQ(gm->customers.size(), 1u);
    // The queue has closed up by now, but the one behind needs another frame to take the front
    // place as its target.
    Frames(1);
    EXPECT_EQ(second->target, desk->customerPlaceHolderDesk[0]->position());
}

TEST_F(CheckoutTest, ADestroyedCustomerBeingServedResetsTheSale) {
    for (bool atPayment : {false, true}) {
        SCOPED_TRACE(atPayment ? "change panel open" : "products on the counter");
        Shelves({{Sec("Cola", 1), Sec("", 0)}});
        StartStore(3);
        NpcCustomer* c = nullptr;
        std::vector<Ref<SceneObject>> items;
        if (atPayment) {
            c = AtPayment({"Cola", "Chips"});
            // StartStore leaves the button hidden and taking the payment hides it, so seeing it
            // active at the end shows that the reset brought it back.
            leaveButton->SetActive(true);  // the player is at the desk
            TakePayment(c, "Cash");
            // Puts a part of the change on the panel, so the given amount has something to be
            // reset from.
            gm->SetGive(1);
            ASSERT_TRUE(changePanel->activeSelf());
        } else {
            c = Queued({"Cola", "Chips"});
            items = c->boughtProducts;
            Seconds(0.4f);  // one landed, one still in the bag
            leaveButton->SetActive(true);
            // Puts the first product on the total, so this round too has a sale to clear.
            Counter()[0]->OnTap();
        }
        // Waits behind the customer being served, to show that the desk goes on to the next one
        // after the reset.
        NpcCustomer* next = Queued({"Apple"});
        Destroy(&c->gameObject());
        Frames(1);
        EXPECT_EQ(gm->_total, 0);
        EXPECT_EQ(gm->_recieved, 0);
        EXPECT_EQ(gm->_give, 0);
        EXPECT_EQ(gm->_change, 0);
        EXPECT_EQ(total->text, "0.00$");
        EXPECT_FALSE(changePanel->activeSelf());
        EXPECT_FALSE(cardPanel->activeSelf());
        EXPECT_FALSE(desk->cardOnCashier->activeSelf());
        EXPECT_TRUE(leaveButton->activeSelf());
        // A leftover product may be destroyed, inactive, parented or impossible to hit, but not
        // lie on the counter ready to scan. `items` is filled only in the round with products on
        // the counter.
        for (auto& p : items) EXPECT_FALSE(p && p->activeSelf() && !p->transform().parent() &&
                                           p->GetComponent<Product>()->p_collider->enabled());
        // Longer than the second a scanned product stays, so the one tapped above is gone as well.
        Seconds(1.1f);
        EXPECT_TRUE(Counter().empty());
        ASSERT_EQ(desk->customersDesk.size(), 1u);
        // The next one is served from a clean sale.
        Arrive(next);
        Seconds(0.5f);
        EXPECT_EQ(desk->targetCustomer.Get(), &next->gameObject());
        ASSERT_EQ(Counter().size(), 1u);
        Counter()[0]->OnTap();
        // The price of the Apple alone: nothing of the broken-off sale is carried over.
        EXPECT_FLOAT_EQ(gm->_total, 0.8f);
    }
}
