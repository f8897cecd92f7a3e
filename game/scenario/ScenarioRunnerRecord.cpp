// {"record": NAME}: from this step on, every frame appends one line to DIR/records/NAME.jsonl
// with what the saves hold at the end of that frame: money, level, points, tutorial task,
// shelf units, products on shelves and in boxes, bought shelf spots, and the books' movements
// (their number and their sum in cents). The line is written
// before the frame's commit goes to the save writer, so a test that kills the game can tell
// whether the files it left show a state the game was really in at the end of some frame.
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/ShelfManager.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/storage/AtomicFile.h"

using namespace platform;
using nlohmann::json;

namespace scenario {

namespace {

class SaveRecord : public EngineModule {
public:
    explicit SaveRecord(int fd) : fd_(fd) {}
    ~SaveRecord() override { ::close(fd_); }

    void OnFrameEnd() override {
        GameManager* gm = GameManager::instance;
        if (!gm) return;
        int shelfProducts = 0, boxProducts = 0, spots = 0;
        for (const auto& ref : gm->shelfes)
            if (ShelfManager* unit = ref.Get())
                for (const auto& sec : unit->shelfList)
                    if (auto* c = sec ? sec->GetComponent<InteractableObjects>() : nullptr) shelfProducts += c->productCount;
        for (const auto& ref : gm->Deliveredboxes)
            if (InteractableObjects* box = ref.Get()) boxProducts += box->productCount;
        for (int id = 0; id < 64; ++id) spots += PlayerPrefs::GetInt("Spawner" + std::to_string(id), 0);
        long long ledgerNet = 0;
        size_t ledgerMovements = 0;
        for (const auto& day : gm->ledger.Days()) {
            ledgerNet += day->Net();
            ledgerMovements += day->movements.size();
        }
        json line = {{"frame", frame_++},
                     {"money", PlayerPrefs::GetFloat(Prefs::Pref::PREF_MONEY_COUNT, 0)},
                     {"shopLevel", gm->shopLevel},
                     {"shopPoints", gm->currentShopPoints},
                     {"tutorialTask", gm->TutorialTask()},
                     {"units", gm->shelfes.size()},
                     {"shelfProducts", shelfProducts},
                     {"boxProducts", boxProducts},
                     {"spots", spots},
                     {"ledgerMovements", ledgerMovements},
                     {"ledgerNet", ledgerNet}};
        // One write per line, unbuffered: a kill right after it still leaves the line.
        std::string text = line.dump() + "\n";
        for (size_t done = 0; done < text.size();) {
            ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    }

private:
    int fd_;
    int frame_ = 0;
};

}  // namespace

bool Runner::RecordStep(const json& s, std::string& error, bool& ok) {
    if (!s.contains("record")) return false;
    ok = false;
    std::string name = s["record"].get<std::string>();
    if (!SafeName(name)) return error = "a record name is letters, digits, '-', '_' and '.'", true;
    std::string dir = dumpDir_ + "/records";
    if (!EnsureDirectory(dir)) return error = "cannot make " + dir, true;
    std::string path = dir + "/" + name + ".jsonl";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return error = "cannot open " + path, true;
    SaveRecord* record = engine_.OwnModule<SaveRecord>(fd);
    // The state the last frame ended with, which its commit handed to the writer.
    record->OnFrameEnd();
    ok = true;
    return true;
}

}  // namespace scenario
