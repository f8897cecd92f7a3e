/*
 * Runs one customer's visit: Start picks a first shelf section, Update steers towards `target`
 * and, while the customer stands there shopping, calls GetProduct on a timer. With enough
 * products, or no units left to try, GotoCashier queues it at the desk; paying and the closing
 * reaction are started from outside. The reaction ends in Leave, which sends it to the exit point,
 * where CheckKill hands it to the GameManager. The methods work together through `target`,
 * `customerState` and `animState`, which Update acts on every frame.
 */
#include "game/customers/NpcCustomer.h"

#include <algorithm>
#include <limits>

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Tween.h"

using namespace platform;

MINIMART_COMPONENT(NpcCustomer)

void NpcCustomer::Fields(FieldVisitor& v) {
    v("_money", _money);
    v("anim", anim);
    v("methodPayemet", methodPayemet);
    v("animState", animState);
    v("ShelfIndex", ShelfIndex);
    v("SectionIndex", SectionIndex);
    v("navMeshAgent", navMeshAgent);
    v("customerState", customerState);
    v("delayTime", delayTime);
    v("numberProductToBuy", numberProductToBuy);
    v("bagpos", bagpos);
    v("thankssound", thankssound);
    v("thanksAnimations", thanksAnimations);
    v("happysounds", happysounds);
    v("happyAnimations", happyAnimations);
    v("danceMuiscAD", danceMuiscAD);
    v("standLane", standLane);
    v("look", look);
}

namespace {

// Null for an index out of range, so callers may pass a ShelfIndex that has run one past the last
// unit.
ShelfManager* UnitAt(int index) {
    GameManager* gm = GameManager::instance;
    if (!gm || index < 0 || size_t(index) >= gm->shelfes.size()) return nullptr;
    return gm->shelfes[size_t(index)].Get();
}

int UnitCount() {
    return GameManager::instance ? int(GameManager::instance->shelfes.size()) : 0;
}

InteractableObjects* SectionOf(ShelfManager* unit, int index) {
    if (!unit || index < 0 || size_t(index) >= unit->shelfList.size()) return nullptr;
    SceneObject* o = unit->shelfList[size_t(index)].Get();
    return o ? o->GetComponent<InteractableObjects>() : nullptr;
}

// Shifts the unit's first standing point sideways by the customer's lane, so customers with
// different lanes do not share a spot. With the point at (2, 0, 5), its right along +x and a lane
// of 0.4, the result is (2.4, 0, 5). If right is vertical, nothing is left of it once flattened,
// and the shift is dropped rather than normalising a zero vector.
bool StandingPoint(ShelfManager* unit, float lane, Vec3& out) {
    if (!unit || unit->shelfPositions.empty() || !unit->shelfPositions[0]) return false;
    Transform& t = *unit->shelfPositions[0];
    Vec3 side = t.right();
    side.y = 0;
    out = t.position() + (glm::dot(side, side) > 0 ? glm::normalize(side) * lane : Vec3(0));
    return true;
}

InteractableObjects* Desk() {
    GameManager* gm = GameManager::instance;
    return gm ? gm->cashierInteractableScript.Get() : nullptr;
}

}  // namespace

// The first activation: the controller has already placed it and set its state.
void NpcCustomer::Start() {
    navMeshAgent = gameObject().GetComponent<NavMeshAgent>();
    if (!anim) anim = gameObject().GetComponent<Animator>();
    customerState = enums::CustomerState::Shoping;
    // The upper bound is exclusive, as the index draws below rely on, so the customer wants 1, 2
    // or 3 products.
    numberProductToBuy = float(Random::Range(1, 4));
    int units = UnitCount();
    // This draw decides the first stop only. ShelfIndex and SectionIndex keep their own values,
    // and GoNextSection goes on from those.
    int u = Random::Range(0, units);
    ShelfManager* unit = UnitAt(u);
    int sections = unit ? int(unit->shelfList.size()) : 0;
    int s = Random::Range(0, sections);
    InteractableObjects* section = SectionOf(unit, s);
    Vec3 stand;
    if (!section || !StandingPoint(unit, standLane, stand)) {
        // Nothing to shop from (no unit, or a unit without sections or standing point).
        Log::Warning(gameObject().Path() + ": no shelf section to shop from; the customer leaves");
        Leave();
        return;
    }
    targetShelf = section;
    target = stand;
}

void NpcCustomer::Update() {
    // Set again every frame, so other methods redirect the customer just by writing `target`.
    if (navMeshAgent) navMeshAgent->SetDestination(target);
    CheckKill();
    // CheckKill may have had the customer put away; the rest of the frame is then skipped.
    if (!gameObject().activeSelf()) return;
    IMoving();
    // Must run before animState is chosen anew below. A Thanks or Happy set since the last frame
    // is played by this one call and then overwritten, so its clip and voice start once and not
    // every frame.
    AnimtionState();
    if (navMeshAgent) {
        Vec3 vel = navMeshAgent->velocity();
        vel.y = 0;
        // Standing still gives no direction to face, and normalising a zero velocity would give
        // NaN.
        if (glm::dot(vel, vel) > std::numeric_limits<float>::min()) {
            Quat want = LookRotation(glm::normalize(vel));
            // Turns by a share of the remaining angle: a frame of 0.02 s covers 2% of it. The
            // clamp keeps a frame longer than a second from turning past the goal.
            float t = std::clamp(Time::deltaTime(), 0.0f, 1.0f);
            transform().SetRotation(glm::slerp(transform().rotation(), want, t));
        }
    }
    if (isMoving) {
        // Held at the kerb for a car, it stands and looks rather than walking on the spot.
        bool held = navMeshAgent && navMeshAgent->isStopped;
        animState = held ? enums::AnimState::Look : enums::AnimState::Walk;
    } else {
        animState = enums::AnimState::Look;
        if (customerState == enums::CustomerState::Shoping) TimerDelay(&NpcCustomer::GetProduct);
    }
}

// Adds up frame time and calls `act` once the sum has passed delayTime. With a delay of 1 and
// frames of 0.4 s the timer reads 0.4, 0.8, 1.2, and the fourth call acts and starts again from 0.
void NpcCustomer::TimerDelay(void (NpcCustomer::*act)()) {
    if (timer <= delayTime) {
        timer += Time::deltaTime();
        return;
    }
    timer = 0;
    (this->*act)();
}

void NpcCustomer::CheckKill() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->killNPC) return;
    Vec3 p = transform().position(), k = gm->killNPC->position();
    // The exact comparison relies on the agent snapping onto its destination. Height is ignored.
    if (p.x == k.x && p.z == k.z) gm->CustomersPush(&gameObject());
}

void NpcCustomer::IMoving() {
    // Standing means on the target in both x and z; the agent snaps there on arrival.
    isMoving = !IsArrived();
}

bool NpcCustomer::IsArrived() const {
    Vec3 p = transform().position();
    return p.x == target.x && p.z == target.z;
}

void NpcCustomer::PlayVoice(const std::vector<AudioClip>& clips) {
    if (clips.empty() || !SoundManager::Instance) return;
    int i = Random::Range(0, int(clips.size()));
    SoundManager::Instance->PlayVoiceWithDelay(clips[size_t(i)], 0);
}

void NpcCustomer::AnimtionState() {
    Animator* a = anim.Get();
    // Without an Animator the states show nothing, but Thanks and Happy still play their voice.
    switch (animState) {
        case enums::AnimState::Walk:
            if (a) a->SetFloat("Speed", 4);
            break;
        case enums::AnimState::Pickup:
            if (a) {
                a->Play("PickUp");
                a->SetFloat("Speed", 0);
            }
            break;
        case enums::AnimState::Look:
            if (a) a->SetFloat("Speed", 0);
            break;
        case enums::AnimState::Expensive:
            if (a) {
                a->SetFloat("Speed", 0);
                a->SetTrigger("Expensive");
            }
            break;
        case enums::AnimState::HandMoney:
            if (a) {
                a->ResetTrigger("PickUpLow");
                a->SetFloat("Speed", 0);
                a->SetBool("HandMoney", true);
            }
            break;
        case enums::AnimState::Thanks:
            // selectedthanks serves both the thanks and the happy list, so it is checked against
            // the length of the one in use.
            if (a && selectedthanks >= 0 && size_t(selectedthanks) < thanksAnimations.size()) {
                a->Play(thanksAnimations[size_t(selectedthanks)].thanksAnimName);
                a->SetFloat("Speed", 0);
            }
            PlayVoice(thankssound);
            break;
        case enums::AnimState::Happy:
            if (a && selectedthanks >= 0 && size_t(selectedthanks) < happyAnimations.size()) {
                a->Play(happyAnimations[size_t(selectedthanks)].animationName);
                a->SetFloat("Speed", 0);
            }
            PlayVoice(happysounds);
            break;
    }
}

void NpcCustomer::ResetDistination() {
    Vec3 stand;
    if (StandingPoint(UnitAt(ShelfIndex), standLane, stand)) target = stand;
    isPlaceProductforBill = false;
}

// Takes at most one product per call, from the back of the section's list, so a customer wanting
// two needs two rounds of the timer. An empty section uses the round to move on instead.
void NpcCustomer::GetProduct() {
    if (numberProductToBuy > float(boughtProducts.size())) {
        InteractableObjects* section = targetShelf.Get();
        if (!section || section->type != enums::Type::Shelf) return;
        auto& list = section->productPlacedShelf;
        // A product destroyed since it was stocked is no product to take.
        while (!list.empty() && !list.back()) list.pop_back();
        if (!list.empty()) {
            SceneObject* p = list.back().Get();
            list.pop_back();
            // Once the last product is gone the list no longer shows what the section held, so
            // that save is given the product just taken.
            if (!list.empty())
                section->SaveProducts();
            else
                section->MySaveProductsForCustomer(p);
            // Taken while it still flies in from the player's box: the jump ends here, or it
            // would land in the section again and never reach the counter.
            platform::Engine::Current().tweens().KillAll(p->transform().Handle().get());
            // Out of the section's tree, where it stands: a unit carried later must
            // not take the customer's products with it.
            p->transform().SetParent(nullptr, true);
            boughtProducts.push_back(p);
            p->SetActive(false);
            if (anim) anim->Play("Pick Up Medium");
        } else {
            GoNextSection();
        }
    }
    // Checked after the taking, so the last product sends the customer off in the same call.
    // Further rounds within that second may schedule the call again; GotoCashier ignores it once
    // the state has changed.
    if (numberProductToBuy <= float(boughtProducts.size())) Invoke(&NpcCustomer::GotoCashier, 1.0f, "GotoCashier");
}

// SectionIndex is the next section to try. In a unit with three sections, calls at 0, 1 and 2 each
// pick one and the fourth goes on to the next unit. That step changes only `target`; targetShelf
// follows on the next call, when section 0 of the new unit is picked.
void NpcCustomer::GoNextSection() {
    ShelfManager* unit = UnitAt(ShelfIndex);
    if (unit && SectionIndex >= 0 && size_t(SectionIndex) < unit->shelfList.size()) {
        if (InteractableObjects* s = SectionOf(unit, SectionIndex)) targetShelf = s;
        SectionIndex += 1;
    } else {
        GoNextShelf();
        SectionIndex = 0;
    }
}

void NpcCustomer::GoNextShelf() {
    // Lets ShelfIndex reach the unit count, one past the end. With two units it goes from 1 to 2,
    // and GotoShelf then ends the tour.
    if (ShelfIndex < UnitCount()) {
        ShelfIndex += 1;
        Log::Debug("AFTER Increnet  --- " + std::to_string(ShelfIndex));
        GotoShelf();
    } else if (!boughtProducts.empty()) {
        GotoCashier();
    } else {
        Leave();
    }
}

void NpcCustomer::GotoShelf() {
    Vec3 stand;
    // The count is a signed int, so with no units the test is 0 > -1 and the tour ends. A unit
    // without a standing point ends it too.
    if (ShelfIndex > UnitCount() - 1 || !StandingPoint(UnitAt(ShelfIndex), standLane, stand)) {
        if (boughtProducts.empty())
            Leave();
        else
            Invoke(&NpcCustomer::GotoCashier, 1.0f, "GotoCashier");
        return;
    }
    target = stand;
}

void NpcCustomer::GotoCashier() {
    // A delayed call may land after the customer already queued or left.
    if (customerState != enums::CustomerState::Shoping) return;
    InteractableObjects* desk = Desk();
    if (!desk) {
        Log::Warning(gameObject().Path() + ": no cashier desk to queue at; the customer leaves");
        Leave();
        return;
    }
    // Joins the queue before the positions are worked out, so the newcomer is counted. The state
    // changes last and stops Update from calling GetProduct.
    desk->AddCustomerToCashier(&gameObject());
    desk->UpdateCustomerPosition();
    customerState = enums::CustomerState::CheckOut;
}

// Also called for customers that never queued, such as from Start, so the desk must accept one it
// does not hold. Nothing is removed here: the customer walks to the exit point and CheckKill does
// the rest.
void NpcCustomer::Leave() {
    if (InteractableObjects* desk = Desk()) desk->RemoveCustomerFromCashier(&gameObject());
    customerState = enums::CustomerState::Leave;
    if (GameManager::instance) target = GameManager::instance->KillNPC();
}

// Empty entries are dropped before the draw, so it always lands on something to show. Cash, an
// empty entry and a card make two offers, and the draw gives 0 or 1.
void NpcCustomer::Pay() {
    std::vector<SceneObject*> offers;
    for (auto& m : methodPayemet)
        if (m) offers.push_back(m.Get());
    if (offers.empty()) {
        Log::Warning(gameObject().Path() + ": no cash or card to hold out (methodPayemet); the customer leaves");
        if (GameManager::instance) GameManager::instance->ResetSale();
        Leave();
        return;
    }
    offers[size_t(Random::Range(0, int(offers.size())))]->SetActive(true);
    if (anim) anim->SetBool("HandMoney", true);
}

void NpcCustomer::UnPay() {
    if (anim) anim->SetBool("HandMoney", false);
}

void NpcCustomer::SaythanksandLeave() {
    if (UIManager::instance && UIManager::instance->addCoinParticle) UIManager::instance->addCoinParticle->Play();
    StartCoroutine(SaythanksandLeaveCo());
}

void NpcCustomer::DanceandLeave() {
    if (UIManager::instance && UIManager::instance->addCoinParticle) UIManager::instance->addCoinParticle->Play();
    StartCoroutine(DanceandLeaveCo());
}

Routine NpcCustomer::SaythanksandLeaveCo() {
    reacting_ = true;
    // The wait when there is no reaction to play; otherwise the chosen entry's own length is used.
    float length = 1.5f;
    if (!thanksAnimations.empty()) {
        selectedthanks = Random::Range(0, int(thanksAnimations.size()));
        length = thanksAnimations[size_t(selectedthanks)].a_length;
        animState = enums::AnimState::Thanks;
    } else {
        Log::Warning(gameObject().Path() + ": no thanks reaction (thanksAnimations)");
    }
    co_await WaitForSeconds(length);
    FinishReaction();
}

Routine NpcCustomer::DanceandLeaveCo() {
    reacting_ = true;
    float length = 3;
    GameManager* gm = GameManager::instance;
    if (!happyAnimations.empty()) {
        selectedthanks = Random::Range(0, int(happyAnimations.size()));
        const HappyAnimation& h = happyAnimations[size_t(selectedthanks)];
        // Copied out before the wait, so the reference into the list is not used after the routine
        // resumes.
        length = h.a_length;
        if (gm) gm->PlayDanceMusic(h.dancemusic);
        dancing_ = true;
        animState = enums::AnimState::Happy;
    } else {
        Log::Warning(gameObject().Path() + ": no happy reaction (happyAnimations)");
    }
    co_await WaitForSeconds(length);
    FinishReaction();
}

// Leave comes before the GameManager check, so the customer's state changes even without one; only
// the points and the tutorial step depend on it.
void NpcCustomer::FinishReaction() {
    EndReaction();
    animState = enums::AnimState::Walk;
    Leave();
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->IncreaseShopPoints(20);
    // The first customer served ends the tutorial; reactions that end later find another task.
    if (TutorialManager* t = TutorialManager::AtTask(4)) t->NextTarget();
}

void NpcCustomer::EndReaction() {
    reacting_ = false;
    // Only the customer that started the music stops it. Without this test, any customer going
    // inactive would cut off another's dance, and a second call after FinishReaction would stop
    // the music again.
    if (!dancing_) return;
    dancing_ = false;
    if (GameManager::instance) GameManager::instance->StopDanceMusic();
}

// Going inactive (taken back to the pool, its group hidden) or destroyed stops the reaction
// routine right after this without resuming it: what it had set is undone here, or the
// customer comes back from the pool still reacting and the dance music plays on.
void NpcCustomer::OnDisable() { EndReaction(); }

// A customer can be destroyed without going through Leave, as when KillNPC takes it, so the desk
// and the controller are told here.
void NpcCustomer::OnDestroy() {
    GameManager* gm = GameManager::instance;
    if (InteractableObjects* desk = Desk()) desk->CustomerDestroyed(*this);
    if (gm) gm->ForgetCustomer(&gameObject());
}
