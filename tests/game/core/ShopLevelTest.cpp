/*
 * Checks levelling, buying a shelf, and adding shelves by index or at preset points, on a store
 * that StockingStore builds. A test starts the store, acts through the game manager, the UI or a
 * shelf spot, then compares the live fields with the JSON read back from disk, so a change that is
 * made but not saved fails too. The purchase test also restarts the store to see what survives.
 */
#include <gtest/gtest.h>

#include "game/core/Pref.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "support/StockingStore.h"

using namespace platform;
using nlohmann::json;

namespace {

// gtest makes a new fixture object for each test, so `spot` is null until AddSpot has run.
class ShopLevelTest : public ::testing::Test, public testsupport::StockingStore {
protected:
    InteractableObjects* spot = nullptr;

    // A shelf spot selling a GrossrayLarge unit for 500 from level 1, facing the room.
    void AddSpot() {
        // Called from the Start and Restart callbacks, so a restart gets newly made objects and
        // `spot` then points to the latest one.
        SceneObject* s = engine->CreateObject("ShelfSpot");
        SceneObject* at = engine->CreateObject("SpawnAt", &s->transform());
        at->transform().SetPosition({3, 0, 8});
        at->transform().SetEulerAngles({0, 180, 0});
        spot = s->AddComponent<InteractableObjects>();
        spot->type = enums::Type::ShelfSpawner;
        // The id becomes part of a PlayerPrefs key: 3 gives "Spawner3", which the purchase test
        // expects to be 1 after the sale.
        spot->spawnerID = 3;
        // The saved record is expected to carry this index, 1, as its shelfId.
        spot->shelf = gm->shelfPrefabs[1];
        spot->shelfPrice = 500;
        spot->requiedLevel = 1;
        spot->posToSpawn = &at->transform();
    }
};

}  // namespace

TEST_F(ShopLevelTest, PointsCarryOverIntoTheNextLevel) {
    // The expected values follow a threshold of 100 points times the level. At level 1, 90 + 30 =
    // 120 passes 100 and leaves 20, shown as 20 / 200 = 0.1 of level 2. Reaching the threshold
    // exactly, 70 + 30, already raises the level.
    struct Case {
        int level;
        float points, gain;
        int wantLevel;
        float wantPoints, wantProgress;
        bool levelUpShown;
    } cases[] = {
        {1, 90, 30, 2, 20, 0.1f, true},      {1, 70, 30, 2, 0, 0, true},
        {2, 150, 20, 2, 170, 0.85f, false},  {1, 0, 0, 1, 0, 0, false},
        {3, 250, 300, 4, 250, 0.625f, true},  // one level per call, even past the next threshold
    };
    Start();
    for (const Case& c : cases) {
        // A panel left open by the case before would spoil the levelUpShown check.
        levelUp->SetActive(false);
        gm->shopLevel = c.level;
        gm->currentShopPoints = c.points;
        gm->IncreaseShopPoints(c.gain);
        EXPECT_EQ(gm->shopLevel, c.wantLevel) << c.level << "+" << c.gain;
        EXPECT_FLOAT_EQ(gm->currentShopPoints, c.wantPoints) << c.level << "+" << c.gain;
        EXPECT_FLOAT_EQ(levelSlider->value(), c.wantProgress) << c.level << "+" << c.gain;
        EXPECT_EQ(levelUp->activeSelf(), c.levelUpShown) << c.level << "+" << c.gain;
        EXPECT_EQ(levelText->text, "Shop Level " + std::to_string(c.wantLevel));
        // Read again in every case, so a call that raises no level must have saved as well.
        json saved = ReadJson(GameFile());
        EXPECT_EQ(saved["shopLevel"], c.wantLevel);
        EXPECT_FLOAT_EQ(saved["currentShopPoints"].get<float>(), c.wantPoints);
    }
    // Relies on the table's last row, which leaves the shop at level 4.
    EXPECT_FLOAT_EQ(gm->GetTopShopLevelPoints(), 400);
}

TEST_F(ShopLevelTest, TheLevelUpDisplayStaysUntilClosed) {
    Start();
    gm->currentShopPoints = 90;
    gm->IncreaseShopPoints(30);
    ASSERT_TRUE(levelUp->activeSelf());
    gm->IncreaseShopPoints(20);  // still shown: the flag keeps its value
    EXPECT_TRUE(gm->showLevelUp);
    EXPECT_TRUE(levelUp->activeSelf());
    levelUp->SetActive(false);  // the player closes it
    // The points go 20, 40, 60 out of the 200 that level 2 needs, so no further level-up reopens
    // the panel.
    gm->IncreaseShopPoints(20);
    EXPECT_FALSE(gm->showLevelUp);
    EXPECT_FALSE(levelUp->activeSelf());
}

TEST_F(ShopLevelTest, AShelfBoughtFor500From800StaysAfterARestart) {
    Start([&] {
        AddSpot();
        // The Restart callback does not set the money again, so the 300 checked at the end must
        // have been kept across the restart.
        Prefs::Pref::InisializePrefFloat(Prefs::Pref::PREF_MONEY_COUNT, 800);
    });
    spot->Interact();  // the offer is made while the player aims at the spot
    EXPECT_EQ(gm->shelfToSpawn.Get(), gm->shelfPrefabs[1].Get());
    ui->ClickBuyShelfBtn();
    EXPECT_FLOAT_EQ(Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT), 300);
    EXPECT_FALSE(spot->gameObject().activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Spawner3"), 1);
    // ASSERT stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(gm->shelfes.size(), 1u);
    EXPECT_TRUE(gm->shelfes[0]->ShelfSpawnGlowParticle->isPlaying());
    json file = ReadJson(ShelvesFile());
    ASSERT_EQ(file["shelfData"].size(), 1u);
    EXPECT_EQ(file["shelfData"][0]["shelfId"], 1);
    EXPECT_NEAR(file["shelfData"][0]["rotation"]["y"].get<float>(), 180, 1e-3f);
    EXPECT_EQ(file["shelfData"][0]["interactableObjects"].size(), 2u);

    // AddSpot builds the spot as if it were unsold, so finding it inactive afterwards depends on
    // the state kept from the purchase.
    Restart([&] { AddSpot(); });
    ASSERT_EQ(gm->shelfes.size(), 1u);
    EXPECT_NEAR(glm::distance(gm->shelfes[0]->transform().position(), Vec3(3, 0, 8)), 0, 1e-5f);
    EXPECT_FALSE(spot->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT), 300);
}

TEST_F(ShopLevelTest, AddNewShelfPutsAUnitAtTheOriginAndSavesIt) {
    Start();
    // Has to exist before the calls whose warning it should catch.
    LogCapture log;
    gm->AddNewShelf(2);
    gm->AddNewShelf(6);  // no such template
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "index 6"));
    ASSERT_EQ(gm->shelfes.size(), 1u);
    EXPECT_EQ(gm->shelfes[0]->transform().position(), Vec3(0));
    json rec = ReadJson(ShelvesFile())["shelfData"][0];
    EXPECT_EQ(rec["shelfId"], 2);
    EXPECT_EQ(rec["rotation"], json({{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}));
}

TEST_F(ShopLevelTest, InitialShelvesAreMadeAtTheirPointsAndSaved) {
    Start();
    SceneObject* p = engine->CreateObject("InitialShelf");
    p->transform().SetPosition({-3, 0, 6});
    p->transform().SetEulerAngles({0, 90, 0});
    // The point is added after Start, so the test calls InstantiateInitialShelves itself.
    gm->InitialShelfs.push_back({RackType::FridgeSmall, &p->transform()});
    gm->InstantiateInitialShelves();
    ASSERT_EQ(gm->shelfes.size(), 1u);
    json rec = ReadJson(ShelvesFile())["shelfData"][0];
    // The rack type is saved as its number in the same field that AddNewShelf fills with its
    // index.
    EXPECT_EQ(rec["shelfId"], 4);
    EXPECT_NEAR(rec["rotation"]["y"].get<float>(), 90, 1e-3f);
    EXPECT_EQ(rec["position"]["x"], -3.0);
}
