#pragma once
// A customer character: walks in, takes one to three products from the shelf
// sections, queues at the desk, holds out cash or a card, thanks (or dances) and
// leaves. The controller sends it in and takes it back into its pool; the desk
// drives it while it queues and pays.

#include <string>
#include <vector>

#include "game/core/Enums.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"

class InteractableObjects;

class NpcCustomer : public platform::Behaviour<NpcCustomer> {
public:
    struct ThanksAnimation {
        std::string thanksAnimName;
        float a_length = 1.5f;
        void Fields(platform::FieldVisitor& v) {
            v("thanksAnimName", thanksAnimName);
            v("a_length", a_length);
        }
    };
    struct HappyAnimation {
        std::string animationName;
        float a_length = 3;
        platform::AudioClip dancemusic;
        void Fields(platform::FieldVisitor& v) {
            v("animationName", animationName);
            v("a_length", a_length);
            v("dancemusic", dancemusic);
        }
    };

    std::vector<platform::Ref<platform::SceneObject>> boughtProducts;
    // Payment-pending marker, not an amount: 100 when sent in, 0 once it has paid.
    float _money = 0;
    platform::Ref<platform::Animator> anim;
    platform::Vec3 target{0};
    platform::Ref<InteractableObjects> targetShelf;
    std::vector<platform::Ref<platform::SceneObject>> methodPayemet;
    enums::AnimState animState = enums::AnimState::Walk;
    int ShelfIndex = 0;
    int SectionIndex = 0;
    bool isMoving = false;
    bool isShoping = false;
    platform::Ref<platform::NavMeshAgent> navMeshAgent;
    enums::CustomerState customerState = enums::CustomerState::Shoping;
    float delayTime = 2;
    float timer = 0;
    float numberProductToBuy = 1;
    platform::Ref<platform::Transform> bagpos;
    bool isPlaceProductforBill = false;
    std::vector<platform::AudioClip> thankssound;
    std::vector<ThanksAnimation> thanksAnimations;
    std::vector<platform::AudioClip> happysounds;
    std::vector<HappyAnimation> happyAnimations;
    platform::Ref<platform::AudioSource> danceMuiscAD;
    int selectedthanks = 0;
    // Metres along a unit's standing point's right axis where this customer stands, so
    // that two customers at one unit stand side by side instead of inside each other.
    float standLane = 0;
    // The template this customer was made from, so one lost on the street is made again alike.
    std::string look;

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Walk first to the first standing point of the unit shelfes[ShelfIndex].
    void ResetDistination();
    // Leaves the desk queue and heads for the exit point.
    void Leave();
    // Stands exactly on the target's x and z.
    bool IsArrived() const;
    // Holds out one of its payment objects, hand raised.
    void Pay();
    void UnPay();
    void SaythanksandLeave();
    void DanceandLeave();
    float GetMoenyTotal() const { return _money; }
    void SetTargetPos(const platform::Vec3& pos) { target = pos; }

    // Shopping steps (public for the desk, the tests and the delayed calls).
    void GetProduct();
    void GoNextSection();
    void GoNextShelf();
    void GotoShelf();
    void GotoCashier();

    // True between the start of a leaving routine and its end.
    bool isReacting() const { return reacting_; }
    // True while its dance (and the dance music) lasts.
    bool isDancing() const { return dancing_; }

private:
    void TimerDelay(void (NpcCustomer::*act)());
    void CheckKill();
    void IMoving();
    void AnimtionState();
    void PlayVoice(const std::vector<platform::AudioClip>& clips);
    platform::Routine SaythanksandLeaveCo();
    platform::Routine DanceandLeaveCo();
    void FinishReaction();
    // Undoes what a reaction set: the flags, and the dance music.
    void EndReaction();

    bool reacting_ = false;
    bool dancing_ = false;
};
