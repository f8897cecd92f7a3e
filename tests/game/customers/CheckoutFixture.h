/*
 * Sets up a store where the tests decide when a customer comes in, arrives, gets scanned and pays.
 * A test writes the shelf file, calls StartStore, then asks for a customer at the stage it needs:
 * Send for a new one, Shopper for one at a section, Queued for one at the desk, AtPayment for one
 * ready to pay. The later stages build on Send. In between, Frames and Seconds let the game react,
 * so most helpers run a frame before they return.
 */
#pragma once
// The small stocking store with a cashier desk (three counter spots, `places` queue
// places), the payment panels of the HUD, an exit point and pooled customers, each
// holding a cash and a card object. There is no navigation mesh here: Arrive()
// puts a customer on its target the way the agent leaves it on arrival.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/customers/CreditCard.h"
#include "game/customers/Money.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "support/StockingStore.h"

// The desk, panel and text pointers stay null and the pool stays empty until BuildCheckout runs
// inside StartStore, so the customer helpers must not be called earlier.
class CheckoutTest : public ::testing::Test, public testsupport::StockingStore {
protected:
    using json = nlohmann::json;

    InteractableObjects* desk = nullptr;
    // Holds the customers in creation order and keeps its size, while the manager's own pooling
    // list shrinks and grows as they come and go.
    std::vector<NpcCustomer*> pool;
    // The fixture does not delete these scene objects. Each StartStore points the members at the
    // new store's objects.
    platform::SceneObject *changePanel = nullptr, *cardPanel = nullptr, *leaveButton = nullptr;
    platform::SceneObject *cashBadge = nullptr, *cardBadge = nullptr;
    // `typed` and `cardTotal` sit under the card panel, the other four under the change panel.
    platform::Text *received = nullptr, *total = nullptr, *change = nullptr, *give = nullptr, *typed = nullptr,
                   *cardTotal = nullptr;
    // Position of the manager's killNPC point, and the target the tests expect of a leaving
    // customer.
    platform::Vec3 exitPoint{20, 0, -3};

    // The outer list holds units and the inner one their sections: {{Sec("Cola", 1), Sec("", 0)}}
    // is one unit with a stocked and an empty section.
    void Shelves(const std::vector<std::vector<json>>& units) { WriteUnits(units); }
    // Uses the same two keys as a saved section, so a test can compare it whole with what
    // SavedSection returns.
    static json Sec(const std::string& name, int count) { return {{"productName", name}, {"productCount", count}}; }
    // Reads the file anew on each call, so it shows what has been saved by then.
    json SavedSection(size_t unit, size_t sec) {
        return ReadJson(ShelvesFile())["shelfData"][unit]["interactableObjects"][sec];
    }

    void StartStore(int customers = 2, int places = 7, int spots = 3) {
        // Each sale's points count from a fresh level.
        std::filesystem::remove(GameFile());
        // BuildCheckout only appends, so a test that starts several stores would otherwise keep
        // pointers from the earlier ones.
        pool.clear();
        Start([&] { BuildCheckout(customers, places, spots); });
        Frames(1);
    }

    // The controller sends a pooled customer in (its own random pick) and it starts.
    NpcCustomer* Send() {
        // The new customer is found as the last entry of gm->customers, so the list must have
        // grown. A closed store, for one, lets nobody in.
        size_t before = gm->customers.size();
        gm->CustomersPull();
        EXPECT_EQ(gm->customers.size(), before + 1);
        Frames(1);
        return gm->customers.back()->GetComponent<NpcCustomer>();
    }
    // Sent in, standing at its unit, to take `want` products from `section`.
    NpcCustomer* Shopper(InteractableObjects* section, int want) {
        NpcCustomer* c = Send();
        // Send has already run a frame in which the customer could choose for itself, so the
        // section and the count are overwritten only now.
        c->targetShelf = section;
        c->numberProductToBuy = float(want);
        Arrive(c);
        return c;
    }
    void Arrive(NpcCustomer* c) {
        // Height is kept, while x and z are copied exactly, because a customer 0.001 away from its
        // target still counts as walking.
        platform::Vec3 p = c->transform().position();
        c->transform().SetPosition({c->target.x, p.y, c->target.z});
    }
    // A customer holding `products` (cloned from the templates), queued and standing at its place.
    NpcCustomer* Queued(const std::vector<std::string>& products) {
        NpcCustomer* c = Send();
        for (const auto& name : products) {
            platform::SceneObject* p = platform::Instantiate(*engine->templates().Get(name));
            // A product taken from a shelf is inactive as well, so the clones match what shopping
            // would have left.
            p->SetActive(false);
            c->boughtProducts.push_back(p);
        }
        c->GotoCashier();
        // Gives the customer a frame to turn its target into its queue place. Arrive reads that
        // target and would otherwise use the old one.
        Frames(1);
        Arrive(c);
        return c;
    }
    // Served up to the payment: all products landed, scanned, payment held out.
    NpcCustomer* AtPayment(const std::vector<std::string>& products) {
        NpcCustomer* c = Queued(products);
        // Products land one after another, so the wait grows with their number: 0.6 s for one, 1.0
        // s for two. Scanning sooner would miss those still on their way.
        Seconds(0.4f * float(products.size()) + 0.2f);
        ScanAll();
        Frames(2);
        return c;
    }
    std::vector<Product*> Counter() {
        std::vector<Product*> out;
        // A landed product is known by its state: no parent and an enabled collider. Products
        // still in flight have the collider off, and a scan turns it off again.
        for (Product* p : engine->activeScene().FindComponents<Product>(false))
            if (!p->transform().parent() && p->p_collider && p->p_collider->enabled()) out.push_back(p);
        return out;
    }
    void ScanAll() {
        // Counter returns a list of its own, so the taps, which switch colliders off, do not
        // disturb this loop.
        for (Product* p : Counter()) p->OnTap();
        Frames(1);
    }
    platform::SceneObject* Held(NpcCustomer* c, const std::string& name) {
        for (auto& m : c->methodPayemet)
            if (m && m->name == name) return m.Get();
        return nullptr;
    }
    // Takes the named payment object from the customer's hand (a tap on it).
    void TakePayment(NpcCustomer* c, const std::string& name) {
        // Which payment the customer holds out is not fixed, so the named one is switched on and
        // the other off to make the sale predictable.
        for (auto& m : c->methodPayemet) m->SetActive(m->name == name);
        platform::SceneObject* o = Held(c, name);
        if (name == "Cash")
            o->GetComponent<Money>()->OnTap();
        else
            o->GetComponent<CreditCard>()->OnTap();
        Frames(1);
    }
    float Balance() { return Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT); }
    void SetBalance(float v) { platform::PlayerPrefs::SetFloat(Prefs::Pref::PREF_MONEY_COUNT, v); }
    bool InQueue(NpcCustomer* c) {
        for (auto& r : desk->customersDesk)
            if (r.Get() == &c->gameObject()) return true;
        return false;
    }

private:
    platform::SceneObject* Point(const std::string& name, platform::Transform* parent, const platform::Vec3& at) {
        // `at` is a world position even with a parent: the bag of a customer standing at z -8 is
        // placed at z -7.8.
        platform::SceneObject* o = engine->CreateObject(name, parent);
        o->transform().SetPosition(at);
        return o;
    }
    platform::Text* TextObj(const std::string& name, platform::SceneObject* parent) {
        return engine->CreateObject(name, &parent->transform())->AddComponent<platform::Text>();
    }

    void BuildCheckout(int customers, int places, int spots) {
        using platform::Vec3;
        gm->delayTimeToGenerateCustomer = 1e9f;  // the tests send customers in themselves
        // Products answer taps through a collider that stays off until they land on the counter.
        for (const char* name : {"Cola", "Chips", "Apple"}) {
            // Changes the templates themselves, so clones made from them later have the collider
            // that Counter looks for.
            platform::SceneObject* t = engine->templates().Get(name);
            auto* col = t->AddComponent<platform::BoxCollider>();
            col->SetSize({0.1f, 0.15f, 0.1f});
            col->SetEnabled(false);
            t->GetComponent<Product>()->p_collider = col;
        }
        platform::SceneObject* exit = Point("Exit", nullptr, exitPoint);
        gm->killNPC = &exit->transform();
        platform::SceneObject* spawn = Point("Spawn", nullptr, {-10, 0, -3});
        gm->customerSpawnPose.push_back(&spawn->transform());

        platform::SceneObject* d = engine->CreateObject("Desk");
        d->transform().SetPosition({6, 0, 0});
        desk = d->AddComponent<InteractableObjects>();
        desk->type = enums::Type::desk;
        // With fewer spots than products, landed products have to share a spot. One test passes 2
        // to get there.
        for (int i = 0; i < spots; ++i)
            desk->productsPlaceHolderDesk.push_back(&Point("Spot", &d->transform(), {6.2f, 1, 0.3f * i})->transform());
        // The queue runs back along z in steps of 0.8, from place 0 at z 0 to place 6 at z -4.8.
        for (int i = 0; i < places; ++i)
            desk->customerPlaceHolderDesk.push_back(
                &Point("Place", &d->transform(), {5.0f, 0, -0.8f * i})->transform());
        desk->checkOutPose = &Point("CheckOut", &d->transform(), {6.5f, 1.2f, -1})->transform();
        desk->cardOnCashier = Point("Card", &d->transform(), {6.2f, 1, -0.5f});
        gm->cashierInteractableScript = desk;

        platform::SceneObject* hud = &ui->gameObject();
        leaveButton = engine->CreateObject("LeaveDesk", &hud->transform());
        changePanel = engine->CreateObject("Change", &hud->transform());
        cardPanel = engine->CreateObject("CardPanel", &hud->transform());
        cashBadge = engine->CreateObject("CashBadge", &hud->transform());
        cardBadge = engine->CreateObject("CardBadge", &hud->transform());
        // Hidden at first, so a test that finds one active knows it was opened later.
        for (auto* o : {leaveButton, changePanel, cardPanel, cashBadge, cardBadge}) o->SetActive(false);
        received = TextObj("Received", changePanel);
        total = TextObj("Total", changePanel);
        change = TextObj("ChangeDue", changePanel);
        give = TextObj("Give", changePanel);
        typed = TextObj("Typed", cardPanel);
        cardTotal = TextObj("CardTotal", cardPanel);
        ui->_leaveButton = leaveButton;
        ui->_cashierChange = changePanel;
        ui->_cashierCard = cardPanel;
        ui->cashierCash = cashBadge;
        ui->cashierCard = cardBadge;
        ui->textReceivedMoeny = received;
        ui->textTotalMoeny = total;
        ui->textChangeMoeny = change;
        ui->textGiveMoeny = give;
        // The two names are easily swapped: textCardTotal shows what the player types,
        // textTotalCashierCard the amount to pay.
        ui->textCardTotal = typed;
        ui->textTotalCashierCard = cardTotal;

        // One parent for the pooled customers lets a test hide them together.
        platform::SceneObject* group = engine->CreateObject("Customers");
        for (int i = 0; i < customers; ++i) {
            platform::SceneObject* o = engine->CreateObject("Customer", &group->transform());
            o->tag = "NPC";
            o->transform().SetPosition({0, 0, -8});
            auto* c = o->AddComponent<NpcCustomer>();
            c->bagpos = &Point("Bag", &o->transform(), {0, 1.2f, -7.8f})->transform();
            for (const char* name : {"Cash", "Card"}) {
                platform::SceneObject* m = Point(name, &o->transform(), {0, 1.1f, -7.6f});
                if (std::string(name) == "Cash")
                    m->AddComponent<Money>();
                else
                    m->AddComponent<CreditCard>();
                m->AddComponent<platform::BoxCollider>()->SetSize({0.2f, 0.1f, 0.1f});
                m->SetActive(false);
                c->methodPayemet.push_back(m);
            }
            c->thanksAnimations.push_back({"Thanks", 1.0f});
            NpcCustomer::HappyAnimation dance;
            dance.animationName = "Dance";
            // Twice as long as the thanks above, so tests must choose their wait by the reaction
            // they expect.
            dance.a_length = 2.0f;
            c->happyAnimations.push_back(dance);
            o->SetActive(false);
            gm->customersObjectPooling.push_back(o);
            pool.push_back(c);
        }
    }
};
