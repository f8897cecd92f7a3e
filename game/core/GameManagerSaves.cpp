// The three save files: shelf units with their sections' contents, the progress
// (level, points, tutorial task) and the boxes. Loaded once at start-up in the order
// shelves, progress, boxes; each is rewritten whole, by atomic replace, whenever
// something it records changes.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/ShelfManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "game/ui/UIManager.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SaveWriter.h"

using namespace platform;

namespace {

// Where loaded box `slot` stands, from the delivery point: in columns four boxes high, so
// no box starts inside another (the physics would otherwise push them all apart at once, at
// a cost that grows with the square of their number) and no stack sways and topples. The
// columns stand 20 and 16 cm apart: the physics groups touching (and nearly touching)
// bodies, and a group only falls asleep when all of it is still, so one column that
// settles late keeps only itself awake. The first 96 fill five by five columns on the
// delivery mark, the middle left free for the next delivery; then blocks of five by five
// columns stand beside it along the back room, clear of its door, pallet, racks and walls;
// past the last block the first block's columns keep rising (a save that big is a stress
// case, not play). Layers 0.37 m apart: a box is 0.36 m high and drops a centimetre.
Vec3 BoxStackOffset(int slot) {
    constexpr int kLayers = 4;
    constexpr int kFirstBlock = 24 * kLayers;
    constexpr int kBlock = 25 * kLayers;
    // Block centres along the room from the mark (metres): clear of the back door,
    // the pallet, the racks and the walls of the store's back room.
    constexpr float kBlockX[] = {0.0f, -3.8f, 6.0f, 9.8f, 13.6f};
    constexpr int kBlocks = int(std::size(kBlockX));
    int block = 0, cell = slot, layer = 0;
    if (slot < kFirstBlock) {
        layer = slot / 24;
        cell = slot % 24;
        if (cell >= 12) ++cell;  // the middle cell (12 of 25) stays free
    } else if (slot < kFirstBlock + (kBlocks - 1) * kBlock) {
        int k = slot - kFirstBlock;
        block = 1 + k / kBlock;
        layer = (k % kBlock) / 25;
        cell = k % 25;
    } else {
        // Beyond every block: further layers on the first one.
        int k = slot - kFirstBlock - (kBlocks - 1) * kBlock;
        layer = kLayers + k / 24;
        cell = k % 24;
        if (cell >= 12) ++cell;
    }
    int col = cell % 5, row = cell / 5;
    return {kBlockX[block] + float(col - 2) * 0.76f, float(layer) * 0.37f, float(row - 2) * 0.56f};
}

// What start-up finds at a save path.
enum class SaveFile { Absent, Read, Unreadable };

// Reads a save file. A file that is there but cannot be read (no permission, a disk error)
// is never written in this run: the save writer leaves it out, so what it holds is still
// there once the player mends it, and the player hears why progress is not saved. A folder,
// pipe or device in the file's place holds no save: it loads as absent, and the writer
// leaves it out until it becomes a file.
SaveFile ReadSave(const std::string& path, std::string& text, int& err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return SaveFile::Absent;
    if (ReadFile(path, text)) return SaveFile::Read;
    err = errno;
    if (err == ENOENT || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return SaveFile::Absent;
    return SaveFile::Unreadable;
}

// After the loader's own line: the writer leaves the file out from here on, and says so.
void KeepUnreadable(const std::string& path, int err) {
    Engine::Current().saveWriter().KeepUnreadable(path, err);
}

// What a store can hold: a save listing more (a damaged or made-up file) loads this many,
// so the start stays short; far above what play reaches. Records are read up to four
// times that (room for skipped ones); past those they are only counted.
constexpr size_t kMaxLoadedBoxes = 2000;
constexpr size_t kMaxLoadedUnits = 500;
constexpr size_t kRecordsRead = 4;

// Said once when a file lists more than the load takes.
void SayNotLoaded(const char* what, size_t cap, size_t notLoaded) {
    Log::Warning(std::string("the ") + what + " file lists more records than a store holds (" + std::to_string(cap) +
                 "); its last " + std::to_string(notLoaded) + " record(s) are not loaded");
}

// Stocking rewrites two files up to ten times a second, so the game loop only copies
// the records: the engine's save writer serializes them and replaces the files, off the
// loop in the game, in the commit of the frame that wrote them.
template <class Record>
void WriteSave(const std::string& path, Record record) {
    if (path.empty()) return;  // before start-up built the paths there is nowhere to write
    Engine::Current().saveWriter().Write(
        path, std::function<std::string()>([r = std::move(record)] { return SaveJson::Write(SaveJson::ToJson(r)); }));
}

Vec3 Euler(const Transform& t) {
    return EulerFromQuat(t.rotation());
}

}  // namespace

void GameManager::KeepOriginal(const std::string& path, const std::string& why) {
    // Once per file and start: the first copy is the file as the player left it.
    if (std::find(keptThisStart_.begin(), keptThisStart_.end(), path) != keptThisStart_.end()) return;
    keptThisStart_.push_back(path);
    // NAME.bad-YYYYMMDD-HHMMSS: a later start's copy never replaces this one.
    std::string error, bad = KeepDatedCopy(path, error);
    if (bad.empty())
        Log::Error("could not keep " + path + " (" + why + "): " + error);
    else
        Log::Warning("kept " + path + " as it was as " + bad + " (" + why + ")");
}

bool GameManager::IsValidShelfData(const std::optional<ShelfData>& data) {
    return data.has_value() && data->shelfId >= 0 && data->invalid.empty();
}

bool GameManager::IsValidBoxData(const std::optional<BoxData>& data) {
    return data.has_value() && !data->productName.empty() && data->productCount > 0 && data->invalid.empty();
}

ShelfManager* GameManager::CreateShelfUnit(const ShelfManager& prefab, const Vec3& position,
                                           const Quat& rotation) {
    SceneObject* unit = Instantiate(prefab.gameObject(), position, rotation);
    ShelfManager* sm = unit->GetComponent<ShelfManager>();
    if (sm) shelfes.push_back(sm);
    return sm;
}

InteractableObjects* GameManager::CreateDeliveredBox(SceneObject& productTemplate, const std::string& name,
                                                     int count, int slot) {
    if (!boxPrefab) {
        Log::Error("GameManager: no box template (boxPrefab); no box for " + name);
        return nullptr;
    }
    // At the template's own offset from the delivery point.
    SceneObject* obj = Instantiate(*boxPrefab, generateProcutPose.Get());
    if (slot >= 0) obj->transform().SetLocalPosition(obj->transform().localPosition() + BoxStackOffset(slot));
    InteractableObjects* box = obj->GetComponent<InteractableObjects>();
    if (!box) {
        Log::Error("GameManager: the box template " + boxPrefab->name + " has no InteractableObjects");
        return nullptr;
    }
    box->_mainProduct = &productTemplate;
    box->containProductType =
        productList ? productList->GetProductType(productTemplate.name) : ProductType::Grossary;
    Deliveredboxes.push_back(box);
    box->productName = name;
    box->productCount = count;
    return box;
}

void GameManager::LoadShelfData() {
    std::string text;
    int err = 0;
    SaveFile found = ReadSave(savePath, text, err);
    if (found == SaveFile::Absent) return;  // a first start: the first unit is bought at a shelf spot
    if (found == SaveFile::Unreadable) {
        Log::Error("Error loading shelf data: cannot read " + savePath + " (" + std::strerror(err) + ")");
        KeepUnreadable(savePath, err);
        return;
    }
    ShelfDataList list;
    try {
        list = SaveJson::ParseShelves(text, kRecordsRead * kMaxLoadedUnits);
    } catch (const std::exception& e) {
        Log::Error(std::string("Error loading shelf data: ") + e.what());
        KeepOriginal(savePath, "it could not be read");
        return;
    }
    if (list.shelfData.empty()) {
        Log::Warning("Shelf data is empty or corrupted, loading default shelves.");
        return;
    }
    try {
        for (size_t r = 0; r < list.shelfData.size(); ++r) {
            const auto& rec = list.shelfData[r];
            if (shelfes.size() >= kMaxLoadedUnits) {
                SayNotLoaded("shelves", kMaxLoadedUnits, list.shelfData.size() - r + list.notRead);
                KeepOriginal(savePath, "it held more units than a store");
                list.notRead = 0;
                break;
            }
            if (!IsValidShelfData(rec)) {
                Log::Warning("Invalid shelf data found. Skipping this shelf.");
                if (rec && !rec->invalid.empty()) Log::Debug("  " + rec->invalid);
                KeepOriginal(savePath, "a shelf record was skipped");
                continue;
            }
            if (size_t(rec->shelfId) >= shelfPrefabs.size()) {
                Log::Warning("Invalid shelfId: " + std::to_string(rec->shelfId) + ". Skipping this shelf.");
                KeepOriginal(savePath, "a shelf record was skipped");
                continue;
            }
            ShelfManager* prefab = shelfPrefabs[size_t(rec->shelfId)].Get();
            if (!prefab)
                throw std::runtime_error("no shelf template for shelfId " + std::to_string(rec->shelfId));
            ShelfManager* unit = CreateShelfUnit(*prefab, rec->position, QuatFromEuler(rec->rotation));
            if (!unit)
                throw std::runtime_error("the shelf template " + prefab->gameObject().name +
                                         " has no ShelfManager");
            for (size_t i = 0; i < unit->shelfList.size(); ++i) {
                if (i >= rec->interactableObjects.size())
                    throw std::out_of_range("shelfData[" + std::to_string(r) + "] lists " +
                                            std::to_string(rec->interactableObjects.size()) +
                                            " interactableObjects for a unit of " +
                                            std::to_string(unit->shelfList.size()) + " shelf sections");
                InteractableObjects* section =
                    unit->shelfList[i] ? unit->shelfList[i]->GetComponent<InteractableObjects>() : nullptr;
                if (!section) continue;
                const InteractableData& d = rec->interactableObjects[i];
                if (!d.invalid.empty()) {
                    // The section's own entry is bad: only that section starts empty.
                    Log::Warning("Invalid shelf section data found (" + d.invalid +
                                 "). Leaving the section empty.");
                    KeepOriginal(savePath, "a shelf section was left empty");
                    continue;
                }
                int count = d.productCount;
                int slots = int(section->productsPlaceHolderShelf.size());
                if (count > slots) {
                    Log::Warning("shelfData[" + std::to_string(r) + "].interactableObjects[" +
                                 std::to_string(i) + "] holds " + std::to_string(count) + " products in " +
                                 std::to_string(slots) + " slots; loading " + std::to_string(slots));
                    KeepOriginal(savePath, "a shelf section held more products than its slots");
                    count = slots;
                }
                // Before the section's own start-up step, which rebuilds the products from these.
                section->productName = d.productName;
                section->productCount = count;
            }
        }
        if (list.notRead > 0) {  // many records skipped, and more than were read
            SayNotLoaded("shelves", kMaxLoadedUnits, list.notRead);
            KeepOriginal(savePath, "it held more records than a store");
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Error loading shelf data: ") + e.what());
        KeepOriginal(savePath, "its later records were not loaded");
    }
    MarkSpotsOfLoadedUnitsBought();
}

void GameManager::MarkSpotsOfLoadedUnitsBought() {
    // A damaged settings file may have lost a spot's "Spawner" key while its unit came back
    // from the shelves: offering the spot again would put a second unit on the first.
    if (shelfes.empty()) return;
    for (InteractableObjects* spot : gameObject().scene()->FindComponents<InteractableObjects>(true)) {
        if (spot->type != enums::Type::ShelfSpawner || !spot->posToSpawn) continue;
        std::string key = "Spawner" + std::to_string(spot->spawnerID);
        if (PlayerPrefs::GetInt(key, 0) == 1) continue;
        Vec3 at = spot->posToSpawn->position();
        bool standing = false;
        for (const auto& ref : shelfes) {
            ShelfManager* unit = ref.Get();
            if (!unit) continue;
            Vec3 d = unit->transform().position() - at;
            standing = standing || (d.x * d.x + d.y * d.y + d.z * d.z) < 0.05f * 0.05f;
        }
        if (!standing) continue;
        Log::Warning("shelf spot " + std::to_string(spot->spawnerID) +
                     ": its unit stands in the saved shelves but the settings lost " + key +
                     "; counted as bought");
        PlayerPrefs::SetInt(key, 1);
        spot->gameObject().SetActive(false);
    }
}

void GameManager::LoadGameData() {
    bool loaded = false;
    std::string text;
    int err = 0;
    SaveFile found = ReadSave(savedatapath, text, err);
    if (found == SaveFile::Unreadable) {
        Log::Error("Error loading game data from " + savedatapath + ": cannot read it (" +
                   std::strerror(err) + "); playing from level 1 with 0 points");
        KeepUnreadable(savedatapath, err);
    }
    if (found == SaveFile::Read) {
        try {
            std::vector<std::string> faults;
            GameData g = SaveJson::ParseGame(text, &faults);
            // A member that does not fit takes its default alone; the others load.
            for (const std::string& f : faults) {
                Log::Warning("GameManager: " + savedatapath + ": " + f + "; using its default");
                KeepOriginal(savedatapath, "a member took its default");
            }
            if (g.shopLevel < 1) {
                Log::Warning("GameManager: " + savedatapath + " gives shop level " +
                             std::to_string(g.shopLevel) + "; using 1");
                KeepOriginal(savedatapath, "its shop level was out of range");
                g.shopLevel = 1;
            }
            if (g.shopLevel > MaxShopLevel) {
                Log::Warning("GameManager: " + savedatapath + " gives shop level " +
                             std::to_string(g.shopLevel) + ", above the highest level " +
                             std::to_string(MaxShopLevel) + "; using " + std::to_string(MaxShopLevel));
                KeepOriginal(savedatapath, "its shop level was out of range");
                g.shopLevel = MaxShopLevel;
            }
            if (!(g.currentShopPoints >= 0) || !std::isfinite(g.currentShopPoints)) {
                Log::Warning("GameManager: " + savedatapath + " gives shop points out of range; using 0");
                KeepOriginal(savedatapath, "its shop points were out of range");
                g.currentShopPoints = 0;
            }
            shopLevel = g.shopLevel;
            currentShopPoints = g.currentShopPoints;
            if (g.tutorialtasknumber < 0) {
                Log::Warning("GameManager: " + savedatapath + " gives tutorial task " +
                             std::to_string(g.tutorialtasknumber) + "; using 0");
                KeepOriginal(savedatapath, "its tutorial task was out of range");
                g.tutorialtasknumber = 0;
            }
            storedTutorialTask_ = g.tutorialtasknumber;
            loaded = true;
        } catch (const std::exception& e) {
            // Start afresh rather than stop the start-up; the damaged file stays beside.
            Log::Error("Error loading game data from " + savedatapath + ": " + e.what() +
                       "; starting at level 1 with 0 points");
            KeepOriginal(savedatapath, "it could not be read");
        }
    }
    if (!loaded) storedTutorialTask_ = 0;
    if (tutorialManager) tutorialManager->currenttask = storedTutorialTask_;
    if (!loaded) {
        shopLevel = 1;
        currentShopPoints = 0;
        SaveGameData();
    }
    IncreaseShopPoints(0);
    ResumeTutorial();
}

int GameManager::TutorialTask() const {
    return tutorialManager ? tutorialManager->currenttask : storedTutorialTask_;
}

void GameManager::ResumeTutorial() {
    TutorialManager* t = tutorialManager.Get();
    if (!t) return;
    if (t->currenttask < t->TaskCount())
        t->ActivateFirstTarget();
    else
        // Finished: no step runs, and no guide line is left standing.
        t->HideGuidePath();
}

void GameManager::LoadBoxesData() {
    std::string text;
    int err = 0;
    SaveFile found = ReadSave(saveBoxdataPath, text, err);
    if (found == SaveFile::Absent) {
        InstantiateInitialBoxes();
        return;
    }
    if (found == SaveFile::Unreadable) {
        // The starting boxes to play with; the file keeps the player's own.
        Log::Error("Error loading box data: cannot read " + saveBoxdataPath + " (" + std::strerror(err) +
                   ")");
        KeepUnreadable(saveBoxdataPath, err);
        InstantiateInitialBoxes();
        return;
    }
    BoxesDataList list;
    try {
        list = SaveJson::ParseBoxes(text, kRecordsRead * kMaxLoadedBoxes);
    } catch (const std::exception& e) {
        Log::Error(std::string("Error loading box data: ") + e.what());
        KeepOriginal(saveBoxdataPath, "it could not be read");
        InstantiateInitialBoxes();
        return;
    }
    if (list.boxData.empty()) {
        // The player had no boxes: none are made.
        Log::Warning("Shelf data is empty");
        return;
    }
    try {
        for (size_t r = 0; r < list.boxData.size(); ++r) {
            const auto& rec = list.boxData[r];
            if (Deliveredboxes.size() >= kMaxLoadedBoxes) {
                SayNotLoaded("boxes", kMaxLoadedBoxes, list.boxData.size() - r + list.notRead);
                KeepOriginal(saveBoxdataPath, "it held more boxes than a store");
                list.notRead = 0;
                break;
            }
            if (!IsValidBoxData(rec)) {
                Log::Warning("Invalid box data found. Skipping this box.");
                if (rec && !rec->invalid.empty()) Log::Debug("  " + rec->invalid);
                // A box emptied onto shelves holds nothing to lose; anything else skipped does.
                if (!rec || rec->productCount != 0 || !rec->invalid.empty())
                    KeepOriginal(saveBoxdataPath, "a box record was skipped");
                continue;
            }
            SceneObject* tmpl = GetProductTemplate(rec->productName);
            if (!tmpl) throw std::runtime_error("no product template named \"" + rec->productName + "\"");
            // Every loaded box starts at the delivery point (the saved place is not used),
            // in the stack there.
            InteractableObjects* box =
                CreateDeliveredBox(*tmpl, rec->productName, rec->productCount, int(Deliveredboxes.size()));
            int slots = box ? int(box->productsPlaceHolderBox.size()) : 0;
            if (box && box->productCount > slots) {
                Log::Warning("boxData[" + std::to_string(r) + "] holds " + std::to_string(box->productCount) +
                             " products in a box of " + std::to_string(slots) + " slots; loading " +
                             std::to_string(slots));
                KeepOriginal(saveBoxdataPath, "a box held more products than its slots");
                box->productCount = slots;
            }
        }
        if (list.notRead > 0) {  // many records skipped, and more than were read
            SayNotLoaded("boxes", kMaxLoadedBoxes, list.notRead);
            KeepOriginal(saveBoxdataPath, "it held more records than a store");
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Error loading box data: ") + e.what());
        KeepOriginal(saveBoxdataPath, "its later records were not loaded");
        InstantiateInitialBoxes();
    }
}

void GameManager::InstantiateInitialShelves() {
    for (const InitialShelfData& entry : InitialShelfs) {
        size_t index = size_t(entry.rackType);
        ShelfManager* prefab = index < shelfPrefabs.size() ? shelfPrefabs[index].Get() : nullptr;
        if (!prefab) {
            Log::Warning("GameManager: no shelf template for initial shelf of rack type " +
                         std::to_string(index));
            continue;
        }
        Transform* at = entry.initialShelfTransforms.Get();
        CreateShelfUnit(*prefab, at ? at->position() : Vec3(0), at ? at->rotation() : Quat(1, 0, 0, 0));
    }
    SaveShelfData();
}

void GameManager::InstantiateInitialBoxes() {
    for (const std::string& name : initialboxitems) {
        SceneObject* tmpl = GetProductTemplate(name);
        if (!tmpl) {
            // Authoring slip: the other starting boxes still come.
            Log::Warning("GameManager: no product template named \"" + name +
                         "\" for a starting box; skipped");
            continue;
        }
        // At the delivery point itself, where a delivery lands: the loaded stack leaves it free.
        CreateDeliveredBox(*tmpl, name, 9);
    }
    SaveBoxData();
}

void GameManager::ReportSaveProblems() {
    UIManager* ui = UIManager::instance;
    if (!ui) return;
    // In its own place on the HUD for as long as saving fails, gone once it works again.
    ui->ShowSaveProblem(Engine::Current().saveWriter().CurrentStatus().message);
    Settings& settings = Engine::Current().settings();
    if (!settings.Problem().empty() && settings.ProblemEpisode() != reportedSettingsEpisode_) {
        reportedSettingsEpisode_ = settings.ProblemEpisode();
        ui->ShowHintPanel(settings.Problem(), 6.0f);
    }
}

void GameManager::SaveShelfData() {
    ShelfDataList list;
    list.shelfData.reserve(shelfes.size());
    for (const auto& ref : shelfes) {
        ShelfManager* unit = ref.Get();
        if (!unit) continue;
        ShelfData s;
        Transform& t = unit->transform();
        s.position = t.position();
        s.rotation = Euler(t);
        s.shelfId = int(unit->rackType);
        s.interactableObjects.reserve(unit->shelfList.size());
        for (const auto& sec : unit->shelfList) {
            InteractableData d;
            if (InteractableObjects* c = sec ? sec->GetComponent<InteractableObjects>() : nullptr) {
                d.productName = c->productName;
                d.productCount = c->productCount;
            }
            s.interactableObjects.push_back(std::move(d));
        }
        list.shelfData.emplace_back(std::move(s));
    }
    WriteSave(savePath, std::move(list));
}

void GameManager::SaveBoxData() {
    BoxesDataList list;
    list.boxData.reserve(Deliveredboxes.size());
    for (const auto& ref : Deliveredboxes) {
        InteractableObjects* box = ref.Get();
        if (!box) continue;
        BoxData b;
        b.position = box->transform().position();
        b.rotation = Euler(box->transform());
        b.productName = box->productName;
        b.productCount = box->productCount;
        list.boxData.emplace_back(std::move(b));
    }
    WriteSave(saveBoxdataPath, std::move(list));
}

void GameManager::SaveGameData() {
    GameData g;
    g.shopLevel = shopLevel;
    g.currentShopPoints = currentShopPoints;
    g.tutorialtasknumber = TutorialTask();
    WriteSave(savedatapath, g);
}
