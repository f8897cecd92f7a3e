/*
 * Sums up the store saved in the data folder and sets it aside when a new one is started. StartNew
 * first lets pending saves land, then moves the files, and clears the store's settings only once
 * each move has succeeded, so a failure part way can be undone by moving files back. Reading is
 * lenient: a value that cannot be read counts as 0.
 */
#include "game/core/StoreArchive.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "game/core/Ledger.h"
#include "game/core/Pref.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"
#include "platform/core/WallClock.h"

using namespace platform;
namespace fs = std::filesystem;

const char* const StoreArchive::kFiles[4] = {"shelvesData.json", "gamedata.json", "boxdata.json", Ledger::FileName};

namespace {

std::string DataDir() { return Application::persistentDataPath(); }

// A member of a JSON file, or nothing when the file or the member cannot be read.
int IntMember(const std::string& path, const char* key) {
    // Gives 0 for a missing file, broken JSON, an absent key or a number such as 3.5; Describe
    // leaves out a day or level of 0.
    std::string text;
    if (!ReadFile(path, text)) return 0;
    // The last argument turns exceptions off: bad text gives a discarded value, which is_object()
    // rejects before the key is looked up.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return 0;
    return j[key].get<int>();
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test must come first, as the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The store's keys; everything else in the settings is the player's.
bool StoreKey(const std::string& key) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    return key == Prefs::Pref::PREF_MONEY_COUNT || key == "isPlayedBefore" || key.rfind("Spawner", 0) == 0 ||
           EndsWith(key, Prefs::Pref::PREF_PICKED_PRICE);
}

}  // namespace

bool StoreArchive::Exists() {
    for (const char* f : kFiles)
        if (FileExists(DataDir() + "/" + f)) return true;
    return false;
}

StoreArchive::Summary StoreArchive::Read() {
    Summary s;
    s.day = IntMember(DataDir() + "/" + Ledger::FileName, "day");
    s.level = IntMember(DataDir() + "/gamedata.json", "shopLevel");
    s.balance = Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT);
    return s;
}

std::string StoreArchive::Describe(const Summary& s) {
    char money[48];
    std::snprintf(money, sizeof money, "%.2f$", double(s.balance));
    std::string out;
    if (s.day > 0) out += "Day " + std::to_string(s.day) + "  -  ";
    out += money;
    if (s.level > 0) out += "  -  Level " + std::to_string(s.level);
    return out;
}

std::string StoreArchive::StartNew() {
    Engine& e = Engine::Current();
    // Nothing on its way to the old files may land after they moved.
    e.CommitSaves();
    e.saveWriter().Flush();
    const std::string stamp = platform::WallClockText("%Y%m%d-%H%M%S");
    std::string base = DataDir() + "/old-stores/" + stamp, folder = base;
    // The stamp counts whole seconds, so a second store set aside within the same second gets
    // "-2", the next "-3".
    for (int n = 2; fs::exists(folder); ++n) folder = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Error("cannot make " + folder + " for the old store (" + ec.message() + "); the store is kept as it is");
        return {};
    }
    int moved = 0;
    for (const char* f : kFiles) {
        std::string from = DataDir() + "/" + f;
        if (!FileExists(from)) continue;
        fs::rename(from, folder + "/" + f, ec);
        if (ec) {
            // Logged before the files go back, because those renames reuse ec and would overwrite
            // the reason.
            Log::Error("cannot move " + from + " to " + folder + " (" + ec.message() + ")");
            // Those moved already go back, so the store is never half new.
            for (const char* g : kFiles)
                if (FileExists(folder + "/" + g)) fs::rename(folder + "/" + g, DataDir() + "/" + g, ec);
            return {};
        }
        ++moved;
    }
    Settings& settings = e.settings();
    // Copied before any key is deleted, so the old folder keeps the old store's money and prices.
    if (!settings.File().empty() && FileExists(settings.File())) fs::copy_file(settings.File(), folder + "/settings.json", ec);
    int cleared = 0;
    for (const std::string& key : settings.Keys())
        if (StoreKey(key)) {
            settings.DeleteKey(key);
            ++cleared;
        }
    // Pushes the cleared keys out before returning, rather than leaving them to a later save.
    PlayerPrefs::Save();
    e.CommitSaves();
    e.saveWriter().Flush();
    Log::Warning("a new store: the old one (" + std::to_string(moved) + " file(s), " + std::to_string(cleared) +
                 " setting(s)) is kept in " + folder);
    return folder;
}
