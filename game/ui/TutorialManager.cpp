/*
 * Walks the player through a list of tasks, with currenttask as the one record of progress. Game
 * code that sees a task done gets the tutorial from AtTask and calls NextTarget, which takes down
 * the old target and marker, moves the number on, starts the next task or closes the tutorial, and
 * saves. ActivateFirstTarget enters the same StartTask step for a loaded number, so the tasks and
 * the number must be in place before it is called.
 */
#include "game/ui/TutorialManager.h"

#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"

using namespace platform;

MINIMART_COMPONENT(TutorialManager)

void TutorialManager::Fields(FieldVisitor& v) {
    v("pathfinder", pathfinder);
    v("currenttask", currenttask);
    v("tasks", tasks);
}

TutorialManager* TutorialManager::AtTask(int task) {
    GameManager* gm = GameManager::instance;
    TutorialManager* t = gm ? gm->tutorialManager.Get() : nullptr;
    return t && t->currenttask == task ? t : nullptr;
}

// Null outside the list at either end, so a finished tutorial (task 5 of 5) yields no task.
const TutorialManager::Task* TutorialManager::TaskAt(int index) const {
    return index >= 0 && index < TaskCount() ? &tasks[size_t(index)] : nullptr;
}

namespace {

void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void ShowHint(const std::string& hint) {
    // kHintSeconds is a float, which selects the timed ShowHintPanel; the bool overload would
    // start no timer.
    if (UIManager::instance && !hint.empty())
        UIManager::instance->ShowHintPanel(hint, TutorialManager::kHintSeconds);
}

}  // namespace

void TutorialManager::StartTask(const Task& task, const std::string& hint) {
    if (Collectable* target = task.pathTarget.Get()) {
        SceneObject& o = target->gameObject();
        // An object that is already active would not hear its activation.
        if (o.activeSelf() && o.activeInHierarchy())
            target->BecomeTarget();
        else
            o.SetActive(true);
    } else {
        Log::Warning("TutorialManager: task " + std::to_string(currenttask) +
                     " has no guide target (pathTarget); the guide line stays where it was");
    }
    Show(task.indicator, true);
    ShowHint(hint);
    // The 4-second hint goes; the task stays readable until it is done.
    if (UIManager::instance) UIManager::instance->ShowTaskLine(hint);
}

void TutorialManager::NextTarget() {
    const Task* done = TaskAt(currenttask);
    if (!done) {
        Log::Warning("TutorialManager: NextTarget at task " + std::to_string(currenttask) + " of " +
                     std::to_string(TaskCount()) + "; nothing to advance");
        return;
    }
    // Switched off before the next task starts, so a target that both tasks share still goes
    // through a fresh activation in StartTask.
    if (done->pathTarget) done->pathTarget->gameObject().SetActive(false);
    Show(done->indicator, false);
    currenttask += 1;
    if (const Task* next = TaskAt(currenttask)) {
        StartTask(*next, next->hint);
    } else {
        HideGuidePath();
        if (UIManager::instance) UIManager::instance->ShowTaskLine("");
        ShowHint(kClosingHint);
        StartCoroutine(ShowInterwithdelay(3.0f));
    }
    // Saved after the step, so a reload resumes at the next task, not at the one just done.
    if (GameManager::instance) GameManager::instance->SaveGameData();
}

void TutorialManager::ActivateFirstTarget() {
    // A negative number would index before the list; IsComplete covers the upper end and an empty
    // list.
    if (currenttask < 0) currenttask = 0;
    if (IsComplete()) {
        HideGuidePath();
        return;
    }
    const Task& task = tasks[size_t(currenttask)];
    // Serving customers resumes with a word about the counter: the store is closed at
    // a later start, so the task's own hint would not fit.
    StartTask(task, currenttask == 4 ? std::string(kResumeCounterHint) : task.hint);
}

void TutorialManager::HideGuidePath() {
    if (!pathfinder) return;
    if (pathfinder->Path) pathfinder->Path->gameObject().SetActive(false);
    pathfinder->gameObject().SetActive(false);
}

Routine TutorialManager::ShowInterwithdelay(float delay) {
    co_await WaitForSeconds(delay);
    AdsManager::ShowInterstitial();
}
