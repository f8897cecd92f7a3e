// Shop points and levels, and new shelf units: bought at a shelf spot or added by index.
#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/interaction/ShelfManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"

using namespace platform;

float GameManager::GetTopShopLevelPoints() const {
    return float(shopLevel) * 100.0f;
}

void GameManager::IncreaseShopPoints(float points) {
    currentShopPoints += points;
    ledger.AddPoints(points);
    float top = GetTopShopLevelPoints();
    UIManager* ui = UIManager::instance;
    // While the level-up display is up the flag keeps its value, so it stays shown.
    bool shown = ui && ui->shopLevelUpUI && ui->shopLevelUpUI->activeSelf();
    if (!shown) showLevelUp = false;
    float progress;
    if (shopLevel >= MaxShopLevel && currentShopPoints >= top) {
        // The highest level: the points stop at its threshold, the bar stays full.
        if (shopLevel > MaxShopLevel) {
            Log::Warning("GameManager: shop level " + std::to_string(shopLevel) + " is above the highest level " +
                         std::to_string(MaxShopLevel) + "; using " + std::to_string(MaxShopLevel));
            shopLevel = MaxShopLevel;
            top = GetTopShopLevelPoints();
        }
        currentShopPoints = top;
        progress = 1;
    } else if (currentShopPoints < top) {
        progress = currentShopPoints / top;
    } else if (currentShopPoints > top) {
        // One level per call; the carried-over points may already pass the next threshold.
        shopLevel += 1;
        currentShopPoints -= top;
        showLevelUp = true;
        progress = currentShopPoints / GetTopShopLevelPoints();
    } else {
        shopLevel += 1;
        currentShopPoints = 0;
        showLevelUp = true;
        progress = 0;
    }
    if (ui) ui->UpdateShopLevel(shopLevel, progress, showLevelUp);
    SaveGameData();
}

void GameManager::SpawnNewShelf() {
    if (!shelfToSpawn) return;
    Vec3 pos = shelfSpawnPos ? shelfSpawnPos->position() : Vec3(0);
    Quat rot = shelfSpawnPos ? shelfSpawnPos->rotation() : Quat(1, 0, 0, 0);
    ShelfManager* unit = CreateShelfUnit(*shelfToSpawn, pos, rot);
    SaveShelfData();
    if (shelfSpawnerObj) shelfSpawnerObj->SetActive(false);
    PlayerPrefs::SetInt("Spawner" + std::to_string(currentSpawnerId), 1);
    if (unit && unit->ShelfSpawnGlowParticle) unit->ShelfSpawnGlowParticle->Play();
    // The balance was compared when the spot made its offer.
    Prefs::Pref::DecreaseFloatPref(Prefs::Pref::PREF_MONEY_COUNT, float(buyShelfPrice));
    ledger.RecordShelf(unit ? unit->gameObject().name : std::string(), (long long)buyShelfPrice * 100);
}

void GameManager::AddNewShelf(int shelfPrefabIndex) {
    ShelfManager* prefab = shelfPrefabIndex >= 0 && size_t(shelfPrefabIndex) < shelfPrefabs.size()
                               ? shelfPrefabs[size_t(shelfPrefabIndex)].Get()
                               : nullptr;
    if (!prefab) {
        Log::Warning("GameManager: no shelf template at index " + std::to_string(shelfPrefabIndex));
        return;
    }
    CreateShelfUnit(*prefab, Vec3(0), Quat(1, 0, 0, 0));
    SaveShelfData();
}
