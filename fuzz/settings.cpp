// Fuzzes the settings loader: any bytes load, fall back or are kept aside, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TempDir* dir = [] {
        platform::Log::SetStderr(false);
        return new testsupport::TempDir();
    }();
    std::string file = dir->file("settings.json");
    // The dated copies a damaged input leaves: each input starts from an empty folder.
    for (auto& e : std::filesystem::directory_iterator(dir->str())) std::filesystem::remove(e.path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    platform::Settings s(file);
    volatile float money = s.GetFloat("PREF_MONEY_COUNT", 300);
    volatile int spot = s.GetInt("Spawner1");
    (void)money;
    (void)spot;
    s.SetFloat("Music", 0.5f);
    std::string text;
    s.TakeSnapshot(text);
    return 0;
}
