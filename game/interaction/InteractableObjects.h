#pragma once
// Everything in the store the player can aim at and use: boxes, shelf sections,
// the cashier desk, the sign board, doors, shelf spots and the free-cash spot.
// The kind is `type`; each kind reads only its own fields.

#include <string>
#include <vector>

#include "game/core/Enums.h"
#include "game/interaction/Interactable.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

#include "game/interaction/ShelfManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class NpcCustomer;

class InteractableObjects : public platform::Behaviour<InteractableObjects>, public Interactable {
public:
    platform::Ref<platform::MeshRenderer> renderer;
    platform::Vec4 originColor{1, 1, 1, 1};
    enums::Type type = enums::Type::box;
    enums::State state = enums::State::empty;
    // box
    std::vector<platform::Ref<platform::SceneObject>> productPlacedBox;
    std::vector<platform::Ref<platform::Transform>> productsPlaceHolderBox;
    platform::Ref<platform::SceneObject> _mainProduct;
    // The lid's clip player ("Open", "Close_0").
    platform::Ref<platform::Animation> anim;
    platform::Ref<platform::Animator> boxAnimator;
    platform::Ref<platform::SceneObject> meshObj;
    // board
    enums::StoreState storeState = enums::StoreState::closed;
    // The main door's animation controller ("MainDoorOpen", "MainDoorClose").
    platform::Ref<platform::Animator> animatorDoor;
    // desk
    std::vector<platform::Ref<platform::Transform>> productsPlaceHolderDesk;
    std::vector<platform::Ref<platform::Transform>> customerPlaceHolderDesk;
    std::vector<platform::Ref<platform::SceneObject>> customersDesk;
    platform::Ref<platform::Transform> camPoseCashier;
    platform::Ref<platform::SceneObject> targetCustomer;
    platform::Ref<platform::Transform> checkOutPose;
    platform::Ref<platform::Transform> cashPlacePose;
    platform::Ref<platform::SceneObject> cardOnCashier;
    // Shelf (one section of a shelf unit)
    std::vector<platform::Ref<platform::SceneObject>> productPlacedShelf;
    std::vector<platform::Ref<platform::Transform>> productsPlaceHolderShelf;
    platform::Ref<platform::SceneObject> highLight;
    platform::Ref<platform::Text> priceTag;
    platform::Ref<platform::Image> icon;
    // Saved contents of a section or a box.
    std::string productName;
    int productCount = 0;
    int moneyAmount = 0;
    float delayTime = 2;
    float timer = 0;
    platform::Ref<platform::Outline> outline;
    ProductType containProductType = ProductType::Grossary;
    // ShelfSpawner
    int spawnerID = 0;
    platform::Ref<ShelfManager> shelf;
    int shelfPrice = 0;
    int requiedLevel = 0;
    // Name of the picture on the buy-shelf panel.
    std::string shelficonSprite;
    platform::Ref<platform::Transform> posToSpawn;

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Interact() override;
    void UnInteract() override;
    void Open() override;
    void Close() override;
    platform::Transform* GetTransform() override;
    enums::Type GetInteractableType() override { return type; }

    void BoardInteract();
    void OpenTheStore();
    void CloseTheStore();
    // Said once at a later start, which finds the store closed.
    static constexpr const char* kBoardOpensHint =
        "The store is closed: use the sign board by the door to open it";
    void OpenBox();
    void CloseBox();
    void ChanegBoxProductsLayer(int layernumber);

    // Contents of boxes and sections.
    void LoadAndGenerateProduct();
    void UpdateProductPrice();
    enums::State GetInteractableState();

    // --- Stocking (InteractableObjectsStock.cpp) --------------------------------
    // Bring productName and productCount up to date and write the matching save file.
    void SaveProducts();
    // A section just emptied by a take (customer or take-back) keeps the taken product's name.
    void MySaveProductsForCustomer(platform::SceneObject* obj);
    void PlaceTheProductOnTheShelf(platform::SceneObject* product);
    void PlaceTheProductOnTheBox(platform::SceneObject* product);
    // A section back in view after its unit was carried (it stopped listening when it was
    // hidden) hears price changes again and shows the current price.
    void ListenToPriceChanges();

    // --- Desk (InteractableObjectsDesk.cpp) -------------------------------------
    void AddCustomerToCashier(platform::SceneObject* customer);
    // Leaving customers step out of the queue.
    void RemoveCustomerFromCashier(platform::SceneObject* customer);
    void UpdateCustomerPosition();
    void DealingWithCustomer();
    void RotateToLookAT();
    void HideCard();
    // A customer destroyed in the street or the store leaves the queue at once; the sale
    // it was part of resets and its products leave the counter.
    void CustomerDestroyed(NpcCustomer& customer);

    // A door is open between Open() turning it and Close() turning it back.
    bool isDoorOpen() const { return doorOpen_; }

private:
    void Unsubscribe();
    void CheckDeskSpots() const;
    platform::Vec3 CounterSpot(size_t i) const;
    platform::Routine PutProductsOnCounter(platform::Ref<NpcCustomer> currentCustomer,
                                           std::vector<platform::Ref<platform::SceneObject>> boughtProducts,
                                           int productCount, int placeholderCount);
    platform::RoutineHandle counterRoutine_;
    platform::Routine SayTheBoardOpensTheStore();
    bool doorOpen_ = false;
    bool subscribed_ = false;
};
