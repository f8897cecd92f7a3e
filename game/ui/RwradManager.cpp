/*
 * Pays out shop level rewards and shows the matching panel, one level at a time. OnEnable pays the
 * level just reached, and CloseRewrdPanel either goes on to the next unpaid level or shuts the
 * display. Both compare paidLevel_ with the controller's shop level, and PayLevel is the one place
 * that looks up and grants a reward.
 */
#include "game/ui/RwradManager.h"

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"

using namespace platform;

MINIMART_COMPONENT(RwradManager)

MINIMART_METHODS(RwradManager) {
    m("CloseRewrdPanel", &RwradManager::CloseRewrdPanel);
}

void RwradManager::Fields(FieldVisitor& v) {
    v("levelRewards", levelRewards);
    v("lisenceupgaredpanel", lisenceupgaredpanel);
    v("cashRewradPanel", cashRewradPanel);
    v("rewardText", rewardText);
}

void RwradManager::OnEnable() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    // The display comes up for the level just reached; one already paid is not paid again.
    if (paidLevel_ < gm->shopLevel - 1 || paidLevel_ == 0) paidLevel_ = gm->shopLevel - 1;
    // At shop level 5 with nothing paid, paidLevel_ was just set to 4, so level 5 is paid; showing
    // the display again finds 5 and pays nothing.
    if (paidLevel_ < gm->shopLevel) PayLevel(paidLevel_ + 1);
}

void RwradManager::PayLevel(int level) {
    // Set before the lookup, so a level without a reward also counts as handled; otherwise closing
    // would offer the same level again and again.
    paidLevel_ = level;
    if (lisenceupgaredpanel) lisenceupgaredpanel->SetActive(false);
    if (cashRewradPanel) cashRewradPanel->SetActive(false);
    // The table starts at level 2: level 2 is entry 0 and level 5 is entry 3.
    int index = level - 2;
    if (index < 0 || index >= int(levelRewards.size())) {
        Log::Warning("RwradManager: no reward for shop level " + std::to_string(level) +
                     " (the table covers " +
                     (levelRewards.empty() ? std::string("no level")
                                           : "levels 2 to " + std::to_string(levelRewards.size() + 1)) +
                     "); nothing is paid");
        return;
    }
    const LevelReward& reward = levelRewards[size_t(index)];
    // A licence level shows its own panel and returns before any cash is paid.
    if (reward.lisenceUpgraded) {
        if (lisenceupgaredpanel) lisenceupgaredpanel->SetActive(true);
        return;
    }
    if (rewardText) rewardText->SetText("You Got $" + std::to_string(reward.rewardAmount));
    if (cashRewradPanel) cashRewradPanel->SetActive(true);
    if (UIManager::instance) {
        UIManager::instance->AddLevelReward(reward.rewardAmount, level);
    } else {
        Prefs::Pref::IncreaseFloatPref(Prefs::Pref::PREF_MONEY_COUNT, float(reward.rewardAmount));
        // The ledger takes cents, so a reward of 50 is recorded as 5000; the cast comes before the
        // multiplication to keep it from overflowing int.
        if (Ledger* books = GameManager::Books()) books->RecordReward(level, (long long)reward.rewardAmount * 100);
    }
}

void RwradManager::CloseRewrdPanel() {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
    GameManager* gm = GameManager::instance;
    // If the shop rose further while the display was up, each close pays one more level until
    // paidLevel_ catches up.
    if (gm && paidLevel_ < gm->shopLevel) {
        PayLevel(paidLevel_ + 1);  // the next level's own panel, the display stays up
        return;
    }
    if (lisenceupgaredpanel) lisenceupgaredpanel->SetActive(false);
    if (cashRewradPanel) cashRewradPanel->SetActive(false);
    if (UIManager::instance && UIManager::instance->shopLevelUpUI)
        UIManager::instance->shopLevelUpUI->SetActive(false);
}
