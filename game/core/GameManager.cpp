/*
 * Runs the store frame by frame: it opens the books, loads the saves, tracks day and night, and
 * moves customers between a waiting pool and the list of those in play. Update works out the time
 * of day first, because the night replacement of lost customers and the timed release of pooled
 * ones both depend on it. CustomersPull sends one customer out of the pool and CustomersPush
 * brings it back, so an object belongs in one list at a time. Other code reaches the controller
 * through the static instance, set in Awake and cleared in OnDestroy.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "game/core/Pref.h"
#include "game/core/ProductLIst.h"
#include "game/customers/NpcCustomer.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/MethodBinding.h"
#include "platform/weather/WeatherClock.h"

using namespace platform;

MINIMART_COMPONENT(GameManager)

void GameManager::Fields(FieldVisitor& v) {
    v("shelfPrefabs", shelfPrefabs);
    v("InitialShelfs", InitialShelfs);
    v("initialboxitems", initialboxitems);
    v("shelfes", shelfes);
    v("product", product);
    v("customers", customers);
    v("killNPC", killNPC);
    v("storeState", storeState);
    v("customerSpawnPose", customerSpawnPose);
    v("generateProcutPose", generateProcutPose);
    v("boxPrefab", boxPrefab);
    v("customersObjectPooling", customersObjectPooling);
    v("customerTemplates", customerTemplates);
    v("weatherSystem", weatherSystem);
    v("startingTime", startingTime);
    v("timeOfDay", timeOfDay);
    v("timeWaitingDelivery", timeWaitingDelivery);
    v("delayTimeToGenerateCustomer", delayTimeToGenerateCustomer);
    v("danceAD", danceAD);
    v("productList", productList);
    v("getCashTrigger", getCashTrigger);
    v("rectWaitingProduct", rectWaitingProduct);
    v("waitingProductForInstantiat", waitingProductForInstantiat);
    v("shopManager", shopManager);
    v("shopLevelData", shopLevelData);
    v("tutorialManager", tutorialManager);
    v("cashierInteractableScript", cashierInteractableScript);
}

void GameManager::Awake() {
    // A second controller never replaces the first.
    if (!instance) instance = this;
}

// Only the registered controller clears the pointer, so destroying a duplicate leaves the first
// one reachable.
void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Start() {
    // Comes before the ledger opens, because Open is handed the balance read from this same key.
    Prefs::Pref::InisializePrefFloat(Prefs::Pref::PREF_MONEY_COUNT, 300);
    clockHours = startingTime;
    std::string data = Application::persistentDataPath();
    savePath = data + "/shelvesData.json";
    savedatapath = data + "/gamedata.json";
    saveBoxdataPath = data + "/boxdata.json";
    // The books first: a level reward paid while the progress loads is a movement like any other.
    ledger.Open(data + "/" + Ledger::FileName, Cents(Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT)));
    LoadShelfData();
    LoadGameData();
    LoadBoxesData();
    Log::Debug(savePath);
    for (auto* list : {&customersObjectPooling, &customers})
        authoredCustomers_ += int(std::count_if(list->begin(), list->end(), [](const Ref<SceneObject>& r) { return bool(r); }));
}

void GameManager::Update() {
    // Night gates customers; the weather clock is the one source of the hour.
    if (weatherSystem) DayNightCycle();
    if (timeOfDay == enums::TimeOfDayGame::night && !lostLooks_.empty()) ReplaceLostCustomers();
    if (WeatherClock* w = weatherSystem.Get()) {
        ledger.SetClock(w->hour(), w->minute());
        ledger.Tick(w->hour(), Cents(Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT)));
    }
    ReportSaveProblems();
    TimerDelay([this] { CustomersPull(); });
}

// Runs act once the gathered frame time has passed the delay, then starts again from zero. The
// call that fires adds no time and drops the overshoot: with a delay of 2, a timer at 2.01 fires
// on the next call and returns to 0.
void GameManager::TimerDelay(const std::function<void()>& act) {
    if (timer <= delayTimeToGenerateCustomer) {
        timer += Time::deltaTime();
        return;
    }
    timer = 0;
    if (act) act();
}

void GameManager::CustomersPull() {
    if (storeState == enums::StoreState::closed || timeOfDay == enums::TimeOfDayGame::night ||
        shelfes.empty())
        return;
    // Drop pool entries destroyed since (street incidents shrink the set).
    std::erase_if(customersObjectPooling, [](const Ref<SceneObject>& r) { return !r; });
    if (customersObjectPooling.empty() || customerSpawnPose.empty()) return;
    int n = int(customersObjectPooling.size());
    // Upper bound n-1, exclusive: with two or more pooled, the last one waits its turn.
    int index = Random::Range(0, n - 1);
    int spawn = Random::Range(0, int(customerSpawnPose.size()));
    // The pointer is taken before the erase below, which shifts later entries and would make index
    // name another customer.
    SceneObject* obj = customersObjectPooling[size_t(index)].Get();
    if (auto* npc = obj->GetComponent<NpcCustomer>()) {
        // A pooled customer may have been in the store before, so state, purse and destination are
        // set afresh. SetActive comes last, once it stands at its spawn point.
        npc->customerState = enums::CustomerState::Shoping;
        npc->_money = 100.0f;
        npc->ResetDistination();
    }
    if (Transform* point = customerSpawnPose[size_t(spawn)].Get())
        obj->transform().SetPosition(point->position());
    customersObjectPooling.erase(customersObjectPooling.begin() + index);
    customers.push_back(obj);
    obj->SetActive(true);
}

// A repeated call does no harm to the lists: a second pool entry is not added, since an object
// pooled twice could be drawn while already in the store. The next shelf is picked only when the
// customer really enters the pool.
void GameManager::CustomersPush(SceneObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    auto same = [obj](const Ref<SceneObject>& r) { return r.Get() == obj; };
    auto it = std::find_if(customers.begin(), customers.end(), same);
    if (it != customers.end()) customers.erase(it);
    if (std::any_of(customersObjectPooling.begin(), customersObjectPooling.end(), same)) return;
    customersObjectPooling.push_back(obj);
    if (auto* npc = obj->GetComponent<NpcCustomer>()) npc->ShelfIndex = Random::Range(0, int(shelfes.size()));
}

void GameManager::OnStoreClosed() {
    auto inside = customers;  // Leave may change the desk's lists, not this one; copy anyway
    for (auto& c : inside) {
        if (!c) continue;
        auto* npc = c->GetComponent<NpcCustomer>();
        // Only customers with nothing bought are sent away; those holding products stay to finish.
        if (npc && npc->boughtProducts.empty()) npc->Leave();
    }
}

// One entry is queued per loss, duplicates included, so two lost customers of one look yield two
// replacements. Update makes them on a night frame.
void GameManager::CustomerLost(const std::string& look) {
    lostLooks_.push_back(look);
}

int GameManager::ReplaceLostCustomers() {
    // Dead templates go first, because the loops below dereference the remaining entries without a
    // check.
    std::erase_if(customerTemplates, [](const Ref<SceneObject>& r) { return !r; });
    if (customerTemplates.empty()) {
        Log::Warning("GameManager: no customer templates (customerTemplates); " + std::to_string(lostLooks_.size()) +
                     " customer(s) lost on the street are not replaced");
        // Cleared even though nothing was made; otherwise Update would return here and log the
        // warning on every night frame.
        lostLooks_.clear();
        return 0;
    }
    // Beside the pooled ones (the scene's customer group), where the authored ones wait.
    Transform* home = nullptr;
    // The last pooled customer with a parent decides; those in play are asked only if the pool
    // gives none.
    for (auto& r : customersObjectPooling)
        if (r && r->transform().parent()) home = r->transform().parent();
    for (auto& r : customers)
        if (!home && r && r->transform().parent()) home = r->transform().parent();
    int made = 0;
    for (const std::string& look : lostLooks_) {
        // The fallback when no template bears the look's name: templates are taken in rotation by
        // the running count. With 3 templates and 4 replacements made so far, 4 % 3 picks index 1.
        // The count also advances for replacements matched by name.
        SceneObject* tmpl = customerTemplates[size_t(replacedCustomers_) % customerTemplates.size()].Get();
        for (auto& t : customerTemplates)
            if (t->name == look) tmpl = t.Get();
        SceneObject* fresh = Instantiate(*tmpl, home);
        fresh->SetActive(false);
        fresh->name = "Customer";
        if (auto* npc = fresh->GetComponent<NpcCustomer>()) npc->ShelfIndex = Random::Range(0, int(shelfes.size()));
        customersObjectPooling.push_back(fresh);
        ++made;
        ++replacedCustomers_;
        Log::Debug("GameManager: a new customer (" + tmpl->name + ") takes the place of one lost on the street");
    }
    lostLooks_.clear();
    return made;
}

bool GameManager::CustomersInside() const {
    for (const auto& c : customers)
        if (c && c->activeSelf()) return true;
    return false;
}

Vec3 GameManager::KillNPC() const {
    return killNPC ? killNPC->position() : Vec3(0);
}

void GameManager::DayNightCycle() {
    if (!weatherSystem) return;
    int hour = weatherSystem->hour();
    // Both ends are included and only the hour counts, so 07:00 to 21:59 is day and 22:00 to 06:59
    // is night.
    timeOfDay = hour >= 7 && hour <= 21 ? enums::TimeOfDayGame::day : enums::TimeOfDayGame::night;
}

// Keeps a clock separate from weatherSystem: clockTimer gathers seconds that are shown as minutes,
// and passing clockHourCycle adds an hour. At the default of 60 an hour lasts about 60 seconds;
// after hour 23 the count wraps to 0.
void GameManager::CloclCycle() {
    if (clockHourCycle >= clockTimer) {
        clockTimer += Time::deltaTime();
    } else {
        clockTimer = 0;
        clockHours += 1;
    }
    if (clockHours >= 24) clockHours = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", int(clockHours), int(clockTimer));
    if (UIManager::instance) UIManager::instance->SetTextValueClockCanvas(text);
}

// Buttons bind these by name; the argument is the clip's name.
MINIMART_METHODS(GameManager) {
    m.Add<GameManager, std::string>("PlayUISoundWithClick", [](GameManager& g, std::string clip) {
        g.PlayUISoundWithClick(AudioClip(clip));
    });
    m.Add<GameManager, std::string>(
        "PlayDanceMusic", [](GameManager& g, std::string clip) { g.PlayDanceMusic(AudioClip(clip)); });
    m("StopDanceMusic", &GameManager::StopDanceMusic);
}

void GameManager::PlayUISoundWithClick(const AudioClip& clip) {
    if (SoundManager::Instance) SoundManager::Instance->PlayUIClip(clip, 1.0f);
}

void GameManager::PlayDanceMusic(const AudioClip& clip) {
    if (!danceAD) {
        Log::Warning("GameManager: no dance music source (danceAD)");
        return;
    }
    danceAD->clip = clip;
    danceAD->Play();
}

void GameManager::StopDanceMusic() {
    if (danceAD) danceAD->Stop();
}

float GameManager::GetProductPrice(const std::string& name) const {
    return productList ? productList->GetProductPickedPrice(name) : 0.0f;
}

SceneObject* GameManager::GetProductTemplate(const std::string& name) const {
    for (const auto& t : product)
        if (t && t->name == name) return t.Get();
    return nullptr;
}
