// The real game, killed with SIGKILL at random moments of three scenarios and started again
// on what it left: every file loads without an error line, and nothing is lost or
// duplicated across the files (products on shelves and in boxes, money against what it
// bought and sold, shop points against the boxes delivered and the customers served, the
// books against the money: the balance is the books' opening balance and their movements).
// Every scenario records, frame by frame, what the saves hold at the end of the frame; the
// files the restart comes back with must show one of those states exactly: a stocking
// step, a sale, a level-up with its reward is wholly in or wholly out.
//
// MINIMART_CRASH_KILLS sets the number of kills (default 21, shared by the scenarios),
// MINIMART_CRASH_SEED the seed (default: the clock; printed either way).
// scripts/crash-test runs it with 100 kills.
#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kGame = std::string(MINIMART_BINARY_DIR) + "/apps/minimart/minimart";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Starts the game with `args`; its output goes to `out`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(kGame.c_str()));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kGame.c_str(), argv.data());
        _exit(127);
    }
    // Never a broad kill later: a failed fork is fatal to the test, not a pid of -1.
    if (pid <= 0) {
        std::perror("fork");
        std::abort();
    }
    return pid;
}

// Waits for the child; its exit code, or -signal. A child still running after `limit`
// seconds is hung: it is killed and reported as 999.
int Wait(pid_t pid, double limit = 180) {
    int status = 0;
    auto end = Clock::now() + std::chrono::duration<double>(limit);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return 999;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

struct Files {
    json shelves, boxes, progress, settings, ledger;
    int shelfProducts = 0, boxProducts = 0, units = 0, boxCount = 0, spots = 0;
    int level = 1, tutorialTask = 0;
    float money = 0, points = 0;
    float totalPoints = 0;  // every point earned: the thresholds of the levels passed and the current points
    long long ledgerOpening = 0, ledgerNet = 0;  // cents: the first day's opening balance, every movement
    int ledgerMovements = 0;
    std::string problem;    // a file that is not whole
};

Files Read(const std::string& dir) {
    Files f;
    auto load = [&](const char* name, json& into) {
        std::string path = dir + "/" + name;
        if (!std::filesystem::exists(path)) return;
        into = json::parse(Slurp(path), nullptr, false);
        if (into.is_discarded()) f.problem += std::string(name) + " is not whole; ";
    };
    load("shelvesData.json", f.shelves);
    load("boxdata.json", f.boxes);
    load("gamedata.json", f.progress);
    load("settings.json", f.settings);
    load("ledger.json", f.ledger);
    if (!f.problem.empty()) return f;
    if (f.ledger.is_object() && f.ledger["days"].is_array() && !f.ledger["days"].empty()) {
        f.ledgerOpening = f.ledger["days"][0].value("openingBalance", 0LL);
        for (auto& d : f.ledger["days"])
            for (auto& m : d["movements"]) {
                f.ledgerNet += m.value("amount", 0LL);
                ++f.ledgerMovements;
            }
    }
    if (f.shelves.is_object())
        for (auto& u : f.shelves["shelfData"]) {
            ++f.units;
            for (auto& s : u["interactableObjects"]) f.shelfProducts += s.value("productCount", 0);
        }
    if (f.boxes.is_object())
        for (auto& b : f.boxes["boxData"]) {
            f.boxProducts += b.value("productCount", 0);
            ++f.boxCount;
        }
    if (f.settings.is_object()) {
        f.money = f.settings["floats"].value("PREF_MONEY_COUNT", 0.0f);
        for (auto& [key, value] : f.settings["ints"].items())
            if (key.rfind("Spawner", 0) == 0 && value.is_number_integer()) f.spots += value.get<int>();
    }
    if (f.progress.is_object()) {
        f.level = f.progress.value("shopLevel", 1);
        f.points = f.progress.value("currentShopPoints", 0.0f);
        f.tutorialTask = f.progress.value("tutorialtasknumber", 0);
        for (int l = 1; l < f.level; ++l) f.totalPoints += float(l) * 100;
        f.totalPoints += f.points;
    }
    return f;
}

// One line of a run's record (DIR/records/saves.jsonl): what the saves held at the end of a frame.
struct State {
    int frame = 0, shelfProducts = 0, boxProducts = 0, units = 0, spots = 0, level = 1, tutorialTask = 0;
    float money = 0, points = 0;
    int ledgerMovements = 0;
    long long ledgerNet = 0;
};

std::vector<State> Record(const std::string& dir) {
    std::vector<State> out;
    std::istringstream lines(Slurp(dir + "/records/saves.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_object()) continue;  // a line cut short by the kill
        out.push_back({j.value("frame", 0), j.value("shelfProducts", 0), j.value("boxProducts", 0),
                       j.value("units", 0), j.value("spots", 0), j.value("shopLevel", 1),
                       j.value("tutorialTask", 0), j.value("money", 0.0f), j.value("shopPoints", 0.0f),
                       j.value("ledgerMovements", 0), j.value("ledgerNet", 0LL)});
    }
    return out;
}

std::string Describe(const State& s) {
    char buf[260];
    std::snprintf(buf, sizeof buf,
                  "shelves %d, boxes %d, units %d, spots %d, money %.2f, level %d, points %.1f, task %d, "
                  "books %d movements of %lld cents",
                  s.shelfProducts, s.boxProducts, s.units, s.spots, double(s.money), s.level, double(s.points),
                  s.tutorialTask, s.ledgerMovements, s.ledgerNet);
    return buf;
}

// The files must show a state the killed run was in at the end of one of its frames (before
// its first recorded frame: the state a first start makes, the whole run's first line).
std::string CheckAgainstRecord(const Files& f, const std::vector<State>& record, const State& firstStart) {
    State now{-1, f.shelfProducts, f.boxProducts, f.units, f.spots, f.level, f.tutorialTask, f.money, f.points,
              f.ledgerMovements, f.ledgerNet};
    auto same = [&](const State& s) {
        return s.shelfProducts == now.shelfProducts && s.boxProducts == now.boxProducts && s.units == now.units &&
               s.spots == now.spots && s.level == now.level && s.tutorialTask == now.tutorialTask &&
               std::fabs(s.money - now.money) < 0.001f && std::fabs(s.points - now.points) < 0.001f &&
               s.ledgerMovements == now.ledgerMovements && s.ledgerNet == now.ledgerNet;
    };
    if (same(firstStart)) return "";
    for (const State& s : record)
        if (same(s)) return "";
    return "the files show a state the game never was in at a frame's end: " + Describe(now) +
           (record.empty() ? std::string(" (nothing recorded)") : "; last recorded: " + Describe(record.back()));
}

struct Scenario {
    const char* file;
    const char* dt;
    // What must hold after the restart, given the files of a run that was never killed.
    std::function<std::string(const Files& now, const Files& whole)> check;
};

// Stocking and taking back on the first shelf unit, bought for 200 of the first 300.
std::string CheckStocking(const Files& f, const Files&) {
    std::string why;
    int products = f.shelfProducts + f.boxProducts;
    if (products != 18) why += "products " + std::to_string(products) + " (shelves " +
                               std::to_string(f.shelfProducts) + ", boxes " + std::to_string(f.boxProducts) +
                               "), not 18; ";
    int bought = f.settings["ints"].value("Spawner0", 0);
    float want = f.units == 1 ? 100.0f : 300.0f;
    if (f.units > 1 || std::fabs(f.money - want) > 0.001f || (f.units == 1) != (bought == 1))
        why += "money " + std::to_string(f.money) + " with " + std::to_string(f.units) + " unit(s) and Spawner0 " +
               std::to_string(bought) + "; ";
    return why;
}

// Orders of one product and their deliveries (three: below the first level-up, whose reward
// pays money): every box delivered brings 30 points and nine
// products, every order took the same price from the money.
std::string CheckOrders(const Files& f, const Files& whole) {
    std::string why;
    int delivered = f.boxCount - 2;
    int wholeDelivered = whole.boxCount - 2;
    float price = (300.0f - whole.money) / float(wholeDelivered);
    if (f.boxProducts != 9 * f.boxCount || f.shelfProducts != 0)
        why += "boxes hold " + std::to_string(f.boxProducts) + " products in " + std::to_string(f.boxCount) + "; ";
    if (std::fabs(f.totalPoints - 30.0f * float(delivered)) > 0.01f)
        why += std::to_string(delivered) + " deliveries but " + std::to_string(f.totalPoints) + " points; ";
    float orders = (300.0f - f.money) / price;
    if (std::fabs(orders - std::round(orders)) > 0.01f || std::round(orders) < float(delivered) ||
        std::round(orders) > float(wholeDelivered))
        why += "money " + std::to_string(f.money) + " is not 300 less whole orders of " + std::to_string(price) +
               " covering " + std::to_string(delivered) + " deliveries; ";
    return why;
}

// Customers buy at the desk, paid in cash and by card, up to the first level-up, whose
// reward pays money in the frame the level goes up. Beyond the record: products are
// never more than the store had, and every served customer brought its 20 points.
std::string CheckSales(const Files& f, const Files&) {
    std::string why;
    int products = f.shelfProducts + f.boxProducts;
    if (products > 18) why += "products " + std::to_string(products) + ", more than the 18 the store had; ";
    float served = f.totalPoints / 20.0f;
    if (std::fabs(served - std::round(served)) > 0.001f)
        why += "points " + std::to_string(f.totalPoints) + " are not whole customers; ";
    if (f.units == 1 && f.money < 100.0f - 0.001f) why += "money " + std::to_string(f.money) + " below what was left; ";
    return why;
}

// The books explain the balance: never a sale's money without its line, or the other way round.
std::string CheckBooks(const Files& f) {
    if (!f.ledger.is_object()) return "no books (ledger.json); ";
    long long money = std::llround(double(f.money) * 100);
    if (f.ledgerOpening + f.ledgerNet == money) return "";
    return "the books open at " + std::to_string(f.ledgerOpening) + " cents and move " + std::to_string(f.ledgerNet) +
           ", but the balance is " + std::to_string(money) + "; ";
}

}  // namespace

TEST(CrashTest, KilledAtRandomTheGameComesBackWithEveryFileWholeAndNothingLostOrDuplicated) {
    ASSERT_TRUE(std::filesystem::exists(kGame)) << kGame;
    int kills = std::getenv("MINIMART_CRASH_KILLS") ? std::atoi(std::getenv("MINIMART_CRASH_KILLS")) : 21;
    unsigned seed = std::getenv("MINIMART_CRASH_SEED")
                        ? unsigned(std::strtoul(std::getenv("MINIMART_CRASH_SEED"), nullptr, 10))
                        : unsigned(std::chrono::system_clock::now().time_since_epoch().count());
    std::printf("crash test: seed %u (MINIMART_CRASH_SEED=%u repeats it), %d kills\n", seed, seed, kills);
    std::mt19937 rng(seed);
    const std::string data = MINIMART_TEST_DATA;
    Scenario scenarios[] = {
        {"StockAndTakeBack.json", "0.02", CheckStocking},
        {"OrderAndDeliver.json", "0.1", CheckOrders},
        {"SellAtTheDesk.json", "0.02", CheckSales},
    };
    int killed = 0, loadable = 0, conserved = 0, finishedFirst = 0;
    for (size_t si = 0; si < std::size(scenarios); ++si) {
        const Scenario& sc = scenarios[si];
        const int killedBefore = killed, loadableBefore = loadable, conservedBefore = conserved;
        std::vector<std::string> args = {"--headless", "--dt", sc.dt, "--seed", "1", "--scenario", data + "/" + sc.file};
        // A whole run: how long it takes here, and the files it ends with.
        testsupport::TempDir wholeDir;
        auto w = args;
        w.insert(w.end(), {"--data-dir", wholeDir.str()});
        auto t0 = Clock::now();
        ASSERT_EQ(Wait(Spawn(w, wholeDir.file("out.txt"))), 0) << sc.file << ":\n" << Slurp(wholeDir.file("out.txt"));
        double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        Files whole = Read(wholeDir.str());
        ASSERT_EQ(sc.check(whole, whole) + CheckBooks(whole), "") << sc.file << " (never killed)";
        std::vector<State> wholeRecord = Record(wholeDir.str());
        ASSERT_FALSE(wholeRecord.empty()) << sc.file << " recorded nothing";
        ASSERT_EQ(CheckAgainstRecord(whole, wholeRecord, wholeRecord.front()), "") << sc.file << " (never killed)";

        int mine = kills / int(std::size(scenarios)) + (int(si) < kills % int(std::size(scenarios)) ? 1 : 0);
        // Until `mine` kills hit a running game (a run that finished first is checked all the same
        // but not counted), at most five tries a kill. A run that beat its kill shows the machine got
        // faster than the timing run: later kills aim within the time that run took.
        double window = seconds;
        for (int k = 0, tries = 0; k < mine && tries < 5 * mine; ++tries) {
            std::uniform_real_distribution<double> when(0.05 * window, 0.95 * window);
            testsupport::TempDir dir;
            auto a = args;
            a.insert(a.end(), {"--data-dir", dir.str()});
            double at = when(rng);
            pid_t pid = Spawn(a, dir.file("out.txt"));
            std::this_thread::sleep_for(std::chrono::duration<double>(at));
            kill(pid, SIGKILL);
            if (Wait(pid) != -SIGKILL) {
                ++finishedFirst;
                window = std::min(window, at);
            } else {
                ++killed;
                ++k;
            }
            // The next start: load everything, run a few frames, end normally.
            std::string log = dir.file("minimart.log");
            size_t before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
            int code = Wait(Spawn({"--headless", "--scene", "NewGamePlay", "--frames", "5", "--data-dir", dir.str()},
                                  dir.file("restart.txt")));
            std::string restartLog = Slurp(log).substr(before);
            std::string errors;
            std::istringstream lines(restartLog);
            for (std::string line; std::getline(lines, line);)
                if (line.find("[error]") != std::string::npos) errors += line + "\n";
            Files now = Read(dir.str());
            std::string where = std::string(sc.file) + " killed after " + std::to_string(at) + " s";
            EXPECT_EQ(code, 0) << where << "\n" << Slurp(dir.file("restart.txt"));
            EXPECT_EQ(errors, "") << where;
            EXPECT_EQ(now.problem, "") << where;
            if (code == 0 && errors.empty() && now.problem.empty()) ++loadable;
            std::string why = now.problem.empty()
                                  ? sc.check(now, whole) + CheckBooks(now) +
                                        CheckAgainstRecord(now, Record(dir.str()), wholeRecord.front())
                                  : now.problem;
            EXPECT_EQ(why, "") << where;
            if (why.empty()) ++conserved;
        }
        std::printf("crash test: %s: %d kills, %d restarts loadable, %d with nothing lost or duplicated\n", sc.file,
                    killed - killedBefore, loadable - loadableBefore, conserved - conservedBefore);
    }
    std::printf("crash test: %d kills, %d restarts with every file loadable, %d with nothing lost or duplicated"
                " (%d more runs had finished before their kill)\n",
                killed, loadable, conserved, finishedFirst);
    EXPECT_GE(killed, kills);
}
