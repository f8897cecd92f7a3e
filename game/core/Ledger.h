#pragma once
// The store's books: every movement of money as it happens (sales with their baskets,
// orders, shelf units, level rewards, free cash), and each day's customers, deliveries and
// points, kept in ledger.json in the data folder. Amounts are whole cents, so the books
// add up to the balance exactly.
//
// Each change is handed to the save writer in the frame that moved the money, so the
// file and the balance reach the disk in the same commit: a kill never leaves a sale's
// money without its line, or the other way round.
//
// The days follow the weather clock: a day ends when night falls, and the next one opens
// when the clock shows day again (in the morning, or at the next start after a night).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LedgerLine {
    std::string name;
    long long price = 0;  // the player's price when scanned, cents
    long long cost = 0;   // the catalogue's cost of one unit, cents
};

struct LedgerMovement {
    enum class Kind { sale, order, shelf, reward, freeCash, cash };
    Kind kind = Kind::sale;
    std::string time;      // the weather clock's "14:05"; empty without a clock
    int hour = -1;         // its hour, -1 without a clock
    long long amount = 0;  // cents into (+) or out of (-) the balance
    // A sale.
    bool card = false;
    long long total = 0;       // what the customer paid for: received less the change due
    long long overChange = 0;  // change given beyond what was due (a cash sale)
    std::vector<LedgerLine> products;
    // An order's product, a shelf unit's template; a reward's level.
    std::string item;
    int level = 0;

    static const char* KindName(Kind k);
};

struct LedgerDay {
    int day = 1;
    long long openingBalance = 0;  // cents, when the day opened
    int customers = 0;
    int deliveries = 0;
    double points = 0;
    bool ended = false;        // night fell
    bool reportShown = false;  // its report was closed by the player
    std::vector<std::shared_ptr<const LedgerMovement>> movements;

    long long Revenue() const;  // the sales, at what the customers paid
    long long Costs() const;    // orders, shelf units and change given beyond what was due
    long long Other() const;    // level rewards, free cash and cash added
    long long Profit() const { return Revenue() - Costs() + Other(); }
    // Every movement's amount: the balance's change over the day.
    long long Net() const;
};

// A day worked out for the report.
struct LedgerSummary {
    int day = 0;
    long long revenue = 0, costs = 0, other = 0, profit = 0;
    int customers = 0, deliveries = 0;
    double points = 0;
    long long averageBasket = 0;  // revenue / customers, cents
    struct Seller {
        std::string name;
        int units = 0;
        long long takings = 0;
    };
    std::vector<Seller> best;            // up to three, most units first
    std::array<long long, 24> byHour{};  // sale takings by the clock's hour
};

class Ledger {
public:
    static constexpr const char* FileName = "ledger.json";

    // Reads the books at `path` (a first start: none), opening day 1 at `balanceCents`
    // when there is nothing to go on. A damaged file is kept aside and logged; the books
    // start again from that day. An empty path keeps the books in memory only.
    void Open(const std::string& path, long long balanceCents);
    bool IsOpen() const { return !days_.empty(); }
    const std::string& Path() const { return path_; }

    // Once a frame: the weather clock's hour (a negative one: no clock) and the balance.
    // Ends the day when night falls and opens the next when day comes.
    void Tick(int hour, long long balanceCents);

    // A product scanned at the desk; it joins the basket of the next sale recorded.
    void Scanned(const std::string& name, long long priceCents, long long costCents);
    // The sale in progress ended without payment (its customer is gone).
    void DropBasket() { basket_.clear(); }
    void RecordSale(bool card, long long totalCents, long long amountCents, long long overChangeCents);
    void RecordOrder(const std::string& product, long long cents);
    void RecordShelf(const std::string& unit, long long cents);
    void RecordReward(int level, long long cents);
    void RecordFreeCash(long long cents);
    void RecordCashAdded(long long cents);
    void CountDelivery();
    void AddPoints(double points);

    int Day() const { return days_.empty() ? 0 : days_.back()->day; }
    const LedgerDay* Today() const { return days_.empty() ? nullptr : days_.back().get(); }
    const std::vector<std::shared_ptr<LedgerDay>>& Days() const { return days_; }
    // The day whose report is due: ended, not yet closed by the player, and (for today)
    // nobody left inside. 0: none.
    int ReportDue(bool customersInside) const;
    void MarkReportShown(int day);
    LedgerSummary Summary(int day) const;
    // Every unit sold over all days, by product.
    std::vector<std::pair<std::string, int>> UnitsSold() const;

    // The whole file's text (also what the writer thread makes). With a cache, the text of the
    // days that can no longer change is made once and kept there.
    struct TextCache;
    static std::string Serialize(const std::vector<std::shared_ptr<const LedgerDay>>& days,
                                 TextCache* cache = nullptr);
    // Reads a file's text; records that cannot be read are left out and named in `faults`.
    // Throws on a file that is not a ledger at all.
    static std::vector<std::shared_ptr<LedgerDay>> Parse(const std::string& text,
                                                         std::vector<std::string>& faults);

    // "1234.50$", "-3.20$": an amount of cents as the HUD writes money.
    static std::string MoneyText(long long cents);

    // The clock's time of the movements being recorded; set by Tick, and by tests.
    void SetClock(int hour, int minute);

private:
    LedgerDay& Edit();  // today, copied first when a save handed it to the writer
    void Add(std::shared_ptr<LedgerMovement> m);
    void Save();
    void KeepAside(const std::string& why);
    void OpenDay(int number, long long balanceCents);

    std::string path_;
    bool writable_ = true;  // false: the file exists but could not be read, so it is left alone
    bool keptAside_ = false;
    std::vector<std::shared_ptr<LedgerDay>> days_;
    std::vector<LedgerLine> basket_;
    // Shared with the writer thread's saves of this ledger (they run one at a time).
    std::shared_ptr<TextCache> cache_;
    using DayList = std::vector<std::shared_ptr<const LedgerDay>>;
    std::shared_ptr<const DayList> earlier_;  // every day but today, as the last save had them
    bool todayShared_ = false;                // today's record went to the writer with a save
    int hour_ = -1, minute_ = 0;
};
