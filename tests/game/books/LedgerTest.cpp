// The ledger on its own: days that follow the clock, the sums of a day, its file read
// back, and damaged files that cost only what is damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/Ledger.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "support/TempDir.h"

namespace {

class LedgerTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    platform::StandardEngine engine{platform::EngineConfig{.dataDir = dir.str()}};
    std::string path = dir.file("ledger.json");
    Ledger books;

    std::string Text() {
        std::string t;
        platform::ReadFile(path, t);
        return t;
    }
    std::vector<std::string> Kept() {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir.str()))
            if (e.path().filename().string().rfind("ledger.json.bad-", 0) == 0)
                out.push_back(e.path().string());
        return out;
    }
    // A day of every kind of movement: a cash sale of two products with 50 cents too much change,
    // a card sale, an order, a shelf unit, a reward and free cash.
    void ScriptedDay() {
        books.SetClock(9, 5);
        books.RecordOrder("Chips", 810);
        books.RecordShelf("GrossraySmall", 20000);
        books.SetClock(10, 30);
        books.Scanned("Chips", 170, 90);
        books.Scanned("Cola", 250, 100);
        books.RecordSale(false, 420, 370, 50);
        books.SetClock(15, 0);
        books.Scanned("Chips", 170, 90);
        books.RecordSale(true, 170, 170, 0);
        books.RecordReward(2, 50000);
        books.RecordFreeCash(5000);
        books.CountDelivery();
        books.AddPoints(30);
        books.AddPoints(20);
    }
};

TEST_F(LedgerTest, ADaysSumsAreItsMovementsToTheCent) {
    books.Open(path, 30000);
    ScriptedDay();
    const LedgerDay& d = *books.Today();
    EXPECT_EQ(d.Revenue(), 420 + 170);
    EXPECT_EQ(d.Costs(), 810 + 20000 + 50);
    EXPECT_EQ(d.Other(), 55000);
    EXPECT_EQ(d.Net(), -810 - 20000 + 370 + 170 + 50000 + 5000);
    EXPECT_EQ(d.Profit(), d.Net());
    LedgerSummary s = books.Summary(1);
    EXPECT_EQ(s.customers, 2);
    EXPECT_EQ(s.deliveries, 1);
    EXPECT_DOUBLE_EQ(s.points, 50);
    EXPECT_EQ(s.averageBasket, 295);
    ASSERT_EQ(s.best.size(), 2u);
    EXPECT_EQ(s.best[0].name, "Chips");
    EXPECT_EQ(s.best[0].units, 2);
    EXPECT_EQ(s.best[0].takings, 340);
    EXPECT_EQ(s.byHour[10], 420);
    EXPECT_EQ(s.byHour[15], 170);
    EXPECT_EQ(Ledger::MoneyText(-1234), "-12.34$");
    EXPECT_EQ(Ledger::MoneyText(5), "0.05$");
}

TEST_F(LedgerTest, TheFileReadsBackAsWritten) {
    books.Open(path, 30000);
    ScriptedDay();
    books.Tick(23, 64730);
    books.Tick(8, 64730);
    std::string written = Text();
    Ledger again;
    again.Open(path, 0);
    ASSERT_EQ(again.Days().size(), 2u);
    std::vector<std::shared_ptr<const LedgerDay>> days(again.Days().begin(), again.Days().end());
    EXPECT_EQ(Ledger::Serialize(days), written);
    EXPECT_EQ(again.Days()[1]->openingBalance, 64730);
    EXPECT_EQ(again.UnitsSold(), (std::vector<std::pair<std::string, int>>{{"Chips", 2}, {"Cola", 1}}));
    EXPECT_TRUE(Kept().empty());
}

// Night ends the day; its report waits for the last customer; day opens the next one with
// the balance of that moment. Hours are those the controller calls day (7 to 21).
TEST_F(LedgerTest, DaysFollowTheClock) {
    struct Step {
        int hour;
        bool inside;
        int day, due;
    };
    const Step steps[] = {
        {9, false, 1, 0}, {21, false, 1, 0}, {22, true, 1, 0}, {23, false, 1, 1},
        {3, false, 1, 1}, {7, false, 2, 1},  {7, true, 2, 1},  {12, false, 2, 1},
    };
    books.Open(path, 100);
    for (const Step& s : steps) {
        books.Tick(s.hour, 555);
        EXPECT_EQ(books.Day(), s.day) << "at " << s.hour;
        EXPECT_EQ(books.ReportDue(s.inside), s.due) << "at " << s.hour;
    }
    books.MarkReportShown(1);
    EXPECT_EQ(books.ReportDue(false), 0);
    EXPECT_EQ(books.Today()->openingBalance, 555);
    // Without a clock nothing moves.
    books.Tick(-1, 0);
    EXPECT_EQ(books.Day(), 2);
}

// A damaged file is kept aside; what can be read is kept, a record at a time, and a file
// that is no ledger at all starts the books again on the day it is found.
TEST_F(LedgerTest, ADamagedFileIsKeptAsideAndCostsOnlyWhatIsDamaged) {
    platform::Log::SetStderr(false);
    struct Case {
        const char* name;
        std::string text;
        size_t days;
        size_t movements;  // of the last day read
        bool kept;
    };
    const Case cases[] = {
        {"not JSON", "{\"days\": [", 1, 0, true},
        {"cut short", "{\n \"day\": 12,\n \"days\": [\n  {\"day\": 1, \"openingBalance\": 30", 1, 0, true},
        {"no days", "[1, 2]", 1, 0, true},
        {"a bad movement",
         R"({"days":[{"day":1,"openingBalance":30000,"movements":[{"kind":"loan","amount":5},)" +
             std::string(
                 R"({"kind":"sale","hour":9,"amount":100,"method":"card","total":100,"overChange":0}]}]})"),
         1, 1, true},
        {"a bad day",
         R"({"days":[{"day":1,"openingBalance":"lots"},{"day":2,"openingBalance":500,"movements":[]}]})", 1,
         0, true},
        {"days out of order", R"({"days":[{"day":3,"openingBalance":1},{"day":2,"openingBalance":1}]})", 1, 0,
         true},
        {"a whole file", R"({"days":[{"day":4,"openingBalance":1,"ended":true,"movements":[]}]})", 1, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& k : Kept()) std::filesystem::remove(k);
        platform::WriteFileAtomically(path, c.text);
        Ledger l;
        l.Open(path, 7700);
        ASSERT_EQ(l.Days().size(), c.days);
        EXPECT_EQ(l.Today()->movements.size(), c.movements);
        ASSERT_EQ(Kept().size(), c.kept ? 1u : 0u);
        if (c.kept) {
            std::string keptText;
            platform::ReadFile(Kept()[0], keptText);
            EXPECT_EQ(keptText, c.text);
        }
        // Started again from the day the file had come to (1 when it does not say), from the
        // balance now, written at once.
        std::string name = c.name;
        if (name == "not JSON" || name == "no days" || name == "cut short") {
            EXPECT_EQ(l.Day(), name == "cut short" ? 12 : 1);
            EXPECT_EQ(l.Today()->openingBalance, 7700);
            EXPECT_NE(Text(), c.text);
        }
    }
}

// A file that exists but cannot be read (here: a folder in its place) is never written over;
// the books of the session are kept in memory.
TEST_F(LedgerTest, AnUnreadableFileIsLeftAlone) {
    platform::Log::SetStderr(false);
    std::filesystem::create_directories(path + "/kept");
    books.Open(path, 100);
    books.RecordFreeCash(5000);
    engine.CommitSaves();
    EXPECT_TRUE(std::filesystem::is_directory(path + "/kept"));
    EXPECT_EQ(engine.saveWriter().FailedWrites(), 0u);
    EXPECT_EQ(books.Today()->Net(), 5000);
}

}  // namespace
