#pragma once
// The level rewards: each time the level-up display comes up, the new shop level's
// reward is paid: money, added to the balance and announced on the cash panel, or
// the store's licence upgrade on a panel of its own. One level at a time: levels reached
// while a reward is on screen follow it, each with its own panel, after Collect.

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

    // The panels' close button (Collect): hides the reward shown; a level reached while it
    // was up comes next with its own panel, else the level-up display closes.
    void CloseRewrdPanel();
    // The level whose reward is on the display now (0: none yet).
    int ShownLevel() const { return paidLevel_; }

private:
    // Pays the reward of reaching `level` and shows its panel, once.
    void PayLevel(int level);
    // The highest level paid this run; each level is paid and shown once.
    int paidLevel_ = 0;
};
