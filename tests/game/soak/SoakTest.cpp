// Half an hour of game time in a stocked, open store: customers come in, shop, queue and are
// served at the desk (cash and card in turn), cars pass and the clock runs. Nothing the frame
// loop keeps (live components besides the stock that sells, routines, tweens) may grow
// without end: after the first minutes its counts stay level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/core/SaveData.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Tween.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
void WriteStockedStore(const std::string& dir) {
    ShelfDataList shelves;
    const char* products[] = {"Cereal", "Chips", "Pasta", "Soup", "Cookies", "Ketchup"};
    for (int i = 0; i < 4; ++i) {
        ShelfData s;
        s.position = Vec3(-6.0f + 3.0f * float(i), 0, 8.0f);
        s.rotation = Vec3(0, 180, 0);
        s.shelfId = 0;
        for (int k = 0; k < 3; ++k) s.interactableObjects.push_back({products[(i + k) % 6], 12});
        shelves.shelfData.push_back(s);
    }
    WriteFileAtomically(dir + "/shelvesData.json", SaveJson::Write(SaveJson::ToJson(shelves)));
}

struct Counts {
    size_t components = 0, routines = 0, tweens = 0;
};
size_t ComponentsIn(SceneObject& o) {
    size_t n = o.components().size();
    for (Transform* c : o.transform().children()) n += ComponentsIn(c->gameObject());
    return n;
}

// Everything in the scene but the stock (products in a shelf section or a box, which leave
// as customers buy them) and the customers themselves (taken out of play on the street now and
// then): the store, the street, the HUD and the products on the counter and in hands among it.
size_t LoopComponents(Engine& e) {
    size_t all = 0;
    for (SceneObject* r : e.activeScene().Roots()) all += ComponentsIn(*r);
    for (Product* p : e.activeScene().FindComponents<Product>(true))
        for (Transform* t = p->transform().parent(); t; t = t->parent())
            if (t->gameObject().name == "Section" || t->gameObject().tag == "Box") {
                all -= ComponentsIn(p->gameObject());
                break;
            }
    for (NpcCustomer* c : e.activeScene().FindComponents<NpcCustomer>(true)) all -= ComponentsIn(c->gameObject());
    return all;
}

Counts Take(Engine& e) {
    return {LoopComponents(e), e.routines().LiveCount(), e.tweens().ActiveCount()};
}
Counts Max(const Counts& a, const Counts& b) {
    return {std::max(a.components, b.components), std::max(a.routines, b.routines), std::max(a.tweens, b.tweens)};
}

// One customer served: their products scanned, then paid in cash (exact change) or by card.
nlohmann::json Sale(bool cash) {
    using nlohmann::json;
    json steps = json::array({json{{"waitFor", "counter"}, {"timeout", 240}}, json{{"scan", "all"}},
                              json{{"waitFor", "payment"}, {"timeout", 10}}, json{{"offer", cash ? "Cash" : "Card"}},
                              json{{"wait", 0.5}}, json{{"tapPayment", true}}});
    if (cash) {
        steps.push_back(json{{"giveChange", "exact"}});
        steps.push_back(json{{"tap", "HUD/CashierChange/ConfirmSlot/ConfirmButton"}});
    } else {
        steps.push_back(json{{"typeTotal", true}});
        steps.push_back(json{{"tap", "HUD/CashierCard/ConfirmSlot/ConfirmButton"}});
    }
    steps.push_back(json{{"waitFor", "idle"}, {"timeout", 20}});
    return steps;
}
}  // namespace

TEST(Soak, HalfAnHourOfPlayKeepsTheLoopsWorkBounded) {
    testsupport::TempDir data;
    WriteStockedStore(data.str());
    StandardEngine engine(
        EngineConfig{.seed = 5, .contentDir = std::string(MINIMART_CONTENT_DIR), .dataDir = data.str()});
    ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
    scenario::Runner runner(engine, 0.02f, data.str());
    scenario::Result at = runner.Run(nlohmann::json::parse(R"([
        {"expect": {"storeState": "open"}},
        {"approach": "Store/Desk", "distance": 1.3}, {"tap": "InteractButton"}, {"wait": 0.5}])"));
    ASSERT_TRUE(at.ok) << at.message;

    // What the loop holds each time the desk has just gone idle (a like moment each time), from
    // the fifth minute on: the store has filled with customers and products by then.
    std::vector<Counts> samples;
    int served = 0, sales = 0;
    while (engine.time().time < 30 * 60) {
        scenario::Result r = runner.Run(Sale(sales % 2 == 0));
        ++sales;
        if (!r.ok) continue;
        ++served;
        if (engine.time().time > 5 * 60) samples.push_back(Take(engine));
    }
    ASSERT_GE(served, 30) << "the store was busy the whole time";
    ASSERT_GE(samples.size(), 9u);
    // Mean of the first and of the last third of the samples: a leak of one component a sale
    // moves them apart by the dozens of sales between; customers' hands and the counter only
    // make them scatter.
    auto mean = [&](size_t from, size_t to, size_t Counts::*field) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(samples[i].*field);
        return sum / double(to - from);
    };
    const size_t third = samples.size() / 3, n = samples.size();
    Counts most;
    for (const Counts& c : samples) most = Max(most, c);
    std::printf("served %d of %d; components %.0f -> %.0f (at most %zu), routines %.1f -> %.1f, tweens at most %zu\n",
                served, sales, mean(0, third, &Counts::components), mean(n - third, n, &Counts::components),
                most.components, mean(0, third, &Counts::routines), mean(n - third, n, &Counts::routines), most.tweens);
    EXPECT_LT(mean(n - third, n, &Counts::components) - mean(0, third, &Counts::components), 20.0);
    EXPECT_LT(mean(n - third, n, &Counts::routines) - mean(0, third, &Counts::routines), 3.0);
    EXPECT_LE(most.tweens, size_t(50));
}
