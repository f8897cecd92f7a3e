#pragma once
// The level rewards: each time the level-up display comes up, the new shop level's
// reward is paid: money, added to the balance and announced on the cash panel, or
// the store's licence upgrade on a panel of its own.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/MethodBinding.h"
#include "platform/ui/Text.h"

class RwradManager : public platform::Behaviour<RwradManager> {
public:
    struct LevelReward {
        int rewardAmount = 0;
        bool lisenceUpgraded = false;
        // Authored; nothing raises it.
        platform::UIEvent<> levelReward;
        void Fields(platform::FieldVisitor& v) {
            v("rewardAmount", rewardAmount);
            v("lisenceUpgraded", lisenceUpgraded);
            v("levelReward", levelReward.calls);
        }
    };

    // Entry i is the reward for reaching shop level i + 2.
    std::vector<LevelReward> levelRewards;
    platform::Ref<platform::SceneObject> lisenceupgaredpanel;
    platform::Ref<platform::SceneObject> cashRewradPanel;
    platform::Ref<platform::Text> rewardText;

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    // The panels' close button: hides them and the level-up display.
    void CloseRewrdPanel();

private:
    // Pays the reward of reaching `level` once.
    void PayLevel(int level);
    // The highest level paid since the display came up.
    int paidLevel_ = 0;
    // The money paid since the display came up, as the cash panel reads it.
    int cashShown_ = 0;
};
