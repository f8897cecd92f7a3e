#pragma once
#include "platform/nav/NavMeshObstacle.h"
// The player's interaction controller: the view ray and its target, the target's
// highlight, which interaction controls the HUD shows, the interact button's tap,
// press and release, and the camera focus on the cashier desk.

#include "game/core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Services.h"

#include <string>
#include <vector>

#include "game/interaction/ShelfManager.h"

class InteractableObjects;
#include "platform/render/Camera.h"

class PlayerInteract : public platform::Behaviour<PlayerInteract> {
public:
    int targetLayer = 0;
    int BlockerLayer = 0;  // not read
    platform::Ref<platform::Camera> cam;
    platform::Ref<platform::Transform> camHolder;
    float rayDistance = 2;
    platform::RaycastHit hit;
    float throwForce = 10;
    platform::Ref<platform::Transform> placeHolder;
    platform::Ref<platform::Transform> shelfPlaceHolder;
    platform::Ref<platform::SceneObject> pickedObject;
    int clickCounter = 0;
    enums::State state = enums::State::empty;
    platform::Ref<platform::SceneObject> newtarget;
    platform::Ref<platform::SceneObject> oldtarget;
    platform::Ref<platform::Transform> camOriginalTransfrom;
    platform::Vec3 hitPoint{0};
    platform::Ref<ShelfManager> pickedshelf;
    platform::Ref<platform::SceneObject> coverSign;
    platform::RaycastHit projectedCoverWall;
    int currentCoverID = 0;
    bool possibleCover = false;
    bool isCovering = false;
    float searchForCoverDist = 15;
    float showPathTimer = 0;
    float coverDist = 30.4f;
    bool takeCover = false;
    int coverMask = 1280;  // layers 8 and 10
    bool placeProducts = false;
    platform::Vec3 shift{0};
    float horizontalClampAngle = 90;

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    void UpdateState();
    void ShootRayCast();
    void IntercatWithObject();
    void OnPressdownIntractbtn();
    void OnUnPressIntractbtn();
    void FocusCam();
    void FocusPCCam();
    void UnFocusCam();

    // Carrying and stocking.
    void PickUpObject();
    void PickUpShelf();
    void ThrowPickedObject();
    void PlaceProducts();
    void PreviewCarriedShelf();

    // --- Carrying, placing and stocking (PlayerInteractCarry.cpp, PlayerInteractStock.cpp)
    // The HUD's take-back button: shown while a box is held and the view rests on a
    // section with products.
    platform::Ref<platform::SceneObject> takeBackButton;
    // The small "too far" cue by the crosshair: shown while the view rests on something
    // to interact with that is beyond `rayDistance` (looked for up to `tooFarRange`).
    platform::Ref<platform::SceneObject> tooFarCue;
    float tooFarRange = 8;
    void UpdateTooFarCue();
    // What the customers steer round: the player, and what he carries in front of him.
    platform::Ref<platform::NavMeshObstacle> bodyObstacle;
    void UpdateBodyObstacle();

    platform::Routine PickUpObjectCo();
    // Horizontal view direction; zero when looking straight up or down.
    platform::Vec3 GetCamTarget() const;
    bool HasPossibleCover(const platform::Vec3& rayTarget, platform::RaycastHit& hit,
                          ShelfManager* pickedobj);
    bool NotSameCover(const platform::RaycastHit& hit) const;
    // Whether the unit, standing at `at` with its back to a wall of that normal, keeps clear
    // of everything solid there (other units, fridges, the freezer, walls, boxes).
    bool UnitFits(ShelfManager& unit, const platform::Vec3& at, const platform::Vec3& wallNormal);
    bool InPLayerFOV(const platform::Vec3& rayTarget, bool reverse) const;
    bool InFOV(platform::Vec3 direction, const platform::Vec3& rayTarget, bool reverse) const;
    void DrawSign(platform::SceneObject& sign, const platform::Vec3& destination,
                  const platform::Vec3& normal, float xRot = 0, bool direction = false, bool reScale = false);
    void UndrawSign();
    void TakeBackPlacedProducts();
    static bool IsItSameProduct(const platform::SceneObject* obj1, const platform::SceneObject* obj2);
    void UpdateTakeBackButton();

    // Whether the camera sits at a focus point (between FocusCam and the end of Unfocus).
    bool isFocused() const { return focused_; }

    // Why stocking this section from that box would move nothing ("This shelf is full"), or
    // empty when it would.
    static std::string StockingRefusal(const InteractableObjects& section, const InteractableObjects& box);
    // Whether a tap on the interact button does anything for a target of this kind.
    static bool TapDoesSomething(enums::Type kind);
    // At the desk, Interact serves without pointing: it scans the next product on the
    // counter, or once none is left takes the payment held out (a tap on it). False when
    // there is nothing to serve (PlayerInteractDesk.cpp).
    bool ServeAtDesk();

private:
    void NoteLit(platform::SceneObject* o);
    void LetGo(platform::SceneObject* o, InteractableObjects* c);
    void ShowStayingHint(const std::string& text);
    // Every object whose highlight was switched on and not yet off.
    std::vector<platform::Ref<platform::SceneObject>> lit_;
    platform::Routine Unfocus();
    bool MoveCameraToFocus();
    platform::Quat camLocalRotation_{1, 0, 0, 0};
    bool focused_ = false;
};
