// The dump's books: the ledger's day, today's sums and every day's, and the report panel.
#include "game/core/GameManager.h"
#include "game/core/Ledger.h"
#include "game/scenario/ScenarioDump.h"
#include "game/ui/DayReportPanel.h"

using json = nlohmann::ordered_json;

namespace scenario {

namespace {

// The ledger counts in whole cents, so 1250 comes out as 12.5. The division happens only here, on
// the way into the dump, and the sums themselves stay integers.
double Dollars(long long cents) {
    return double(cents) / 100.0;
}

// The ordered json type keeps keys in the order they are assigned, so reordering these lines
// reorders the written dump. Movements are given as a count, not one by one.
json DayJson(const LedgerDay& d) {
    json j;
    j["day"] = d.day;
    j["revenue"] = Dollars(d.Revenue());
    j["costs"] = Dollars(d.Costs());
    j["other"] = Dollars(d.Other());
    j["profit"] = Dollars(d.Profit());
    j["customers"] = d.customers;
    j["deliveries"] = d.deliveries;
    j["points"] = d.points;
    j["openingBalance"] = Dollars(d.openingBalance);
    j["net"] = Dollars(d.Net());
    j["movements"] = d.movements.size();
    j["ended"] = d.ended;
    j["reportShown"] = d.reportShown;
    return j;
}

}  // namespace

void AddBooks(json& d, GameManager* gm) {
    Ledger* books = gm ? GameManager::Books() : nullptr;
    if (!books) {
        // The key is written even without books, so a scenario can expect a null ledger instead of
        // finding the key missing.
        d["ledger"] = nullptr;
    } else {
        json l;
        l["day"] = books->Day();
        const LedgerDay* today = books->Today();
        l["today"] = {{"revenue", Dollars(today->Revenue())},
                      {"costs", Dollars(today->Costs())},
                      {"customers", today->customers}};
        json days = json::array();
        for (const auto& day : books->Days()) days.push_back(DayJson(*day));
        l["days"] = days;
        d["ledger"] = l;
    }
    // Without a panel this is false, not null.
    d["report"] = DayReportPanel::instance && DayReportPanel::instance->IsOpen();
}

}  // namespace scenario
