// Carrying: a box lifted to the hold point, opened in the hands and thrown; a shelf
// unit lifted by one of its sections, shown against the wall the player faces, and
// set down there.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

void PlaySfx(Clip c) {
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(c);
}

InteractableObjects* Box(SceneObject* o) {
    InteractableObjects* c = o ? o->GetComponent<InteractableObjects>() : nullptr;
    return c && c->type == enums::Type::box ? c : nullptr;
}

// The hands' tweens of a box end when it leaves them: a jump still running would
// otherwise keep steering its local position after it has lost its parent.
void StopTweens(Transform& t) {
    Engine::Current().tweens().KillAll(t.Handle().get());
}

// The throw button says what it does: "Place" while a shelf unit is carried.
void ThrowLabel(const char* label) {
    UIManager* ui = UIManager::instance;
    if (!ui || !ui->_throwButton) return;
    if (Transform* t = ui->_throwButton->transform().Find("Label"))
        if (auto* text = t->gameObject().GetComponent<Text>()) text->SetText(label);
}

// The carried unit's see-through preview: green where it can be set down, red where not.
void TintPreview(ShelfManager& unit, bool ok) {
    if (!unit.placeHolderObj) return;
    const Vec3 tint = ok ? Vec3(0.3f, 1.0f, 0.45f) : Vec3(1.0f, 0.3f, 0.25f);
    const Vec3 glow = ok ? Vec3(0.1f, 0.45f, 0.15f) : Vec3(0.55f, 0.08f, 0.05f);
    for (MeshRenderer* r : unit.placeHolderObj->GetComponentsInChildren<MeshRenderer>(true)) {
        float a = r->material.color.a;
        r->material.color = Vec4(tint, a);
        r->material.emission = Vec4(glow, 1);
    }
}

}  // namespace

void PlayerInteract::PickUpObject() {
    if (!newtarget) return;
    pickedObject = newtarget;
    Transform& t = newtarget->transform();
    t.SetParent(placeHolder.Get(), true);
    // Held still from the start: a falling body would fight the jump, gather speed under
    // it and hang below the hold point once the jump ends.
    if (Rigidbody* rb = newtarget->GetComponent<Rigidbody>()) rb->SetKinematic(true);
    PlaySfx(Clip::woosh1);
    ThrowLabel("Throw");
    StopTweens(t);
    DOLocalJump(t, Vec3(0), 0.45f, 1, 0.4f);
    DOLocalRotate(t, Vec3(0), 0.5f);
    if (TutorialManager* tut = TutorialManager::AtTask(2)) {
        // Stocking leads to the first shelf unit in the store, when it has a guide target.
        GameManager* gm = GameManager::instance;
        ShelfManager* first = gm && !gm->shelfes.empty() ? gm->shelfes.front().Get() : nullptr;
        if (first && first->collectable && tut->tasks.size() > 3)
            tut->tasks[3].pathTarget = first->collectable;
        tut->NextTarget();
    }
    StartCoroutine(PickUpObjectCo());
}

Routine PlayerInteract::PickUpObjectCo() {
    co_await WaitForSeconds(0.4f);
    // Whatever is in the hands now: nothing if the box was thrown meanwhile.
    InteractableObjects* box = Box(pickedObject.Get());
    if (!box) co_return;
    if (Rigidbody* rb = box->GetComponent<Rigidbody>()) rb->SetKinematic(true);
    if (box->meshObj) box->meshObj->layer = 17;
    box->OpenBox();
    box->ChanegBoxProductsLayer(17);
    PlaySfx(Clip::boxOpen);
    if (UIManager::instance) UIManager::instance->ShowButtonThrow();
}

void PlayerInteract::ThrowPickedObject() {
    if (!pickedObject) return;
    InteractableObjects* held = pickedObject->GetComponent<InteractableObjects>();
    UIManager* ui = UIManager::instance;
    if (held && held->type == enums::Type::Shelf) {
        ShelfManager* unit = pickedshelf.Get();
        if (!unit) unit = held->gameObject().GetComponentInParent<ShelfManager>();
        if (unit) {
            // Where the preview showed it this frame, or at the hold point.
            unit->transform().SetParent(nullptr, true);
            if (unit->placeHolderObj) unit->placeHolderObj->SetActive(false);
            if (unit->orignalObject) unit->orignalObject->SetActive(true);
            for (auto& sec : unit->shelfList)
                if (InteractableObjects* c = sec ? sec->GetComponent<InteractableObjects>() : nullptr)
                    c->ListenToPriceChanges();
            if (unit->ShelfSpawnGlowParticle) unit->ShelfSpawnGlowParticle->Play();
        }
        PlaySfx(Clip::placeShelf);
        if (ui) ui->HideButtonThrow();
        ThrowLabel("Throw");
        pickedObject = nullptr;
        pickedshelf = nullptr;
        if (GameManager::instance) GameManager::instance->SaveShelfData();
        return;
    }
    Transform& t = pickedObject->transform();
    StopTweens(t);
    t.SetParent(nullptr, true);
    if (Rigidbody* rb = pickedObject->GetComponent<Rigidbody>()) {
        rb->SetKinematic(false);
        // One physics step of force along the box's own forward axis.
        rb->AddRelativeForce(Vec3(0, 0, throwForce), ForceMode::Force);
    }
    PlaySfx(Clip::boxthrow);
    if (ui) ui->HideButtonThrow();
    if (held) {
        if (held->meshObj) held->meshObj->layer = 0;
        held->ChanegBoxProductsLayer(0);
        held->CloseBox();
    }
    // Not saved: the record keeps the box's last save.
    pickedObject = nullptr;
}

void PlayerInteract::PickUpShelf() {
    if (!newtarget) return;
    ShelfManager* unit = newtarget->GetComponentInParent<ShelfManager>();
    if (!unit) {
        Log::Warning("PlayerInteract: " + newtarget->Path() + " is not part of a shelf unit");
        return;
    }
    pickedObject = newtarget;
    pickedshelf = unit;
    PlaySfx(Clip::PickShelf);
    if (unit->orignalObject) unit->orignalObject->SetActive(false);
    if (unit->placeHolderObj) unit->placeHolderObj->SetActive(true);
    TintPreview(*unit, false);
    ThrowLabel("Place");
    Transform& t = unit->transform();
    t.SetParent(shelfPlaceHolder.Get(), true);
    t.SetLocalPosition(Vec3(0));
    t.SetLocalRotation(Quat(1, 0, 0, 0));
}

Vec3 PlayerInteract::GetCamTarget() const {
    if (!cam) return Vec3(0);
    Vec3 f = cam->transform().forward();
    f.y = 0;
    float len = glm::length(f);
    return len > 0.00001f ? f / len : Vec3(0);
}

void PlayerInteract::PreviewCarriedShelf() {
    ShelfManager* unit = pickedshelf.Get();
    if (!unit) return;
    Vec3 rayTarget = GetCamTarget();
    possibleCover = HasPossibleCover(rayTarget, projectedCoverWall, unit);
    TintPreview(*unit, possibleCover);
    if (possibleCover) {
        DrawSign(unit->gameObject(), projectedCoverWall.point, projectedCoverWall.normal);
        if (UIManager::instance) UIManager::instance->ShowButtonThrow();
    } else {
        UndrawSign();
    }
}

bool PlayerInteract::HasPossibleCover(const Vec3& rayTarget, RaycastHit& hit, ShelfManager* pickedobj) {
    if (!pickedobj) return false;
    // A ray needs a direction: looking straight up or down finds no wall.
    if (glm::dot(rayTarget, rayTarget) <= 0) return false;
    Vec3 origin = transform().position() + 2.0f * shift;
    if (!Physics::Raycast(origin, rayTarget, hit, searchForCoverDist) || !hit.object) return false;
    if (((uint32_t(coverMask) >> (uint32_t(hit.object->layer) & 31u)) & 1u) == 0) return false;
    if (!InPLayerFOV(rayTarget, false) && !(hit.distance < coverDist || takeCover)) return false;
    if (!NotSameCover(hit)) return false;
    Vec3 p = hit.point + hit.normal * pickedobj->wallOffset;
    // Down to the floor within 10 m. The search runs at the player's feet, so p may lie
    // on the floor's very surface, where a ray starting inside it would miss it: start
    // a hand's breadth higher.
    constexpr float kLift = 0.1f;
    RaycastHit floor;
    if (!Physics::Raycast(p + Vec3(0, kLift, 0), Vec3(0, -1, 0), floor, 10.0f + kLift)) return false;
    hit.point = floor.point;  // the normal stays the wall's
    return UnitFits(*pickedobj, hit.point, hit.normal);
}

bool PlayerInteract::UnitFits(ShelfManager& unit, const Vec3& at, const Vec3& wallNormal) {
    Vec3 center, half;
    if (!unit.Footprint(center, half)) return true;  // nothing to measure: the wall rule alone
    // A hand's breadth less all round, and clear of the floor: standing flush against the
    // wall, a neighbour or the floor is fine, reaching into them is not.
    constexpr float kClear = 0.04f;
    center.y += kClear * 0.5f;
    half = glm::max(half - Vec3(kClear, kClear * 0.5f, kClear), Vec3(0.01f));
    Quat turn = LookRotation(wallNormal, Vec3(0, 1, 0));
    for (Collider* c : Physics::OverlapBox(at + turn * center, half, turn)) {
        if (c->isTrigger) continue;  // areas that only listen (a car's, a pick-up spot's)
        const Transform& t = c->transform();
        if (t.IsChildOf(&unit.transform()) || t.IsChildOf(&transform())) continue;
        return false;
    }
    return true;
}

bool PlayerInteract::NotSameCover(const RaycastHit& hit) const {
    return hit.collider && hit.collider->Owner() &&
           hit.collider->gameObject().InstanceId() != uint64_t(int64_t(currentCoverID));
}

bool PlayerInteract::InFOV(Vec3 direction, const Vec3& rayTarget, bool reverse) const {
    if (reverse) direction = -direction;
    float lengths = glm::dot(direction, direction) * glm::dot(rayTarget, rayTarget);
    float angle = 0;
    if (lengths >= 1e-15f) {
        float c = std::clamp(glm::dot(direction, rayTarget) / std::sqrt(lengths), -1.0f, 1.0f);
        angle = std::acos(c) * 57.29578f;
    }
    return angle <= horizontalClampAngle;
}

bool PlayerInteract::InPLayerFOV(const Vec3& rayTarget, bool reverse) const {
    return InFOV(transform().forward(), rayTarget, reverse);
}

void PlayerInteract::DrawSign(SceneObject& sign, const Vec3& destination, const Vec3& normal, float, bool,
                              bool) {
    sign.SetActive(true);
    // Facing away from the wall, upright.
    sign.transform().SetPositionAndRotation(destination, LookRotation(normal, Vec3(0, 1, 0)));
}

void PlayerInteract::UndrawSign() {
    if (ShelfManager* unit = pickedshelf.Get()) {
        Transform& t = unit->transform();
        t.SetParent(shelfPlaceHolder.Get(), true);
        t.SetLocalPosition(Vec3(0));
        t.SetLocalRotation(Quat(1, 0, 0, 0));
    }
    if (UIManager::instance) UIManager::instance->HideButtonThrow();
}
