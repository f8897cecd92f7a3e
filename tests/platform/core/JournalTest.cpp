// The save writer's commits: all files of a commit or none after a crash at any step,
// temporaries cleared at start-up, and a failing disk told once and retried.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

std::string Text(const std::string& path) {
    std::string t;
    return ReadFile(path, t) ? t : "(none)";
}

std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (IsSaveTemporary(e.path().filename().string())) out.push_back(e.path().string());
    return out;
}

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

}  // namespace

// A crash after each step of a two-file commit, made by failing that step and ending the
// writer there: start-up then shows both files as before or both as after.
TEST(JournalTest, ACommitInterruptedAtAnyStepIsWholeAfterTheNextStart) {
    struct Case {
        const char* what;
        const char* step;   // the step that fails, and every later try of it
        const char* which;  // file name it fails for
        bool after;         // both files new after the start-up
    } cases[] = {
        {"the first temporary cannot be written", "write", "boxdata.json.", false},
        {"the second temporary cannot be written", "write", "shelvesData.json.", false},
        {"the journal cannot be written", "write", "save.journal", false},
        {"the first rename fails", "rename", "boxdata.json", true},
        {"the second rename fails", "rename", "shelvesData.json", true},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        std::string boxes = dir.file("boxdata.json"), shelves = dir.file("shelvesData.json");
        ASSERT_TRUE(WriteFileAtomically(boxes, "boxes 1"));
        ASSERT_TRUE(WriteFileAtomically(shelves, "shelves 1"));
        {
            SaveWriter w(true, dir.str());
            w.SetRetryPause(60);  // no second try before the "crash"
            std::string step = c.step, which = c.which;
            w.SetFaultHook([step, which](const std::string& s, const std::string& path) {
                return s == step && std::filesystem::path(path).filename().string().rfind(which, 0) == 0 ? EIO : 0;
            });
            LogCapture log;
            w.Write(boxes, "boxes 2");
            w.Write(shelves, "shelves 2");
            w.Commit();
            w.Flush();
            EXPECT_EQ(w.FailedWrites(), 1u) << c.what;
        }  // the writer ends with the commit unfinished, as a killed game would
        {
            LogCapture log;
            SaveWriter::Recover(dir.str(), {dir.str()});
            EXPECT_EQ(log.Count(LogLevel::Error), 0u) << c.what;
        }
        EXPECT_EQ(Text(boxes), c.after ? "boxes 2" : "boxes 1") << c.what;
        EXPECT_EQ(Text(shelves), c.after ? "shelves 2" : "shelves 1") << c.what;
        EXPECT_TRUE(Temporaries(dir.str()).empty()) << c.what;
        std::string journal = Text(dir.file(SaveWriter::JournalName()));
        EXPECT_TRUE(journal.empty() || journal == "(none)") << c.what;  // no commit left to finish
    }
}

TEST(JournalTest, ATornJournalIsDiscardedAndStrayTemporariesGo) {
    testsupport::TempDir dir;
    std::string boxes = dir.file("boxdata.json"), shelves = dir.file("shelvesData.json");
    ASSERT_TRUE(WriteFileAtomically(boxes, "boxes 1"));
    ASSERT_TRUE(WriteFileAtomically(shelves, "shelves 1"));
    // A commit made as far as its journal, then the journal cut short as a power cut may leave it.
    {
        SaveWriter w(true, dir.str());
        w.SetRetryPause(60);
        w.SetFaultHook([](const std::string& s, const std::string&) { return s == "rename" ? EIO : 0; });
        w.Write(boxes, "boxes 2");
        w.Write(shelves, "shelves 2");
        w.Flush();
    }
    std::string journal = dir.file(SaveWriter::JournalName());
    std::string whole = Text(journal);
    ASSERT_GT(whole.size(), 20u);
    std::filesystem::resize_file(journal, whole.size() - 3);
    // Left by crashes too: temporaries of this and of the older naming, and a file that is not ours.
    for (const char* name : {"gamedata.json.1703-77-0.saving", "settings.json.tmp4242", "notes.txt"})
        std::ofstream(dir.file(name)) << "x";
    LogCapture log;
    SaveWriter::Recover(dir.str(), {dir.str()});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "discarded a save"));
    EXPECT_EQ(Text(boxes), "boxes 1");
    EXPECT_EQ(Text(shelves), "shelves 1");
    EXPECT_TRUE(Temporaries(dir.str()).empty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("notes.txt")));
}

TEST(JournalTest, CommitsCollapseWholeAndEveryFileEndsAtTheLastCommit) {
    testsupport::TempDir dir;
    std::string a = dir.file("boxdata.json"), b = dir.file("shelvesData.json"), c = dir.file("settings.json");
    {
        SaveWriter w(true, dir.str());
        for (int i = 0; i < 300; ++i) {
            w.Write(a, "a" + std::to_string(i));
            if (i % 3 == 0) w.Write(b, "b" + std::to_string(i));  // not every commit has every file
            w.Commit();
        }
        w.Write(c, "c");  // open, not committed: the end of the writer still saves it
    }
    EXPECT_EQ(Text(a), "a299");
    EXPECT_EQ(Text(b), "b297");
    EXPECT_EQ(Text(c), "c");
    EXPECT_TRUE(Temporaries(dir.str()).empty());
}

TEST(JournalTest, AFullDiskIsToldOnceAndSavingResumesByItself) {
    testsupport::TempDir dir;
    std::string a = dir.file("boxdata.json"), b = dir.file("gamedata.json");
    ASSERT_TRUE(WriteFileAtomically(a, "a0"));
    std::atomic<int> err{ENOSPC};
    std::atomic<int> tries{0};
    LogCapture log;
    SaveWriter w(true, dir.str());
    w.SetRetryPause(0.002);
    w.SetFaultHook([&](const std::string& step, const std::string&) {
        if (step == "write") ++tries;
        return err.load();
    });
    for (int frame = 1; frame <= 50; ++frame) {
        w.Write(a, "a" + std::to_string(frame));
        w.Write(b, "b" + std::to_string(frame));
        w.Commit();
    }
    ASSERT_TRUE(WaitFor([&] { return tries > 10; }));
    auto status = w.CurrentStatus();
    EXPECT_EQ(status.message, "Progress cannot be saved: disk full");
    EXPECT_EQ(status.episode, 1u);
    EXPECT_EQ(Text(a), "a0");  // what was saved before stays
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // the first file of the commit fails, once per cause

    err = EROFS;  // the cause changes: one more line, same episode
    ASSERT_TRUE(WaitFor([&] { return log.Count(LogLevel::Error) == 2; }));
    EXPECT_EQ(w.CurrentStatus().message, "Progress cannot be saved: the data folder is read-only");
    EXPECT_EQ(w.CurrentStatus().episode, 1u);

    err = 0;  // room again
    ASSERT_TRUE(WaitFor([&] { return w.CurrentStatus().message.empty(); }));
    w.Flush();
    EXPECT_EQ(Text(a), "a50");
    EXPECT_EQ(Text(b), "b50");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "saving works again"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST(JournalTest, AnEngineCommitsAFramesSavesAndSettingsTogether) {
    testsupport::TempDir dir;
    {
        EngineConfig cfg{.dataDir = dir.str()};
        cfg.backgroundSaves = true;
        StandardEngine engine(cfg);
        std::vector<std::string> writes;
        std::mutex m;
        engine.saveWriter().SetFaultHook([&](const std::string& step, const std::string& path) {
            std::lock_guard<std::mutex> lock(m);
            writes.push_back(step + " " + std::filesystem::path(path).filename().string());
            return 0;
        });
        engine.saveWriter().Write(dir.file("gamedata.json"), "{}");
        engine.settings().SetFloat("PREF_MONEY_COUNT", 320);
        engine.Step(0.02f);
        engine.saveWriter().Flush();
        std::lock_guard<std::mutex> lock(m);
        // Both temporaries, then the journal, then the renames: one commit.
        ASSERT_EQ(writes.size(), 5u);
        EXPECT_EQ(writes[2], "write save.journal");
        EXPECT_EQ(writes[3].rfind("rename ", 0), 0u);
    }
    Settings again(dir.file("settings.json"));
    EXPECT_FLOAT_EQ(again.GetFloat("PREF_MONEY_COUNT"), 320);
}

// A target that is no file is left out of every commit while it stays so, the rest of each
// commit lands, and once it is a file again it saves as usual; a file that could not be
// read is left out for the whole run. Each is logged and told once.
TEST(JournalTest, ATargetThatCannotBeWrittenIsLeftOutAndTheRestOfEachCommitLands) {
    struct Case {
        const char* what;
        std::function<void(const std::string& target)> block;  // makes `target` unwritable
        const char* why;
        bool comesBack;  // saved again once the target is a plain file
    } cases[] = {
        {"a folder", [](const std::string& t) { std::filesystem::create_directory(t); }, "is a folder", true},
        {"a link round in a circle", [](const std::string& t) { std::filesystem::create_symlink(t, t); },
         "is a link that leads round in a circle", true},
        {"a link into a missing folder",
         [](const std::string& t) { std::filesystem::create_symlink("gone/boxdata.json", t); },
         "is a link into a folder that does not exist", true},
        {"a file that could not be read", [](const std::string&) {}, "cannot be read (Permission denied)",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::string boxes = dir.file("boxdata.json"), game = dir.file("gamedata.json");
        c.block(boxes);
        LogCapture log;
        SaveWriter w(true, dir.str());
        if (!c.comesBack) {
            ASSERT_TRUE(WriteFileAtomically(boxes, "the player's boxes"));
            w.KeepUnreadable(boxes, EACCES);
        }
        for (int i = 1; i <= 3; ++i) {
            w.Write(boxes, "boxes " + std::to_string(i));
            w.Write(game, "game " + std::to_string(i));
            w.Commit();
        }
        w.Flush();
        EXPECT_EQ(Text(game), "game 3");
        EXPECT_EQ(w.FailedWrites(), 0u);
        EXPECT_EQ(w.FilesLeftOut(), 1u);
        EXPECT_EQ(w.LeftOutBecause(boxes), c.why);
        EXPECT_EQ(w.CurrentStatus().message, std::string("Progress cannot be saved: boxdata.json ") + c.why);
        EXPECT_EQ(w.CurrentStatus().episode, 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Temporaries(dir.str()).empty());
        EXPECT_EQ(Text(dir.file(SaveWriter::JournalName())), "(none)");  // never a journal: one file a commit

        // The player mends the folder.
        std::error_code ec;
        std::filesystem::remove(boxes, ec);
        w.Write(boxes, "boxes 4");
        w.Write(game, "game 4");
        w.Flush();
        EXPECT_EQ(Text(game), "game 4");
        EXPECT_EQ(Text(boxes), c.comesBack ? "boxes 4" : "(none)");
        EXPECT_EQ(w.LeftOutBecause(boxes).empty(), c.comesBack);
    }
}

TEST(JournalTest, TheExitLineCountsWhatWasReallyNotSaved) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("boxdata.json"));
    LogCapture log;
    {
        SaveWriter w(true, dir.str());
        w.SetRetryPause(60);
        w.SetFaultHook([](const std::string& step, const std::string& path) {
            return step == "write" && path.find("shelvesData.json") != std::string::npos ? ENOSPC : 0;
        });
        w.Write(dir.file("boxdata.json"), "boxes");
        w.Write(dir.file("shelvesData.json"), "shelves");
        w.Write(dir.file("gamedata.json"), "game");
        w.Commit();
        w.Flush();
    }
    // The folder left out, and the commit of the other two failing on a full disk.
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "the game ends with 3 file(s) not saved: boxdata.json, gamedata.json, shelvesData.json"));
}

// A linked save stays a link: its text goes where the link leads.
TEST(JournalTest, ALinkedTargetIsWrittenThroughItsLink) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::string link = dir.file("boxdata.json"), real = dir.file("real/boxdata.json");
    std::filesystem::create_symlink("real/boxdata.json", link);
    {
        SaveWriter w(true, dir.str());
        w.Write(link, "boxes");
        w.Write(dir.file("gamedata.json"), "game");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Text(real), "boxes");
    EXPECT_TRUE(Temporaries(dir.file("real")).empty());
    ASSERT_TRUE(WriteFileAtomically(link, "again"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Text(real), "again");
}

TEST(JournalTest, AFolderNamedLikeTheJournalDoesNotStopSaving) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file(SaveWriter::JournalName()));
    LogCapture log;
    {
        SaveWriter w(true, dir.str());
        for (int i = 1; i <= 3; ++i) {
            w.Write(dir.file("boxdata.json"), "boxes " + std::to_string(i));
            w.Write(dir.file("gamedata.json"), "game " + std::to_string(i));
            w.Commit();
        }
        w.Flush();
        EXPECT_EQ(w.FailedWrites(), 0u);
    }
    EXPECT_EQ(Text(dir.file("boxdata.json")), "boxes 3");
    EXPECT_EQ(Text(dir.file("gamedata.json")), "game 3");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "saves are written file by file"));
    EXPECT_TRUE(Temporaries(dir.str()).empty());
}
