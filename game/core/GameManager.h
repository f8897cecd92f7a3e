#pragma once
#include <cstdint>
// The store's controller: start-up sequence, customer timer and pool, store
// state, day and night, the store clock, and the references the store shares.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/Enums.h"
#include "game/core/Ledger.h"
#include "game/core/ProductLIst.h"
#include "game/core/SaveData.h"
#include "game/core/ShopLevelData.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/ShelfManager.h"
#include "game/ui/ShopManager.h"
#include "game/ui/TutorialManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/weather/WeatherClock.h"

class BuyButton;

class GameManager : public platform::Behaviour<GameManager> {
public:
    struct InitialShelfData {
        RackType rackType = RackType::GrossraySmall;
        platform::Ref<platform::Transform> initialShelfTransforms;
        void Fields(platform::FieldVisitor& v) {
            v("rackType", rackType);
            v("initialShelfTransforms", initialShelfTransforms);
        }
    };

    static inline GameManager* instance = nullptr;

    std::vector<platform::Ref<ShelfManager>> shelfPrefabs;
    std::string savePath;
    std::string savedatapath;
    std::string saveBoxdataPath;
    std::vector<InitialShelfData> InitialShelfs;
    std::vector<std::string> initialboxitems;
    std::vector<platform::Ref<ShelfManager>> shelfes;
    std::vector<platform::Ref<platform::SceneObject>> product;
    std::vector<platform::Ref<platform::SceneObject>> customers;
    platform::Ref<platform::Transform> killNPC;
    enums::StoreState storeState = enums::StoreState::open;
    std::vector<platform::Ref<platform::Transform>> customerSpawnPose;
    platform::Ref<platform::Transform> generateProcutPose;
    platform::Ref<platform::SceneObject> boxPrefab;
    std::vector<platform::Ref<platform::SceneObject>> customersObjectPooling;
    // The customer templates (one per look): a customer lost on the street is made
    // again from its look's template, so the pool keeps its authored size.
    std::vector<platform::Ref<platform::SceneObject>> customerTemplates;
    float _recieved = 0, _total = 0, _change = 0, _give = 0;
    platform::Ref<platform::WeatherClock> weatherSystem;
    float startingTime = 0;
    float clockHourCycle = 60;
    float clockTimer = 0;
    float clockHours = 0;
    platform::Event<> UpdatePrice;
    enums::TimeOfDayGame timeOfDay = enums::TimeOfDayGame::day;
    float timeWaitingDelivery = 120;
    int shopLevel = 1;
    float currentShopPoints = 0;
    bool showLevelUp = false;
    float delayTimeToGenerateCustomer = 2;
    float timer = 0;
    // Plays the dance music of a happy customer.
    platform::Ref<platform::AudioSource> danceAD;
    // The catalogue (a shared template asset).
    platform::Ref<ProductLIst> productList;
    // The shelf purchase being offered by the shelf spot in view.
    platform::Ref<ShelfManager> shelfToSpawn;
    platform::Ref<platform::Transform> shelfSpawnPos;
    platform::Ref<platform::SceneObject> shelfSpawnerObj;
    int currentSpawnerId = 0;
    int buyShelfPrice = 0;
    // The free-cash spot.
    platform::Ref<platform::SceneObject> getCashTrigger;
    // The one cashier desk, through which every payment reaches the customer served.
    platform::Ref<InteractableObjects> cashierInteractableScript;
    // The store's books (ledger.json), opened at start-up after the save files.
    Ledger ledger;
    // Whether a customer is still in the store (the day's report waits for the last one).
    bool CustomersInside() const;
    // The books of the running store; nullptr outside it.
    static Ledger* Books() { return instance && instance->ledger.IsOpen() ? &instance->ledger : nullptr; }

    void Fields(platform::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void TimerDelay(const std::function<void()>& act);
    void CustomersPull();
    void CustomersPush(platform::SceneObject* obj);
    void OnStoreClosed();
    platform::Vec3 KillNPC() const;
    void DayNightCycle();
    void CloclCycle();
    // A button's click through the sound controller's interface channel, at full volume.
    void PlayUISoundWithClick(const platform::AudioClip& clip);
    // danceAD takes the clip and plays it from the beginning.
    void PlayDanceMusic(const platform::AudioClip& clip);
    void StopDanceMusic();

    // The selling price of one unit, as the checkout charges it.
    float GetProductPrice(const std::string& name) const;
    // The first template of `product` bearing that name; nullptr when absent.
    platform::SceneObject* GetProductTemplate(const std::string& name) const;
    // Buys the offered shelf unit; the offer was checked against the balance when it was made.
    void SpawnNewShelf();

    // The save files (shelves, progress, boxes), loaded in that order at start-up.
    void LoadShelfData();
    void LoadGameData();
    void LoadBoxesData();

    // --- Save files, shop level and shelf expansion -----------------------------
    // (GameManagerSaves.cpp, GameManagerLevels.cpp)

    // Every box created (delivered, starting or loaded), in creation order; the boxes
    // file mirrors it, hidden boxes included.
    std::vector<platform::Ref<InteractableObjects>> Deliveredboxes;
    // The tutorial; its current task is what the progress file keeps.
    platform::Ref<TutorialManager> tutorialManager;
    // The tutorial's current task (the stored number kept as read when the scene has no tutorial).
    int TutorialTask() const;

    void SaveShelfData();
    void SaveBoxData();
    void SaveGameData();
    static bool IsValidShelfData(const std::optional<ShelfData>& data);
    static bool IsValidBoxData(const std::optional<BoxData>& data);
    void InstantiateInitialShelves();
    void InstantiateInitialBoxes();

    void IncreaseShopPoints(float points);
    float GetTopShopLevelPoints() const;
    // The highest shop level: its threshold (100 x level) stays exact in a float and far
    // from the int range. A stored level above it loads as this, with a warning.
    static constexpr int MaxShopLevel = 100000;
    void AddNewShelf(int shelfPrefabIndex);

    // Tells the player once when saving starts failing (disk full, read-only folder) or the
    // settings file cannot be read. Called every frame.
    void ReportSaveProblems();

    // --- Ordering and delivery (GameManagerOrders.cpp) -----------------------------

    // The HUD container of the waiting items; its children are the orders on their way.
    platform::Ref<platform::Transform> rectWaitingProduct;
    platform::Ref<platform::SceneObject> waitingProductForInstantiat;
    // The purchase panel's page switcher.
    platform::Ref<ShopManager> shopManager;
    // Purchase queue limits per shop level.
    platform::Ref<ShopLevelData> shopLevelData;

    void GenerateBuyingProductQuiry(platform::SceneObject* product);
    void MakeDelivery(float delay, BuyButton* btn, platform::SceneObject* _product, float productPrice);
    platform::Routine MakeDeliveryCo(float delay, BuyButton* btn, platform::SceneObject* _product,
                                     float productPrice);
    InteractableObjects* GenerateBoxProduct(platform::SceneObject* product, float price);
    float WaitingDeliveryTime() const { return timeWaitingDelivery; }
    InteractableObjects* GenerateBoxByName(const std::string& p_name);
    // Orders on their way: the waiting items in the HUD queue.
    int WaitingOrderCount() const;
    // The queue check of an order: a count equal to the level's limit still passes.
    bool PurchaseQueueHasRoom() const;

    // --- Checkout (GameManagerCheckout.cpp) ------------------------------------
    platform::Vec3 CheckOutPos() const;
    void CustomerHandMoney();
    void CustomerUnHandMoney();
    void SetTotal(float value);
    void SetReceied();
    void SetChange(float value);
    void SetGive(float value);
    void ResetChange();
    void ConfermChange();
    void ConfermCard();
    // Takes a scanned product out of the served customer's products.
    void RemoveProduct(platform::SceneObject* product);
    // The sale in progress ends unfinished (its customer is gone): amounts 0, panels closed.
    void ResetSale();
    // A destroyed customer leaves the controller's lists.
    void ForgetCustomer(platform::SceneObject* obj);
    // A customer taken out of play for good (`look`: the template it was made from).
    void CustomerLost(const std::string& look);
    // By night, out of sight, every lost customer is made again from the templates and
    // waits in the pool for the morning. Returns how many were made.
    int ReplaceLostCustomers();
    // Customers the store was authored with (pooled and in play at start-up).
    int authoredCustomerCount() const { return authoredCustomers_; }
    int lostCustomerCount() const { return int(lostLooks_.size()); }
    int replacedCustomerCount() const { return replacedCustomers_; }
    // Sale amounts are compared in whole cents, halves to even.
    static long long Cents(float value);
    static float Round2(float value);

private:
    std::vector<std::string> lostLooks_;
    int authoredCustomers_ = 0;
    int replacedCustomers_ = 0;
    // The task number read from the progress file, for a scene without a tutorial.
    int storedTutorialTask_ = 0;
    // Starts the loaded task of the tutorial, or hides the guide line once it is done.
    void ResumeTutorial();
    // Shelf spots whose unit already stands in the loaded shelves count as bought.
    void MarkSpotsOfLoadedUnitsBought();
    // Keeps the file as read beside it before a later write replaces what could not be loaded.
    void KeepOriginal(const std::string& path, const std::string& why);
    std::vector<std::string> keptThisStart_;
    uint64_t reportedSaveEpisode_ = 0;
    unsigned reportedSettingsEpisode_ = 0;
    // A box of `productTemplate` under the delivery point, registered in Deliveredboxes.
    // `slot` >= 0 lays a loaded box out in a stack at the delivery point (see BoxStackOffset).
    InteractableObjects* CreateDeliveredBox(platform::SceneObject& productTemplate, const std::string& name,
                                            int count, int slot = -1);
    ShelfManager* CreateShelfUnit(const ShelfManager& prefab, const platform::Vec3& position,
                                  const platform::Quat& rotation);
};
