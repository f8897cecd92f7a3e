/*
 * Keeps the store's books as a list of days, each with its money movements, and saves them as
 * JSON. Open comes first: it sets the path, loads the file and makes sure there is a current day.
 * The Record calls build a movement and pass it to Add, which stamps the time, appends it to the
 * last day and saves. Save hands shared snapshots to the save writer, which turns them into text
 * with Serialize, so a day already handed over is replaced by a copy before it changes. Tick
 * closes and opens days by the hour, and the report and summary methods read the same list.
 */
#include "game/core/Ledger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/core/WallClock.h"

using namespace platform;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Kind = LedgerMovement::Kind;

// The kinds MovementFrom accepts. A kind missing here would still be written, but its records
// would be refused as unknown at the next load.
constexpr Kind kKinds[] = {Kind::sale, Kind::order, Kind::shelf, Kind::reward, Kind::freeCash, Kind::cash};

// Both ends count: 7 and 21 are day, 22 through 6 are night. Tick ends a day on a night hour and
// opens the next one on a day hour.
bool IsDayHour(int hour) {
    return hour >= 7 && hour <= 21;
}  // as the controller's day and night

// Writes the four common members first, then those the kind needs, and ordered_json keeps that
// order in the file. Members left out read back in MovementFrom as empty or zero, so a new member
// has to be added in both functions.
ordered_json MovementJson(const LedgerMovement& m) {
    ordered_json j;
    j["kind"] = LedgerMovement::KindName(m.kind);
    j["time"] = m.time;
    j["hour"] = m.hour;
    j["amount"] = m.amount;
    switch (m.kind) {
        case Kind::sale: {
            j["method"] = m.card ? "card" : "cash";
            j["total"] = m.total;
            j["overChange"] = m.overChange;
            ordered_json lines = ordered_json::array();
            for (const LedgerLine& l : m.products)
                lines.push_back(ordered_json{{"name", l.name}, {"price", l.price}, {"cost", l.cost}});
            j["products"] = std::move(lines);
            break;
        }
        case Kind::order:
        case Kind::shelf:
            j["item"] = m.item;
            break;
        case Kind::reward:
            j["level"] = m.level;
            break;
        default:
            break;
    }
    return j;
}

// A whole number of cents (or a count) from a member; throws when it is not one.
long long Whole(const json& j, const char* key, long long fallback = 0) {
    // An absent member takes the fallback, so a file without it still loads; one that is present
    // with the wrong type throws.
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    // 12.0 is refused just like 12.5, since the JSON library holds both as floating-point numbers.
    if (!v.is_number_integer()) throw std::runtime_error(std::string(key) + " is not a whole number");
    return v.get<long long>();
}

std::string Str(const json& j, const char* key) {
    if (!j.contains(key)) return {};
    const json& v = j.at(key);
    if (!v.is_string()) throw std::runtime_error(std::string(key) + " is not a text");
    return v.get<std::string>();
}

bool Flag(const json& j, const char* key) {
    if (!j.contains(key)) return false;
    const json& v = j.at(key);
    if (!v.is_boolean()) throw std::runtime_error(std::string(key) + " is not true or false");
    return v.get<bool>();
}

// Amounts far beyond any store's takings are damage, not money.
long long Cents(const json& j, const char* key) {
    // The limit is 1,000,000,000.00$ either way, the bounds themselves included. It also keeps the
    // sums over a day's movements far from the range of long long.
    long long c = Whole(j, key);
    if (c > 100'000'000'000LL || c < -100'000'000'000LL)
        throw std::runtime_error(std::string(key) + " is out of range");
    return c;
}

// Throws on the first member that does not fit. Parse catches that for each movement, so one bad
// record costs itself and not its day.
LedgerMovement MovementFrom(const json& j) {
    if (!j.is_object()) throw std::runtime_error("not an object");
    LedgerMovement m;
    std::string kind = Str(j, "kind");
    bool known = false;
    for (Kind k : kKinds)
        if (kind == LedgerMovement::KindName(k)) {
            m.kind = k;
            known = true;
        }
    if (!known) throw std::runtime_error("unknown kind \"" + kind + "\"");
    m.time = Str(j, "time");
    // -1 stands for no known hour. The clamp works on the long long before it is narrowed to int,
    // so a huge number becomes 23 instead of wrapping.
    m.hour = int(std::clamp(Whole(j, "hour", -1), -1LL, 23LL));
    m.amount = Cents(j, "amount");
    if (m.kind == Kind::sale) {
        std::string method = Str(j, "method");
        if (method != "cash" && method != "card")
            throw std::runtime_error("unknown method \"" + method + "\"");
        m.card = method == "card";
        m.total = Cents(j, "total");
        m.overChange = Cents(j, "overChange");
        if (j.contains("products")) {
            if (!j["products"].is_array()) throw std::runtime_error("products is not a list");
            for (const json& l : j["products"]) {
                if (!l.is_object()) throw std::runtime_error("a product is not an object");
                m.products.push_back({Str(l, "name"), Cents(l, "price"), Cents(l, "cost")});
            }
        }
    }
    // Read for every kind; where the kind has no such member, these give an empty text and 0.
    m.item = Str(j, "item");
    m.level = int(std::clamp(Whole(j, "level"), 0LL, 1000000LL));
    return m;
}

// The day a damaged file had come to: its first member, which a file cut short or garbled
// further on still shows. 1 when it cannot be told.
int DayOfDamaged(const std::string& text) {
    // Serialize writes the last day's number at the head of the file, so in its own output the
    // match is at position 3. A match past 64 is not taken for that member.
    size_t at = text.find("\"day\"");
    if (at == std::string::npos || at > 64) return 1;
    at = text.find(':', at);
    if (at == std::string::npos) return 1;
    long long day = 0;
    size_t i = at + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t digits = 0;
    // Reading stops at seven digits, which keeps the number well inside int; seven digits count as
    // unreadable. So 12 gives 12, while 1234567 or a minus sign gives 1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 7; ++i, ++digits)
        day = day * 10 + (text[i] - '0');
    return digits > 0 && digits < 7 && day >= 1 ? int(day) : 1;
}

std::string Stamp() {
    return platform::WallClockText("%Y%m%d-%H%M%S");
}

}  // namespace

// These names are stored in the file and matched again on loading. Renaming one makes the records
// already saved under the old name unknown, and they are left out.
const char* LedgerMovement::KindName(Kind k) {
    switch (k) {
        case Kind::sale:
            return "sale";
        case Kind::order:
            return "order";
        case Kind::shelf:
            return "shelf";
        case Kind::reward:
            return "reward";
        case Kind::freeCash:
            return "freeCash";
        case Kind::cash:
            return "cash";
    }
    return "sale";
}

// The sign is printed apart from the digits because whole-number division would lose it on small
// sums: -50 cents gives 0 and 50, shown as -0.50$.
std::string Ledger::MoneyText(long long cents) {
    long long a = cents < 0 ? -cents : cents;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld$", cents < 0 ? "-" : "", a / 100, a % 100);
    return buf;
}

long long LedgerDay::Revenue() const {
    long long r = 0;
    for (const auto& m : movements)
        if (m->kind == Kind::sale) r += m->total;
    return r;
}

// Orders and shelf units carry negative amounts, so subtracting them adds to the costs: an amount
// of -1250 raises the result by 1250. Change given in excess on a sale counts as a cost too.
long long LedgerDay::Costs() const {
    long long c = 0;
    for (const auto& m : movements) {
        if (m->kind == Kind::order || m->kind == Kind::shelf) c -= m->amount;
        if (m->kind == Kind::sale) c += m->overChange;
    }
    return c;
}

long long LedgerDay::Other() const {
    long long o = 0;
    for (const auto& m : movements)
        if (m->kind == Kind::reward || m->kind == Kind::freeCash || m->kind == Kind::cash) o += m->amount;
    return o;
}

// Sums the signed amount of each movement, whereas Revenue reads a sale's total.
long long LedgerDay::Net() const {
    long long n = 0;
    for (const auto& m : movements) n += m->amount;
    return n;
}

namespace {

// One day's text: its sums on the first line, then one movement a line.
std::string DayText(const LedgerDay& d) {
    ordered_json head;
    head["day"] = d.day;
    head["openingBalance"] = d.openingBalance;
    head["customers"] = d.customers;
    head["deliveries"] = d.deliveries;
    head["points"] = d.points;
    head["ended"] = d.ended;
    head["reportShown"] = d.reportShown;
    // Dumped without indentation, this is a single line ending in a brace, which the next step
    // relies on.
    std::string text = head.dump();
    text.pop_back();  // the closing brace: the movements follow
    text += ", \"movements\": [";
    for (size_t i = 0; i < d.movements.size(); ++i)
        text += (i ? ",\n   " : "\n   ") + MovementJson(*d.movements[i]).dump();
    text += d.movements.empty() ? "]}" : "\n  ]}";
    return text;
}

// Days whose report has been seen and after which another opened never change again: their
// text is kept from one save to the next.
size_t FinalDays(const std::vector<std::shared_ptr<const LedgerDay>>& days) {
    // Counts from the oldest day and stops at the first one still open or unseen. The last day is
    // left out even when it is ended and shown, so a single day gives 0.
    size_t n = 0;
    while (n + 1 < days.size() && days[n]->ended && days[n]->reportShown) ++n;
    return n;
}

}  // namespace

// Shared by the saves that follow one Open. The mutex guards both members, because Serialize uses
// them on the writer's thread.
struct Ledger::TextCache {
    std::mutex mutex;
    size_t days = 0;   // the first `days` days are in `text`
    std::string text;  // their texts, each followed by ",\n  "
};

// Without a cache every day's text is made anew. With one, the final days come from the kept text
// and only the rest are built.
std::string Ledger::Serialize(const std::vector<std::shared_ptr<const LedgerDay>>& days, TextCache* cache) {
    std::string out =
        "{\n \"day\": " + std::to_string(days.empty() ? 0 : days.back()->day) + ",\n \"days\": [";
    if (days.empty()) return out + "]\n}\n";
    out += "\n  ";
    size_t from = 0;
    if (cache) {
        std::lock_guard<std::mutex> lock(cache->mutex);
        size_t final = FinalDays(days);
        // Saves come in order, so the days kept are always final in this snapshot too.
        if (cache->days <= final) {
            // With three days of which two are final and an empty cache, this adds days one and
            // two, and the loop below writes the third. The next save with the same days adds
            // nothing here.
            for (; cache->days < final; ++cache->days) cache->text += DayText(*days[cache->days]) + ",\n  ";
            // The kept text ends in a separator. That is valid because the last day is never
            // final, so at least one more day follows.
            out += cache->text;
            from = cache->days;
        }
    }
    for (size_t i = from; i < days.size(); ++i)
        out += DayText(*days[i]) + (i + 1 < days.size() ? ",\n  " : "");
    return out + "\n ]\n}\n";
}

// Throws only when the text as a whole is unusable. A bad day or movement is left out and
// described in faults, and the others load.
std::vector<std::shared_ptr<LedgerDay>> Ledger::Parse(const std::string& text,
                                                      std::vector<std::string>& faults) {
    json root = json::parse(text);  // throws on text that is not JSON
    if (!root.is_object() || !root.contains("days") || !root["days"].is_array())
        throw std::runtime_error("no list of days");
    std::vector<std::shared_ptr<LedgerDay>> days;
    size_t index = 0;
    for (const json& j : root["days"]) {
        ++index;
        try {
            if (!j.is_object()) throw std::runtime_error("not an object");
            auto d = std::make_shared<LedgerDay>();
            d->day = int(Whole(j, "day"));
            // Day numbers must rise, though gaps are allowed: after days 3 and 5, a record for day
            // 4 is refused. The comparison is with the last day accepted, not the last one read.
            if (d->day < 1 || (!days.empty() && d->day <= days.back()->day))
                throw std::runtime_error("day " + std::to_string(d->day) + " out of order");
            d->openingBalance = Cents(j, "openingBalance");
            d->customers = int(std::clamp(Whole(j, "customers"), 0LL, 100000000LL));
            d->deliveries = int(std::clamp(Whole(j, "deliveries"), 0LL, 100000000LL));
            if (j.contains("points")) {
                if (!j["points"].is_number()) throw std::runtime_error("points is not a number");
                d->points = std::max(0.0, j["points"].get<double>());
            }
            d->ended = Flag(j, "ended");
            d->reportShown = Flag(j, "reportShown");
            if (j.contains("movements")) {
                if (!j["movements"].is_array()) throw std::runtime_error("movements is not a list");
                size_t mi = 0;
                for (const json& mj : j["movements"]) {
                    ++mi;
                    try {
                        d->movements.push_back(std::make_shared<const LedgerMovement>(MovementFrom(mj)));
                    } catch (const std::exception& e) {
                        faults.push_back("day " + std::to_string(d->day) + ", movement " +
                                         std::to_string(mi) + ": " + e.what());
                    }
                }
            }
            days.push_back(std::move(d));
        } catch (const std::exception& e) {
            faults.push_back("day record " + std::to_string(index) + ": " + e.what());
        }
    }
    return days;
}

void Ledger::KeepAside(const std::string& why) {
    // Once per start: the first copy is the file as the player left it.
    if (keptAside_) return;
    // Set before the copy is tried, so a failed copy is not tried again until the next Open.
    keptAside_ = true;
    std::string base = path_ + ".bad-" + Stamp(), bad = base;
    // Two copies made within the same second would share a name; the later one gets -2, then -3,
    // and so on.
    for (int n = 2; std::filesystem::exists(bad); ++n) bad = base + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::copy_file(path_, bad, ec);
    if (ec)
        Log::Error("could not keep " + path_ + " (" + why + ") as " + bad + ": " + ec.message());
    else
        Log::Warning("kept " + path_ + " as it was as " + bad + " (" + why + ")");
}

// The new day has not been handed to the writer yet, so it can be edited in place until the next
// save.
void Ledger::OpenDay(int number, long long balanceCents) {
    auto d = std::make_shared<LedgerDay>();
    d->day = number;
    d->openingBalance = balanceCents;
    days_.push_back(std::move(d));
    todayShared_ = false;
}

void Ledger::Open(const std::string& path, long long balanceCents) {
    path_ = path;
    // A fresh cache, since the old text belongs to the books open before. A save still waiting
    // keeps the old cache alive through its own pointer.
    cache_ = std::make_shared<TextCache>();
    earlier_.reset();
    todayShared_ = false;
    writable_ = true;
    keptAside_ = false;
    days_.clear();
    basket_.clear();
    int restartDay = 1;
    std::error_code there;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. It then fails the regular-file test below and is not written over.
    if (!path_.empty() && std::filesystem::exists(std::filesystem::symlink_status(path_, there))) {
        std::string text;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path_, ec) || !ReadFile(path_, text)) {
            // Never written over: the books of this run stay in memory until it can be read.
            Log::Error("cannot read the books " + path_ + "; this session's books are not saved");
            writable_ = false;
        } else {
            try {
                std::vector<std::string> faults;
                days_ = Parse(text, faults);
                for (const std::string& f : faults)
                    Log::Warning("the books " + path_ + ": " + f + "; left out");
                if (!faults.empty()) KeepAside("some records were left out");
            } catch (const std::exception& e) {
                days_.clear();
                // Taking the day number from the damaged text lets the count of days go on,
                // although the earlier records are gone.
                restartDay = DayOfDamaged(text);
                Log::Error("the books " + path_ + " are damaged (" + e.what() +
                           "); they start again from today, day " + std::to_string(restartDay));
                KeepAside("it could not be read");
            }
        }
    }
    // Reached on a first start, after damage, when no record could be used, or when the file could
    // not be read. In that last case Save returns early and the day lives in memory.
    if (days_.empty()) {
        OpenDay(restartDay, balanceCents);
        Save();
    }
}

void Ledger::SetClock(int hour, int minute) {
    hour_ = hour;
    minute_ = minute;
}

// Each change of phase acts once: at hour 22 day 3 is marked ended, later night hours do nothing,
// and hour 7 opens day 4. A negative hour means there is no clock yet.
void Ledger::Tick(int hour, long long balanceCents) {
    if (days_.empty() || hour < 0) return;
    // Not to be read after Edit, which may put a copy in this day's place.
    const LedgerDay& today = *days_.back();
    if (!IsDayHour(hour) && !today.ended) {
        Edit().ended = true;
        Save();
    } else if (IsDayHour(hour) && today.ended) {
        // Morning: a day's books open with the balance they start from.
        OpenDay(today.day + 1, balanceCents);
        Save();
    }
}

// Needs at least one day. The reference is good for writing until the next Save; after that, call
// Edit again.
LedgerDay& Ledger::Edit() {
    // A day handed to the writer is never changed again (its thread may be reading it): the
    // first change after a save goes to a copy, which is ours until the next save.
    auto& today = days_.back();
    if (todayShared_) {
        today = std::make_shared<LedgerDay>(*today);
        todayShared_ = false;
    }
    return *today;
}

// Needs at least one day, as it splits the list into the last day and those before it. Callers
// check for this or open a day first.
void Ledger::Save() {
    if (path_.empty() || !writable_ || !Engine::CurrentOrNull()) return;
    // Two pointers are copied here (the earlier days are shared from one save to the next until
    // one of them changes); the writer thread makes the text.
    if (!earlier_ || earlier_->size() + 1 != days_.size())
        earlier_ = std::make_shared<const DayList>(days_.begin(), days_.end() - 1);
    std::shared_ptr<const LedgerDay> today = days_.back();
    todayShared_ = true;
    // The function holds its own pointers and nothing of the Ledger, so it can run later on the
    // writer's thread while days_ moves on.
    Engine::Current().saveWriter().Write(path_,
                                         std::function<std::string()>([e = earlier_, today, c = cache_] {
                                             DayList all(*e);
                                             all.push_back(today);
                                             return Serialize(all, c.get());
                                         }));
}

// Without a known hour the movement keeps its default time. Otherwise hour 9 and minute 5 give
// 9:05.
void Ledger::Add(std::shared_ptr<LedgerMovement> m) {
    if (days_.empty()) return;
    if (hour_ >= 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d:%02d", hour_, minute_);
        m->time = buf;
        m->hour = hour_;
    }
    Edit().movements.push_back(std::move(m));
    Save();
}

// Lines gather here until RecordSale takes them; nothing is saved for a scan alone.
void Ledger::Scanned(const std::string& name, long long priceCents, long long costCents) {
    basket_.push_back({name, priceCents, costCents});
}

void Ledger::RecordSale(bool card, long long totalCents, long long amountCents, long long overChangeCents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::sale;
    m->card = card;
    m->total = totalCents;
    m->amount = amountCents;
    m->overChange = overChangeCents;
    m->products = std::move(basket_);
    // A moved-from vector has no promised content, so it is emptied before the next customer's
    // scans.
    basket_.clear();
    // Counted before Add, so that Add's single save carries both the customer and the sale.
    if (!days_.empty()) Edit().customers += 1;
    Add(std::move(m));
}

// The price comes in positive and is stored negative, the sign that Costs and Net expect.
// RecordShelf does the same.
void Ledger::RecordOrder(const std::string& product, long long cents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::order;
    m->item = product;
    m->amount = -cents;
    Add(std::move(m));
}

void Ledger::RecordShelf(const std::string& unit, long long cents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::shelf;
    m->item = unit;
    m->amount = -cents;
    Add(std::move(m));
}

void Ledger::RecordReward(int level, long long cents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::reward;
    m->level = level;
    m->amount = cents;
    Add(std::move(m));
}

void Ledger::RecordFreeCash(long long cents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::freeCash;
    m->amount = cents;
    Add(std::move(m));
}

void Ledger::RecordCashAdded(long long cents) {
    auto m = std::make_shared<LedgerMovement>();
    m->kind = Kind::cash;
    m->amount = cents;
    Add(std::move(m));
}

void Ledger::CountDelivery() {
    if (days_.empty()) return;
    Edit().deliveries += 1;
    Save();
}

void Ledger::AddPoints(double points) {
    // Written as a negated test so that a NaN is turned away along with zero and negative points.
    if (days_.empty() || !(points > 0)) return;
    Edit().points += points;
    Save();
}

// Looks from the newest day back and gives 0 when nothing is due. With day 3 shown, day 4 ended
// and day 5 still open, it skips 5 and returns 4.
int Ledger::ReportDue(bool customersInside) const {
    for (auto it = days_.rbegin(); it != days_.rend(); ++it) {
        const LedgerDay& d = **it;
        // Closing a report lets every earlier one go too: nothing before a shown day is due.
        if (d.reportShown) break;
        if (!d.ended) continue;
        // Today's report waits for the last customer; an earlier day's was missed (the player quit).
        if (&d == days_.back().get() && customersInside) return 0;
        return d.day;
    }
    return 0;
}

void Ledger::MarkReportShown(int day) {
    // Older reports never shown are let go with it: the Books panel keeps their numbers.
    bool changed = false;
    for (auto& d : days_) {
        if (d->day > day || !d->ended || d->reportShown) continue;
        // Every earlier day is in the writer's hands (see Edit): change a copy.
        d = std::make_shared<LedgerDay>(*d);
        // The copy has not been handed to the writer, so Edit may change it in place.
        if (&d == &days_.back()) todayShared_ = false;
        d->reportShown = true;
        changed = true;
    }
    if (!changed) return;
    // The shared list still points to the days as they were before the copies. Save compares only
    // its length, so without this reset it would write the old flags again.
    earlier_.reset();
    Save();
}

LedgerSummary Ledger::Summary(int day) const {
    LedgerSummary s;
    const LedgerDay* d = nullptr;
    for (const auto& p : days_)
        if (p->day == day) d = p.get();
    // An unknown day gives an empty summary.
    if (!d) return s;
    s.day = d->day;
    s.revenue = d->Revenue();
    s.costs = d->Costs();
    s.other = d->Other();
    s.profit = d->Profit();
    s.customers = d->customers;
    s.deliveries = d->deliveries;
    s.points = d->points;
    // Adding half the customers rounds to the nearest cent: 1001 cents over 2 customers gives 501.
    // No customers gives 0 rather than a division by zero.
    s.averageBasket = s.customers > 0 ? (s.revenue + s.customers / 2) / s.customers : 0;
    std::map<std::string, LedgerSummary::Seller> sellers;
    for (const auto& m : d->movements) {
        if (m->kind != Kind::sale) continue;
        // A sale without a known hour, stored as -1, is counted under hour 0.
        s.byHour[size_t(std::clamp(m->hour, 0, 23))] += m->total;
        for (const LedgerLine& l : m->products) {
            auto& seller = sellers[l.name];
            seller.name = l.name;
            seller.units += 1;
            seller.takings += l.price;
        }
    }
    std::vector<LedgerSummary::Seller> all;
    for (auto& [name, seller] : sellers) all.push_back(seller);
    // Most units first; equal units by takings, then by name, so the order never flickers.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        if (a.units != b.units) return a.units > b.units;
        if (a.takings != b.takings) return a.takings > b.takings;
        return a.name < b.name;
    });
    if (all.size() > 3) all.resize(3);
    s.best = std::move(all);
    return s;
}

// Counts over every day in the books, not just the current one. The map returns the products
// sorted by name.
std::vector<std::pair<std::string, int>> Ledger::UnitsSold() const {
    std::map<std::string, int> units;
    for (const auto& d : days_)
        for (const auto& m : d->movements)
            if (m->kind == Kind::sale)
                for (const LedgerLine& l : m->products) units[l.name] += 1;
    return {units.begin(), units.end()};
}
