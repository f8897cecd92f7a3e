#include "game/interaction/PlayerInteract.h"

#include <glm/glm.hpp>

#include "game/interaction/InteractableObjects.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

MINIMART_COMPONENT(PlayerInteract)

// The HUD's interact, throw and leave-desk buttons call these.
MINIMART_METHODS(PlayerInteract) {
    m("IntercatWithObject", &PlayerInteract::IntercatWithObject);
    m("OnPressdownIntractbtn", &PlayerInteract::OnPressdownIntractbtn);
    m("OnUnPressIntractbtn", &PlayerInteract::OnUnPressIntractbtn);
    m("ThrowPickedObject", &PlayerInteract::ThrowPickedObject);
    m("UnFocusCam", &PlayerInteract::UnFocusCam);
    m("FocusCam", &PlayerInteract::FocusCam);
    m("FocusPCCam", &PlayerInteract::FocusPCCam);
    m("TakeBackPlacedProducts", &PlayerInteract::TakeBackPlacedProducts);
}

void PlayerInteract::Fields(FieldVisitor& v) {
    v("targetLayer", targetLayer);
    v("BlockerLayer", BlockerLayer);
    v("cam", cam);
    v("camHolder", camHolder);
    v("rayDistance", rayDistance);
    v("throwForce", throwForce);
    v("placeHolder", placeHolder);
    v("shelfPlaceHolder", shelfPlaceHolder);
    v("coverSign", coverSign);
    v("searchForCoverDist", searchForCoverDist);
    v("coverMask", coverMask);
    v("takeBackButton", takeBackButton);
    v("tooFarCue", tooFarCue);
    v("tooFarRange", tooFarRange);
    v("bodyObstacle", bodyObstacle);
}

void PlayerInteract::Awake() {
    if (cam) {
        camOriginalTransfrom = &cam->transform();
        camLocalRotation_ = cam->transform().localRotation();
    }
}

void PlayerInteract::Update() {
    UpdateState();
    ShootRayCast();
    if (pickedshelf) PreviewCarriedShelf();
    UpdateTakeBackButton();
    UpdateTooFarCue();
    UpdateBodyObstacle();
}

void PlayerInteract::UpdateBodyObstacle() {
    NavMeshObstacle* o = bodyObstacle.Get();
    if (!o) return;
    // Empty hands: the body. A box: a wider round reaching to the box in front. A shelf
    // unit: wider still, for the unit shown beside him or against the wall ahead.
    if (pickedshelf) {
        o->radius = 0.8f;
        o->center = Vec3(0, 0, 0.6f);
    } else if (pickedObject) {
        o->radius = 0.6f;
        o->center = Vec3(0, 0, 0.45f);
    } else {
        o->radius = 0.35f;
        o->center = Vec3(0);
    }
}

void PlayerInteract::UpdateTooFarCue() {
    if (!tooFarCue) return;
    bool show = false;
    RaycastHit far;
    if (cam && tooFarRange > rayDistance &&
        Physics::Raycast(cam->transform().position(), cam->transform().forward(), far, tooFarRange,
                         uint32_t(targetLayer)) &&
        far.object && far.distance > rayDistance) {
        show = far.object->GetComponent<InteractableObjects>() != nullptr;
        // A section seen from behind offers nothing, near or far.
        if (auto* c = far.object->GetComponent<InteractableObjects>(); c && c->type == enums::Type::Shelf)
            show = glm::dot(far.object->transform().position() - cam->transform().position(),
                            far.object->transform().forward()) <= 0;
    }
    if (tooFarCue->activeSelf() != show) tooFarCue->SetActive(show);
}

void PlayerInteract::UpdateState() {
    state = pickedObject ? enums::State::full : enums::State::empty;
}

void PlayerInteract::ShootRayCast() {
    if (!cam) return;
    UIManager* ui = UIManager::instance;
    Transform& camT = cam->transform();
    Vec3 origin = camT.position();
    if (Physics::Raycast(origin, camT.forward(), hit, rayDistance, uint32_t(targetLayer)) && hit.object) {
        newtarget = hit.object;
        SceneObject* target = hit.object;
        auto* I = dynamic_cast<Interactable*>(target->GetComponent<InteractableObjects>());
        InteractableObjects* C = target->GetComponent<InteractableObjects>();
        bool section = C && C->type == enums::Type::Shelf;
        if (section) {
            // A section seen from behind is a target but shows nothing.
            Vec3 d = target->transform().position() - origin;
            float len = glm::length(d);
            d = len > 0.00001f ? d / len : Vec3(0);
            if (glm::dot(d, target->transform().forward()) > 0) return;
        }
        if (I) {
            I->Interact();
            NoteLit(target);
            if (ui) {
                if (section && !C->productPlacedShelf.empty() && C->productPlacedShelf.front()) {
                    ui->productName = C->productPlacedShelf.front()->name;
                    ui->ShowPetPriceButton();
                } else {
                    ui->HidePetPriceButton();
                }
            }
        }
        if (!oldtarget) oldtarget = newtarget;
        if (oldtarget->name != newtarget->name) {
            // Targets are told apart by name, so two boxes of one product count as one.
            if (auto* old = oldtarget->GetComponent<InteractableObjects>()) {
                LetGo(oldtarget.Get(), old);
                if (ui) ui->HidePetPriceButton();
                oldtarget = newtarget;
            }
            return;
        }
        bool held = state == enums::State::full;
        if (section && held) {
            InteractableObjects* box =
                pickedObject ? pickedObject->GetComponent<InteractableObjects>() : nullptr;
            if (!box || box->productPlacedBox.empty()) {
                if (ui) ui->HideButtonInterract();
                return;
            }
            ShelfManager* unit = C->gameObject().GetComponentInParent<ShelfManager>();
            if (unit && box->containProductType == unit->containProductType) {
                // The right kind of unit, but a press would still move nothing into a
                // section of another product or a full one: say why instead of offering it.
                std::string refusal = StockingRefusal(*C, *box);
                if (!ui) return;
                if (refusal.empty()) {
                    ui->ShowButtonInterract();
                    if (ui->hintPanel) ui->hintPanel->SetActive(false);
                } else {
                    // Not while the button is held: hiding it would end the hold, and a
                    // sweep on to the next section is meant to go on stocking there.
                    if (!placeProducts) ui->HideButtonInterract();
                    ShowStayingHint(refusal);
                }
            } else if (ui) {
                ui->HideButtonInterract();
                ui->ShowHintPanel("Go to another to Place this Item", true);
            }
            return;
        }
        if (!held && ui) {
            // Shelf spots, the free-cash spot, products and money do nothing on a tap:
            // their own panels carry the buttons.
            if (I && !TapDoesSomething(I->GetInteractableType()))
                ui->HideButtonInterract();
            else
                ui->ShowButtonInterract();
        }
        return;
    }
    // A miss lets go of every highlight still on, whatever the names: sweeping across
    // sections named alike lights each of them, and the name test lets none of them go.
    for (auto& lit : lit_)
        if (lit)
            if (auto* c = lit->GetComponent<InteractableObjects>()) c->UnInteract();
    lit_.clear();
    // Nothing in view: only a target that had a highlight is let go.
    if (newtarget) {
        if (auto* I = newtarget->GetComponent<InteractableObjects>()) {
            // A same-named object looked at before this one was never let go; without
            // this its highlight would stay on for good.
            if (oldtarget && oldtarget.Get() != newtarget.Get())
                if (auto* old = oldtarget->GetComponent<InteractableObjects>()) old->UnInteract();
            I->UnInteract();
            newtarget = nullptr;
            if (ui) {
                ui->HideButtonInterract();
                ui->HidePetPriceButton();
                if (ui->hintPanel) ui->hintPanel->SetActive(false);
            }
        }
    }
}

void PlayerInteract::NoteLit(SceneObject* o) {
    for (auto& lit : lit_)
        if (lit.Get() == o) return;
    std::erase_if(lit_, [](const Ref<SceneObject>& r) { return !r; });
    lit_.push_back(o);
}

void PlayerInteract::LetGo(SceneObject* o, InteractableObjects* c) {
    c->UnInteract();
    std::erase_if(lit_, [o](const Ref<SceneObject>& r) { return !r || r.Get() == o; });
}

bool PlayerInteract::TapDoesSomething(enums::Type kind) {
    switch (kind) {
        case enums::Type::box:
        case enums::Type::Shelf:
        case enums::Type::desk:
        case enums::Type::board:
        case enums::Type::door: return true;
        default: return false;
    }
}

std::string PlayerInteract::StockingRefusal(const InteractableObjects& section, const InteractableObjects& box) {
    const SceneObject* product = box.productPlacedBox.empty() ? nullptr : box.productPlacedBox.back().Get();
    const SceneObject* there = section.productPlacedShelf.empty() ? nullptr : section.productPlacedShelf.front().Get();
    if (product && there && !IsItSameProduct(there, product))
        return "This shelf holds " + there->name + ": put " + product->name + " on another one";
    if (section.productPlacedShelf.size() >= section.productsPlaceHolderShelf.size()) return "This shelf is full";
    return {};
}

void PlayerInteract::ShowStayingHint(const std::string& text) {
    UIManager* ui = UIManager::instance;
    if (!ui) return;
    // Once, not every frame: the hint's click would otherwise buzz while the view rests here.
    bool shown = ui->hintPanel && ui->hintPanel->activeSelf() && ui->hinttext && ui->hinttext->text == text;
    if (!shown) ui->ShowHintPanel(text, true);
}

void PlayerInteract::IntercatWithObject() {
    clickCounter += 1;
    // Keys and pad have no pointer at the desk: Interact does what a tap there would.
    if (focused_ && state == enums::State::empty && ServeAtDesk()) return;
    if (!newtarget) return;
    InteractableObjects* C = newtarget->GetComponent<InteractableObjects>();
    if (!C) return;
    Interactable* I = C;
    bool empty = state == enums::State::empty;
    switch (I->GetInteractableType()) {
        case enums::Type::box:
            if (empty)
                PickUpObject();
            else
                ThrowPickedObject();
            break;
        case enums::Type::Shelf:
            // With something in hand, stocking runs on the press instead.
            if (empty) PickUpShelf();
            break;
        case enums::Type::desk:
            FocusCam();
            ThrowPickedObject();
            break;
        case enums::Type::board:
            C->BoardInteract();
            break;
        case enums::Type::door:
            I->Open();
            break;
        default:
            break;
    }
}

void PlayerInteract::OnPressdownIntractbtn() {
    if (!newtarget) return;
    InteractableObjects* C = newtarget->GetComponent<InteractableObjects>();
    if (!C || C->GetInteractableType() != enums::Type::Shelf || state != enums::State::full) return;
    placeProducts = true;
    PlaceProducts();
}

void PlayerInteract::OnUnPressIntractbtn() {
    placeProducts = false;
}

bool PlayerInteract::MoveCameraToFocus() {
    if (!newtarget || !cam) return false;
    InteractableObjects* C = newtarget->GetComponent<InteractableObjects>();
    Transform* focus = C ? C->GetTransform() : nullptr;
    if (!focus) {
        Log::Warning("PlayerInteract: " + newtarget->Path() + " has no camera focus point");
        return false;
    }
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::Select);
    Transform& camT = cam->transform();
    camT.SetParent(focus, true);
    DOMove(camT, focus->position(), 0.7f).SetEase(Ease::InQuad);
    DORotate(camT, focus->eulerAngles(), 0.7f).SetEase(Ease::InQuad);
    focused_ = true;
    return true;
}

void PlayerInteract::FocusCam() {
    if (!MoveCameraToFocus()) return;
    UIManager* ui = UIManager::instance;
    if (!ui) return;
    ui->DisableController();
    ui->ShowButtonLeaveDesk();
    if (ui->screenSavor) ui->screenSavor->SetActive(false);
    if (ui->openShopBtn) ui->openShopBtn->SetActive(true);
}

void PlayerInteract::FocusPCCam() {
    Log::Debug("Focus");
    if (!MoveCameraToFocus()) return;
    if (UIManager::instance) UIManager::instance->DisableController();
}

void PlayerInteract::UnFocusCam() {
    StartCoroutine(Unfocus());
}

Routine PlayerInteract::Unfocus() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::leave);
    UIManager* ui = UIManager::instance;
    if (cam && camHolder) {
        Transform& camT = cam->transform();
        camT.SetParent(camHolder.Get(), true);
        DOMove(camT, camHolder->position(), 0.7f).SetEase(Ease::InQuad);
        // Turn back to the holder's view as well; otherwise the desk's downward look
        // would stay on the camera and skew every later look.
        DOLocalRotate(camT, EulerFromQuat(camLocalRotation_), 0.7f).SetEase(Ease::InQuad);
    }
    if (ui) ui->HideButtonLeaveDesk();
    co_await WaitForSeconds(0.8f);
    focused_ = false;
    ui = UIManager::instance;
    if (!ui) co_return;
    ui->EnableController();
    if (ui->screenSavor) ui->screenSavor->SetActive(true);
    if (ui->openShopBtn) ui->openShopBtn->SetActive(false);
}
