/*
 * Checks that a background writer puts the newest text for each file on disk, counts failures, and
 * loses nothing when it or its engine ends.
 */
#include <gtest/gtest.h>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "support/TempDir.h"

using namespace platform;

TEST(SaveWriterTest, BackgroundWritesLandWholeAndTheLatestTextWins) {
    testsupport::TempDir dir;
    std::string a = dir.file("shelvesData.json"), b = dir.file("boxdata.json");
    {
        SaveWriter w(true);
        for (int i = 0; i < 500; ++i) {
            w.Write(a, "shelves " + std::to_string(i));
            w.Write(b, "boxes " + std::to_string(i));
        }
        // Waits for the queued texts, so the reads below see the last of the 500 rather than one
        // still on its way.
        w.Flush();
        std::string text;
        ASSERT_TRUE(ReadFile(a, text));
        EXPECT_EQ(text, "shelves 499");
        ASSERT_TRUE(ReadFile(b, text));
        EXPECT_EQ(text, "boxes 499");
        w.Write(a, "last");
    }  // the writer's end waits for the last text
    std::string text;
    ASSERT_TRUE(ReadFile(a, text));
    EXPECT_EQ(text, "last");
}

TEST(SaveWriterTest, AFailedWriteIsCountedAndTheGameGoesOn) {
    SaveWriter w(true);
    // No folder can be made under /proc, so this write fails; the failure shows in the count, not
    // here.
    w.Write("/proc/minimart/none.json", "x");
    w.Flush();
    EXPECT_EQ(w.FailedWrites(), 1u);
}

TEST(SaveWriterTest, AnEngineWithBackgroundSavesFlushesBeforeItEnds) {
    testsupport::TempDir dir;
    std::string file = dir.file("gamedata.json");
    {
        EngineConfig cfg{.dataDir = dir.str()};
        cfg.backgroundSaves = true;
        StandardEngine engine(cfg);
        // No Flush follows: the engine's end at the brace must finish the write.
        engine.saveWriter().Write(file, "{\"shopLevel\": 2}");
    }
    std::string text;
    ASSERT_TRUE(ReadFile(file, text));
    EXPECT_EQ(text, "{\"shopLevel\": 2}");
}
