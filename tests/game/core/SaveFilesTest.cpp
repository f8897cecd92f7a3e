/*
 * Runs the store against real save files: a test writes a file, calls Start or Restart, and then
 * looks at the objects built, the log, and what is on disk afterwards. The same rules are tried on
 * shelves, boxes and progress: bad data costs as little as possible, and a file that could not be
 * taken whole is copied aside before the game writes its own. The files outlive a Start, so tests
 * that loop over cases must clear or rewrite whatever an earlier case left behind. The last part
 * covers writes that fail, by a size limit or by a folder in the file's place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "support/StockingStore.h"

using namespace platform;
using nlohmann::json;

namespace {

// The builders return json rather than the game's structs, so a test can also store nulls, wrong
// kinds and out-of-range numbers that the structs could not hold.
class SaveFilesTest : public ::testing::Test, public testsupport::StockingStore {
public:
    static json Box(const std::string& name, int count, Vec3 at = {1, 0, 1}) {
        return {{"position", {{"x", at.x}, {"y", at.y}, {"z", at.z}}},
                {"rotation", {{"x", 0}, {"y", 0}, {"z", 0}}},
                {"productName", name},
                {"productCount", count}};
    }
    // yaw is the rotation about y in degrees. Nothing is checked here: an id without a template or
    // too few sections is written as given, which the tests on bad records rely on.
    static json Unit(int id, json sections, Vec3 at = {2, 0, 3}, float yaw = 0) {
        return {{"position", {{"x", at.x}, {"y", at.y}, {"z", at.z}}},
                {"rotation", {{"x", 0}, {"y", yaw}, {"z", 0}}},
                {"shelfId", id},
                {"interactableObjects", sections}};
    }
    // An empty name with count 0 is how a section without products is saved.
    static json Sec(const std::string& name, int count) {
        return {{"productName", name}, {"productCount", count}};
    }
    // The indent of 2 differs from the 4 the game writes, which makes no difference to the reader.
    void WriteJson(const std::string& path, const json& j) { WriteText(path, j.dump(2)); }
    // The copies kept beside `path` (NAME.bad-<time>), oldest first.
    static std::vector<std::string> KeptCopies(const std::string& path) {
        std::vector<std::string> out;
        std::filesystem::path p(path);
        std::string prefix = p.filename().string() + ".bad-";
        // rfind with start 0 can match at the front alone, so this is a starts-with test.
        for (auto& e : std::filesystem::directory_iterator(p.parent_path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        // A directory is listed in no fixed order. Sorting by path gives oldest first only as long
        // as the time in the name sorts as text.
        std::sort(out.begin(), out.end());
        return out;
    }
    static void RemoveKeptCopies(const std::string& path) {
        // The names are collected before the first removal, so the directory is not changed while
        // it is being iterated.
        for (auto& f : KeptCopies(path)) std::filesystem::remove(f);
    }
};

}  // namespace

TEST_F(SaveFilesTest, FirstStartMakesNineProductBoxesAndTheProgressFile) {
    LogCapture log;
    Start();
    Frames(1);
    EXPECT_TRUE(gm->shelfes.empty());
    // A missing shelves file is no fault: it is mentioned at Debug level and not created until
    // there is something to save.
    EXPECT_FALSE(std::filesystem::exists(ShelvesFile()));
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (auto* b : boxes) {
        EXPECT_EQ(b->transform().parent(), gm->generateProcutPose.Get());
        EXPECT_EQ(b->productCount, 9);
        // productCount and the list of placed products are separate values, so both are checked;
        // nine fills the box.
        EXPECT_EQ(b->productPlacedBox.size(), 9u);
    }
    EXPECT_EQ(boxes[0]->productPlacedBox[0]->name, "Cola");
    EXPECT_EQ(boxes[1]->containProductType, ProductType::Grossary);

    json saved = ReadJson(BoxesFile());
    ASSERT_EQ(saved["boxData"].size(), 2u);
    EXPECT_EQ(saved["boxData"][1]["productName"], "Chips");
    EXPECT_EQ(saved["boxData"][1]["productCount"], 9);
    std::string text;
    ASSERT_TRUE(ReadFile(GameFile(), text));
    // The file is compared as raw text, the same text SaveDataTest expects from Write, because
    // parsing it would hide spacing and number form.
    EXPECT_EQ(
        text,
        "{\n    \"shopLevel\": 1,\n    \"currentShopPoints\": 0.0,\n    \"tutorialtasknumber\": 0\n}\n");
    EXPECT_EQ(levelText->text, "Shop Level 1");
    EXPECT_TRUE(log.Contains(LogLevel::Debug, ShelvesFile()));
}

TEST_F(SaveFilesTest, ShelfRecordsThatCannotBeBuiltAreSkippedWithTheirWarnings) {
    // In nlohmann json a brace list becomes an object if each element is a pair that starts with a
    // string, and an array otherwise. The outer braces therefore make an object and the list of
    // units an array, null included.
    WriteJson(ShelvesFile(), {{"shelfData",
                               {Unit(9, {Sec("Cola", 2), Sec("", 0)}), nullptr, Unit(-1, json::array()),
                                Unit(1, {Sec("Cola", 3), Sec("Chips", 1)}, {4, 0, 5})}}});
    LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Invalid shelfId: 9. Skipping this shelf."));
    // id 9, the null record, the negative id, and the one copy of the file kept before a rewrite
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    EXPECT_EQ(KeptCopies(ShelvesFile()).size(), 1u);
    // Skipped records leave no gap: the fourth record in the file becomes unit 0 in the store.
    ASSERT_EQ(gm->shelfes.size(), 1u);
    EXPECT_EQ(gm->shelfes[0]->rackType, RackType::GrossrayLarge);
    EXPECT_EQ(gm->shelfes[0]->transform().position(), Vec3(4, 0, 5));
    EXPECT_EQ(Section(0, 0)->productPlacedShelf.size(), 3u);
    EXPECT_EQ(Section(0, 1)->productPlacedShelf[0]->name, "Chips");
    EXPECT_EQ(Section(0, 0)->priceTag->text, "2.50$");
}

TEST_F(SaveFilesTest, EmptyOrDamagedShelvesFilesLoadNoUnits) {
    struct Case {
        const char* text;
        LogLevel level;
        const char* message;
        // A copy is expected where the file held something that was not loaded. An empty list and
        // a bare null have nothing to lose, so they give a warning and no copy.
        bool keptAside;
    } cases[] = {
        {R"({"shelfData": []})", LogLevel::Warning,
         "Shelf data is empty or corrupted, loading default shelves.", false},
        {"null", LogLevel::Warning, "Shelf data is empty or corrupted, loading default shelves.", false},
        {R"({"shelfData": [{"shelfId": 0, "interact)", LogLevel::Error, "Error loading shelf data: ", true},
        {R"({"shelfData": {"shelfId": 0}})", LogLevel::Error, "Error loading shelf data: ", true},
        {R"({"shelfData": [{"shelfId": "zero"}]})", LogLevel::Warning,
         "Invalid shelf data found. Skipping this shelf.", true},
    };
    for (const Case& c : cases) {
        // Copies pile up over the loop, so the count below would include those of earlier cases
        // without this.
        RemoveKeptCopies(ShelvesFile());
        WriteText(ShelvesFile(), c.text);
        LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains(c.level, c.message)) << c.text;
        EXPECT_TRUE(gm->shelfes.empty()) << c.text;
        auto kept = KeptCopies(ShelvesFile());
        ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u) << c.text;
        std::string text;
        if (c.keptAside) {
            // The copy has to match byte for byte, torn end included, so that whatever the damaged
            // file still holds can be recovered.
            EXPECT_TRUE(ReadFile(kept[0], text) && text == c.text);
        }
    }
}

TEST_F(SaveFilesTest, ARecordShortOfSectionsStopsTheLoadAndKeepsTheUnitsBefore) {
    // The middle unit lists one section where the units around it list two. Unlike a bad id, which
    // skips one record, this ends the whole load.
    WriteJson(ShelvesFile(),
              {{"shelfData",
                {Unit(0, {Sec("Cola", 1), Sec("Cola", 1)}), Unit(0, {Sec("Chips", 2)}, {5, 0, 5}),
                 Unit(0, {Sec("Cola", 1), Sec("Cola", 1)}, {8, 0, 8})}}});
    LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error loading shelf data: shelfData[1] lists 1"));
    // The short unit was made before its sections were read; the third is never loaded.
    ASSERT_EQ(gm->shelfes.size(), 2u);
    // The one section the short record does list was filled with its two products before the
    // missing one ended the load.
    EXPECT_EQ(Section(1, 0)->productPlacedShelf.size(), 2u);
}

TEST_F(SaveFilesTest, UnitsComeBackWithTheirRotationAndContents) {
    struct Case {
        // Angles are saved in the range from 0 up to 360, so -90 is stored as -90 + 360 = 270.
        float yaw, savedY;
    } cases[] = {{90, 90}, {-90, 270}, {0, 0}, {180, 180}};
    for (const Case& c : cases) {
        // Without this the unit of the previous case would load again and the list would hold two
        // units.
        std::filesystem::remove(ShelvesFile());
        Start();
        ShelfManager* unit = PlaceUnit(3, {2.5f, 0, -1.25f}, c.yaw);
        Frames(1);
        InteractableObjects* sec = Section(0, 1);
        sec->productName = "Chips";
        // No save is called here: the file read just below already shows three products, so
        // placing a product must write the shelves by itself.
        for (int i = 0; i < 3; ++i) sec->PlaceTheProductOnTheShelf(Instantiate(*gm->product[1]));
        (void)unit;
        json file = ReadJson(ShelvesFile());
        ASSERT_EQ(file["shelfData"].size(), 1u);
        json rec = file["shelfData"][0];
        EXPECT_NEAR(rec["rotation"]["y"].get<float>(), c.savedY, 1e-3f) << c.yaw;
        EXPECT_EQ(rec["shelfId"], 3);
        EXPECT_EQ(rec["interactableObjects"][0], Sec("", 0));
        EXPECT_EQ(rec["interactableObjects"][1], Sec("Chips", 3));

        Restart();
        ASSERT_EQ(gm->shelfes.size(), 1u);
        Transform& t = gm->shelfes[0]->transform();
        // Rotations go through a conversion and back, so the angle is compared with a tolerance
        // and against the saved form, 270 and not -90.
        EXPECT_NEAR(t.eulerAngles().y, c.savedY, 1e-3f);
        EXPECT_NEAR(glm::distance(t.position(), Vec3(2.5f, 0, -1.25f)), 0, 1e-5f);
        EXPECT_EQ(Section(0, 1)->productPlacedShelf.size(), 3u);
        EXPECT_EQ(Section(0, 0)->productPlacedShelf.size(), 0u);
        EXPECT_EQ(Section(0, 0)->priceTag->text, " - $");
    }
}

TEST_F(SaveFilesTest, AMovedBoxComesBackAtTheDeliveryPoint) {
    Start();
    InteractableObjects* box = Boxes()[1];
    box->transform().SetParent(nullptr, true);
    box->transform().SetPosition({7, 0, -3});
    // Only the list shrinks here; SaveProducts has to bring the count from 9 to 8, which the count
    // after the restart confirms.
    box->productPlacedBox.pop_back();
    box->SaveProducts();
    // The position is written as it is, yet the load does not use it: after the restart the box
    // stands in the delivery stack again.
    EXPECT_EQ(ReadJson(BoxesFile())["boxData"][1]["position"]["x"], 7.0);

    Restart();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->productName, "Chips");
    EXPECT_EQ(boxes[1]->productCount, 8);
    EXPECT_EQ(boxes[1]->productPlacedBox.size(), 8u);
    EXPECT_EQ(boxes[1]->transform().parent(), gm->generateProcutPose.Get());
    // Side by side in the stack at the delivery point, not inside each other.
    Vec3 d = boxes[1]->transform().position() - boxes[0]->transform().position();
    EXPECT_NEAR(d.y, 0, 1e-4);
    // The absolute value lets the second box stand on either side of the first; what counts is
    // that they do not overlap.
    EXPECT_GT(std::abs(d.x), 0.56f);
    EXPECT_LT(glm::length(boxes[1]->transform().position() - gm->generateProcutPose->position()), 1.8f);
}

TEST_F(SaveFilesTest, BoxRecordsFromTheFile) {
    struct Case {
        const char* what;
        json file;
        std::vector<std::pair<std::string, int>> boxes;  // after the load
        LogLevel level;
        std::string message;
        // Loading alone does not drop a skipped record, so a box with count 0 still counts among
        // the 2. Where starting boxes are added the file is saved anew: Apple plus Cola and Chips
        // gives 3, and the unread Cola 2 is gone.
        size_t recordsAfter;  // in the boxes file after start-up
    } cases[] = {
        {"an emptied box is skipped",
         {{"boxData", {Box("Cola", 0), Box("Chips", 4)}}},
         {{"Chips", 4}},
         LogLevel::Warning,
         "Invalid box data found. Skipping this box.",
         2},
        {"an empty list means no boxes at all",
         {{"boxData", json::array()}},
         {},
         LogLevel::Warning,
         "Shelf data is empty",
         0},
        {"an unknown product stops the load and the starting boxes join",
         {{"boxData", {Box("Apple", 5), Box("Durian", 3), Box("Cola", 2)}}},
         {{"Apple", 5}, {"Cola", 9}, {"Chips", 9}},
         LogLevel::Error,
         "Error loading box data: no product template named \"Durian\"",
         3},
        {"a damaged file gives the starting boxes",
         {{"boxData", 5}},
         {{"Cola", 9}, {"Chips", 9}},
         LogLevel::Error,
         "Error loading box data: ",
         2},
        {"a record with a member of the wrong kind is skipped alone",
         {{"boxData", {{{"productName", 5}}, Box("Chips", 4)}}},
         {{"Chips", 4}},
         LogLevel::Warning,
         "Invalid box data found. Skipping this box.",
         2},
    };
    for (const Case& c : cases) {
        WriteJson(BoxesFile(), c.file);
        LogCapture log;
        Start();
        Frames(1);
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes.size()) << c.what;
        // The size was asserted first, so the expected list is not read past its end. The order
        // matters too: loaded boxes come before the starting ones.
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->productName, c.boxes[i].first) << c.what;
            EXPECT_EQ(boxes[i]->productCount, c.boxes[i].second) << c.what;
        }
        EXPECT_TRUE(log.Contains(c.level, c.message)) << c.what;
        json after = ReadJson(BoxesFile());
        EXPECT_EQ(after["boxData"].size(), c.recordsAfter) << c.what;
    }
}

TEST_F(SaveFilesTest, AStartingBoxWithoutATemplateIsSkipped) {
    // Has to be set before Start, which creates the starting boxes. An unknown name here costs
    // that one box, while an unknown name in the boxes file ends the load.
    options.initialBoxes = {"Cola", "Durian", "Apple"};
    LogCapture log;
    Start();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->productName, "Apple");
    EXPECT_EQ(boxes[1]->containProductType, ProductType::Fruit);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Durian\""));
    EXPECT_EQ(ReadJson(BoxesFile())["boxData"].size(), 2u);
}

TEST_F(SaveFilesTest, ADamagedProgressFileStartsAtLevelOneAndTheRestStillLoads) {
    WriteText(GameFile(), "{\"shopLevel\": 4, \"currentShop");
    WriteJson(BoxesFile(), {{"boxData", {Box("Apple", 2)}}});
    WriteJson(ShelvesFile(), {{"shelfData", {Unit(0, {Sec("Cola", 1), Sec("", 0)})}}});
    LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains(LogLevel::Error, GameFile()));
    EXPECT_EQ(KeptCopies(GameFile()).size(), 1u);
    EXPECT_EQ(gm->shopLevel, 1);
    EXPECT_EQ(gm->currentShopPoints, 0);
    EXPECT_EQ(gm->TutorialTask(), 0);
    EXPECT_EQ(gm->shelfes.size(), 1u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->productName, "Apple");
    // The torn file has been replaced by a readable one with the starting values. That is why the
    // copy checked above must be made before the first save.
    json progress = ReadJson(GameFile());
    EXPECT_EQ(progress["shopLevel"], 1);
    EXPECT_EQ(progress["tutorialtasknumber"], 0);
}

TEST_F(SaveFilesTest, AStoredLevelOneWith450PointsRisesOneLevelAtStartUp) {
    WriteText(GameFile(), R"({"shopLevel": 1, "currentShopPoints": 450, "tutorialtasknumber": 5})");
    Start();
    // Level 1 costs 100 points, so 450 - 100 = 350 are left at level 2. Those would pay for level
    // 3 as well, but one check raises the level once.
    EXPECT_EQ(gm->shopLevel, 2);
    EXPECT_FLOAT_EQ(gm->currentShopPoints, 350);
    // The slider shows points over threshold, 350 / 200 = 1.75, and so may go above 1 until the
    // next points arrive.
    EXPECT_FLOAT_EQ(levelSlider->value(), 1.75f);
    EXPECT_TRUE(levelUp->activeSelf());
    EXPECT_EQ(gm->TutorialTask(), 5);
    // Any gain runs the check again: 350 + 20 = 370, less the 200 for level 2, leaves 170 at level
    // 3.
    gm->IncreaseShopPoints(20);
    EXPECT_EQ(gm->shopLevel, 3);
    EXPECT_FLOAT_EQ(gm->currentShopPoints, 170);
    json progress = ReadJson(GameFile());
    EXPECT_EQ(progress["shopLevel"], 3);
    EXPECT_EQ(progress["currentShopPoints"], 170.0);
    EXPECT_EQ(progress["tutorialtasknumber"], 5);
}

// A write that dies half-way (here: the file size limit kills the writer in the middle
// of the temporary file) leaves the previous boxes file whole and loadable.
TEST_F(SaveFilesTest, AWriteKilledHalfWayLeavesThePreviousFile) {
    Start();
    // Each call adds a Cola and a Chips box, so with the two from Start there are 2 + 30 * 2 = 62.
    for (int i = 0; i < 30; ++i) gm->InstantiateInitialBoxes();
    std::string before;
    ASSERT_TRUE(ReadFile(BoxesFile(), before));
    // Longer names make the next file longer than the limit the writer gets.
    for (auto* b : Boxes()) b->productName += "-with-a-much-longer-name";

    for (bool killed : {true, false}) {
        // The child gets its own copy of the process, so the size limit and signal setting it
        // changes, and its death, leave the test itself untouched.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Killed by SIGXFSZ at the limit, or (ignored) the write fails as on a full disk.
            if (!killed) ::signal(SIGXFSZ, SIG_IGN);
            // The file may grow by 100 bytes, but 62 names that are 24 characters longer need 1488
            // more, so the write reaches the limit part of the way through.
            rlimit lim{rlim_t(before.size() + 100), rlim_t(before.size() + 100)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            // When the signal is not ignored the child dies inside this call. Otherwise it comes
            // back and leaves through _exit, which skips the exit handlers and destructors copied
            // from the parent.
            gm->SaveBoxData();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (killed) {
            // Proves that the write was really cut off; had the child ended normally, the
            // unchanged file would show nothing.
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
        }
        std::string after;
        ASSERT_TRUE(ReadFile(BoxesFile(), after));
        EXPECT_EQ(after, before);
    }
    Restart();
    ASSERT_EQ(Boxes().size(), 62u);
    // The long names existed in memory alone. Cola and Chips alternate, so the odd index 61 is
    // Chips, under the name from the untouched file.
    EXPECT_EQ(Boxes()[61]->productName, "Chips");
}

TEST_F(SaveFilesTest, AProgressFileBelowLevelOneStartsAtLevelOne) {
    // Level and points are corrected separately, -3 to 1 and -20 to 0, while the valid tutorial
    // task is kept.
    WriteText(GameFile(), R"({"shopLevel": -3, "currentShopPoints": -20, "tutorialtasknumber": 2})");
    LogCapture log;
    Start();
    EXPECT_EQ(gm->shopLevel, 1);
    EXPECT_EQ(gm->currentShopPoints, 0);
    EXPECT_EQ(gm->TutorialTask(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "shop level -3"));
}

TEST_F(SaveFilesTest, ASpotWhoseUnitStandsInTheSavedShelvesCountsAsBoughtWithoutItsKey) {
    // The settings lost "Spawner3" (damaged, replaced), the shelves still have the unit at the spot.
    WriteJson(ShelvesFile(), {{"shelfData", {Unit(1, {Sec("Cola", 2), Sec("", 0)}, {6, 0, 2})}}});
    SceneObject* spot = nullptr;
    SceneObject* other = nullptr;
    LogCapture log;
    // The spots are created in the function given to Start, so that they exist when the saved
    // shelves are compared with them.
    Start([&] {
        auto make = [&](int id, Vec3 at) {
            SceneObject* s = engine->CreateObject("ShelfSpot" + std::to_string(id));
            SceneObject* point = engine->CreateObject("SpawnPoint", &s->transform());
            point->transform().SetPosition(at);
            auto* io = s->AddComponent<InteractableObjects>();
            io->type = enums::Type::ShelfSpawner;
            io->spawnerID = id;
            // The place compared is that of the spawn point: spot 3 has it at 6, 0, 2, exactly
            // where the saved unit stands.
            io->posToSpawn = &point->transform();
            return s;
        };
        spot = make(3, {6, 0, 2});
        other = make(4, {9, 0, 2});
    });
    Frames(1);
    // Position decides and not the number: the spot has id 3 while the unit has shelfId 1.
    EXPECT_FALSE(spot->activeSelf());
    // The lost key is written again, so the purchase is back in the settings as well.
    EXPECT_EQ(engine->settings().GetInt("Spawner3"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "shelf spot 3"));
    EXPECT_TRUE(other->activeSelf());  // nothing stands there: still on offer
    EXPECT_FALSE(engine->settings().HasKey("Spawner4"));
}

TEST_F(SaveFilesTest, TheShopLevelIsCappedAtItsHighest) {
    // Both numbers can still be read, the largest 32-bit int and a value just under the float
    // maximum, so it is the level cap that acts and not the range check of the reader.
    WriteText(GameFile(), R"({"shopLevel": 2147483647, "currentShopPoints": 3e38, "tutorialtasknumber": 0})");
    LogCapture log;
    Start();
    EXPECT_EQ(gm->shopLevel, GameManager::MaxShopLevel);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "above the highest level"));
    EXPECT_EQ(KeptCopies(GameFile()).size(), 1u);
    // At the highest level the points stop at its threshold and the level stays.
    gm->IncreaseShopPoints(1e9f);
    // A second gain at the cap checks that the points stay at the threshold and do not add up from
    // call to call.
    gm->IncreaseShopPoints(20);
    EXPECT_EQ(gm->shopLevel, GameManager::MaxShopLevel);
    EXPECT_FLOAT_EQ(gm->currentShopPoints, gm->GetTopShopLevelPoints());
    EXPECT_EQ(ReadJson(GameFile())["shopLevel"], GameManager::MaxShopLevel);
    // One below the highest still rises to it.
    gm->shopLevel = GameManager::MaxShopLevel - 1;
    gm->currentShopPoints = 0;
    // Five points above the threshold are enough to rise, so the cap must not stop the last step.
    gm->IncreaseShopPoints(gm->GetTopShopLevelPoints() + 5);
    EXPECT_EQ(gm->shopLevel, GameManager::MaxShopLevel);
}

TEST_F(SaveFilesTest, EveryFileTheLoadCouldNotTakeWholeIsKeptOncePerStart) {
    struct Case {
        const char* what;
        // The lambda gets the fixture as an argument and returns the path it wrote, so one loop
        // can serve all three kinds of file.
        std::function<std::string(SaveFilesTest&)> write;  // writes the file, returns its path
        bool kept;
    } cases[] = {
        {"a box naming an unknown product",
         [](SaveFilesTest& t) {
             t.WriteJson(t.BoxesFile(), {{"boxData", {Box("Cola", 2), Box("Durian", 3)}}});
             return t.BoxesFile();
         },
         true},
        {"a box record that is null",
         [](SaveFilesTest& t) {
             t.WriteJson(t.BoxesFile(), {{"boxData", {Box("Cola", 2), nullptr}}});
             return t.BoxesFile();
         },
         true},
        {"a box emptied onto the shelves (nothing to lose)",
         [](SaveFilesTest& t) {
             // A box with count 0 is what play leaves behind once its products are on the shelves.
             // It is skipped like a bad record, but without a copy.
             t.WriteJson(t.BoxesFile(), {{"boxData", {Box("Cola", 2), Box("Chips", 0)}}});
             return t.BoxesFile();
         },
         false},
        {"a unit listing fewer sections than its template",
         [](SaveFilesTest& t) {
             t.WriteJson(t.ShelvesFile(), {{"shelfData", {Unit(0, {Sec("Cola", 1)})}}});
             return t.ShelvesFile();
         },
         true},
        {"a shelf record skipped", [](SaveFilesTest& t) {
             t.WriteJson(t.ShelvesFile(), {{"shelfData", {Unit(9, {Sec("Cola", 1), Sec("", 0)})}}});
             return t.ShelvesFile();
         },
         true},
        {"a progress file with a negative level", [](SaveFilesTest& t) {
             t.WriteText(t.GameFile(), R"({"shopLevel": -4, "currentShopPoints": 10})");
             return t.GameFile();
         },
         true},
    };
    for (const Case& c : cases) {
        // Each case writes one file, so the other two have to be removed or they would still hold
        // what an earlier case stored.
        std::filesystem::remove(ShelvesFile());
        std::filesystem::remove(BoxesFile());
        std::filesystem::remove(GameFile());
        std::string path = c.write(*this);
        RemoveKeptCopies(path);
        std::string original;
        ASSERT_TRUE(ReadFile(path, original));
        Start();
        Frames(1);
        auto kept = KeptCopies(path);
        ASSERT_EQ(kept.size(), c.kept ? 1u : 0u) << c.what;
        if (!c.kept) continue;
        std::string text;
        ASSERT_TRUE(ReadFile(kept[0], text));
        EXPECT_EQ(text, original) << c.what;
        // The next start of the same file keeps its own copy; the first stays as it was.
        c.write(*this);
        // The two starts follow each other closely, yet the second copy needs a name of its own
        // that sorts after the first, or the earlier copy would be overwritten.
        Restart();
        kept = KeptCopies(path);
        ASSERT_EQ(kept.size(), 2u) << c.what;
        ASSERT_TRUE(ReadFile(kept[0], text));
        EXPECT_EQ(text, original) << c.what;
    }
}

// One value that does not fit (wrong kind, out of range) costs only its own record, section
// or progress member; the rest of the file loads, and the file as it was is kept.
TEST_F(SaveFilesTest, OneBadValueCostsOnlyItsOwnRecord) {
    json boxes = json::array();
    // The counts run from 1 to 6, so a box found after the load tells by its count which record it
    // came from.
    for (int i = 0; i < 6; ++i) boxes.push_back(Box(i % 2 ? "Chips" : "Cola", i + 1));
    // The list is taken by value, so each case changes its own copy and the shared six records
    // stay good.
    auto with = [](json list, size_t i, const char* member, json value) {
        list[i][member] = std::move(value);
        return list;
    };
    struct Case {
        const char* what;
        std::function<std::string(SaveFilesTest&)> write;  // writes the file, returns its path
        // Returns void because ASSERT macros need that. A failed ASSERT leaves just the lambda,
        // and the loop carries on with the log and copy checks.
        std::function<void(SaveFilesTest&)> check;
        const char* warning;
    } cases[] = {
        {"a box position the loader does not use, of the wrong kind",
         [&](SaveFilesTest& t) {
             json list = boxes;
             // The member sits one level deeper than the helper above can reach, so the copied
             // list is changed directly.
             list[5]["position"]["x"] = "far";
             t.WriteJson(t.BoxesFile(), {{"boxData", list}});
             return t.BoxesFile();
         },
         [](SaveFilesTest& t) {
             ASSERT_EQ(t.Boxes().size(), 5u);
             EXPECT_EQ(t.Boxes()[4]->productCount, 5);
         },
         "Invalid box data found. Skipping this box."},
        {"a box count that is text",
         [&](SaveFilesTest& t) {
             t.WriteJson(t.BoxesFile(), {{"boxData", with(boxes, 1, "productCount", "nine")}});
             return t.BoxesFile();
         },
         [](SaveFilesTest& t) {
             ASSERT_EQ(t.Boxes().size(), 5u);
             // Record 1 was dropped and the rest moved up, so index 1 now holds record 2 with its
             // count of 3.
             EXPECT_EQ(t.Boxes()[1]->productCount, 3);
         },
         "Invalid box data found. Skipping this box."},
        {"a box count above its slots loads as the slots",
         [&](SaveFilesTest& t) {
             t.WriteJson(t.BoxesFile(), {{"boxData", with(boxes, 2, "productCount", 100)}});
             return t.BoxesFile();
         },
         [](SaveFilesTest& t) {
             ASSERT_EQ(t.Boxes().size(), 6u);
             // Too large a count is cut and not rejected: 100 becomes 9, the box remains, and the
             // file is still copied because 91 products were not loaded.
             EXPECT_EQ(t.Boxes()[2]->productCount, 9);
             EXPECT_EQ(t.Boxes()[2]->productPlacedBox.size(), 9u);
         },
         "holds 100 products in a box of 9 slots; loading 9"},
        {"a shelf id that is text",
         [](SaveFilesTest& t) {
             t.WriteJson(t.ShelvesFile(), {{"shelfData",
                                            {Unit(0, {Sec("Cola", 1), Sec("", 0)}),
                                             Unit(1, {Sec("Cola", 2), Sec("", 0)}, {5, 0, 5}),
                                             Unit(2, {Sec("Apple", 3), Sec("", 0)}, {8, 0, 8})}}});
             json f = ReadJson(t.ShelvesFile());
             // Unit takes an int id, so the text is put in after the file has been written and
             // read back.
             f["shelfData"][1]["shelfId"] = "one";
             t.WriteJson(t.ShelvesFile(), f);
             return t.ShelvesFile();
         },
         [](SaveFilesTest& t) {
             ASSERT_EQ(t.gm->shelfes.size(), 2u);
             // The third record moved up to index 1, recognised by its three products.
             EXPECT_EQ(t.Section(1, 0)->productPlacedShelf.size(), 3u);
         },
         "Invalid shelf data found. Skipping this shelf."},
        {"a section count out of range leaves that section empty",
         [](SaveFilesTest& t) {
             t.WriteJson(t.ShelvesFile(), {{"shelfData", {Unit(0, {Sec("Cola", 2), Sec("Chips", -4)})}}});
             return t.ShelvesFile();
         },
         [](SaveFilesTest& t) {
             ASSERT_EQ(t.gm->shelfes.size(), 1u);
             EXPECT_EQ(t.Section(0, 0)->productPlacedShelf.size(), 2u);
             // The section stays on the unit, just empty. A bad count here costs less than a bad
             // shelfId, which costs the whole unit.
             EXPECT_TRUE(t.Section(0, 1)->productPlacedShelf.empty());
         },
         "Invalid shelf section data found"},
        {"a section count above its slots loads as the slots",
         [](SaveFilesTest& t) {
             t.WriteJson(t.ShelvesFile(), {{"shelfData", {Unit(0, {Sec("Cola", 100), Sec("Chips", 1)})}}});
             return t.ShelvesFile();
         },
         [](SaveFilesTest& t) {
             // These sections have four slots, so 100 becomes 4, and the neighbouring section
             // still loads its one product.
             EXPECT_EQ(t.Section(0, 0)->productCount, 4);
             EXPECT_EQ(t.Section(0, 0)->productPlacedShelf.size(), 4u);
             EXPECT_EQ(t.Section(0, 1)->productPlacedShelf.size(), 1u);
         },
         "holds 100 products in 4 slots; loading 4"},
        {"a tutorial task that is not a whole number",
         [](SaveFilesTest& t) {
             t.WriteText(t.GameFile(),
                         R"({"shopLevel": 10, "currentShopPoints": 120, "tutorialtasknumber": "5"})");
             return t.GameFile();
         },
         [](SaveFilesTest& t) {
             EXPECT_EQ(t.gm->shopLevel, 10);
             EXPECT_FLOAT_EQ(t.gm->currentShopPoints, 120);
             EXPECT_EQ(t.gm->TutorialTask(), 0);
         },
         "progress.tutorialtasknumber has the wrong kind of value"},
        {"shop points beyond a float",
         [](SaveFilesTest& t) {
             t.WriteText(t.GameFile(),
                         R"({"shopLevel": 10, "currentShopPoints": 1e60, "tutorialtasknumber": 5})");
             return t.GameFile();
         },
         [](SaveFilesTest& t) {
             EXPECT_EQ(t.gm->shopLevel, 10);
             // A value out of range is replaced by the default 0 and not by the largest float, so
             // the level does not rise from it.
             EXPECT_EQ(t.gm->currentShopPoints, 0);
             EXPECT_EQ(t.gm->TutorialTask(), 5);
         },
         "progress.currentShopPoints = 1e+60 is out of range"},
    };
    for (const Case& c : cases) {
        // Adds the case name to failures raised inside the check lambdas too, which do not print
        // it themselves.
        SCOPED_TRACE(c.what);
        // Saves and copies of all three kinds are cleared, so the single copy expected at the end
        // belongs to this case.
        for (const std::string& f : {ShelvesFile(), BoxesFile(), GameFile()}) {
            std::filesystem::remove(f);
            RemoveKeptCopies(f);
        }
        std::string path = c.write(*this);
        std::string original;
        ASSERT_TRUE(ReadFile(path, original));
        LogCapture log;
        Start();
        Frames(1);
        c.check(*this);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        auto kept = KeptCopies(path);
        ASSERT_EQ(kept.size(), 1u);
        std::string text;
        ASSERT_TRUE(ReadFile(kept[0], text));
        EXPECT_EQ(text, original);
    }
}

// A save larger than any store loads what a store holds, and keeps the file as it was.
TEST_F(SaveFilesTest, ASaveBeyondWhatAStoreHoldsLoadsTheFirstPart) {
    json boxes = json::array(), units = json::array();
    for (int i = 0; i < 2050; ++i) boxes.push_back(Box("Cola", 1));
    // Spreads the units over a grid of 20 columns, so no two share a place: unit 45 gets x = 5 and
    // z = 2, as 45 / 20 is an integer division.
    for (int i = 0; i < 510; ++i)
        units.push_back(Unit(0, {Sec("", 0), Sec("", 0)}, {float(i % 20), 0, float(i / 20)}));
    WriteJson(BoxesFile(), {{"boxData", boxes}});
    WriteJson(ShelvesFile(), {{"shelfData", units}});
    LogCapture log;
    Start();
    // The first 2000 of 2050 boxes are loaded and the last 50 are reported; for the units it is
    // 500 of 510 with 10 left over.
    EXPECT_EQ(Boxes().size(), 2000u);
    EXPECT_EQ(gm->shelfes.size(), 500u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "boxes file lists more records than a store holds (2000); its last 50 record(s)"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "shelves file lists more records than a store holds (500); its last 10 record(s)"));
    EXPECT_EQ(KeptCopies(BoxesFile()).size(), 1u);
    EXPECT_EQ(KeptCopies(ShelvesFile()).size(), 1u);
}

// The player hears once why progress is not saved, and the store plays on.
TEST_F(SaveFilesTest, AFolderInASavesPlaceIsToldOnceAndTheOtherFilesSave) {
    // A folder under the file's name can be neither read as a save nor replaced by one, so each
    // save of the boxes fails while the other files remain writable.
    std::filesystem::create_directory(BoxesFile());
    Start();
    Frames(2);
    // Said in its own place on the HUD, and there for as long as the folder stands in the way.
    const std::string told = "Progress cannot be saved: boxdata.json is a folder";
    EXPECT_TRUE(saveProblemPanel->activeSelf());
    EXPECT_EQ(saveProblemText->text, told);
    ASSERT_EQ(Boxes().size(), 2u);  // the starting boxes, to play with
    EXPECT_EQ(ReadJson(GameFile())["shopLevel"], 1);
    Boxes()[0]->productPlacedBox.pop_back();
    // A second failed save during play; the message has to stay the same text and the store has to
    // go on.
    Boxes()[0]->SaveProducts();
    gm->IncreaseShopPoints(20);
    // Lets time pass, so a message that merely faded after a few seconds would be gone by the next
    // check.
    Seconds(7);
    EXPECT_TRUE(saveProblemPanel->activeSelf());
    EXPECT_EQ(saveProblemText->text, told);
    EXPECT_FLOAT_EQ(ReadJson(GameFile())["currentShopPoints"].get<float>(), 20);
    // The failed saves must not have removed the folder to make room for the file.
    EXPECT_TRUE(std::filesystem::is_directory(BoxesFile()));
}
