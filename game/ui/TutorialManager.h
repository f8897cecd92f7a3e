#pragma once
// The tutorial: five tasks that lead a new player through the first loop of play
// (buy a shelf unit, order a box, pick it up, stock the shelf, serve a customer).
// Each task has a guide target the guide line leads to, an optional marker and a
// hint. The places where a task is done call NextTarget while that task is current;
// the task number is saved with the progress and resumed at load.

#include <string>
#include <vector>

#include "game/core/Collectable.h"
#include "game/core/CollectableSpawner.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class TutorialManager : public platform::Behaviour<TutorialManager> {
public:
    struct Task {
        platform::Ref<Collectable> pathTarget;
        std::string hint;
        // Marks the place of the task; may be absent.
        platform::Ref<platform::SceneObject> indicator;
        void Fields(platform::FieldVisitor& v) {
            v("pathTarget", pathTarget);
            v("hint", hint);
            v("indicator", indicator);
        }
    };

    static constexpr const char* kClosingHint =
        "Nice job you have complete the tutorial now play and enhance your store";
    static constexpr const char* kResumeCounterHint = "Lets go towards the counter to deal the customers.";
    static constexpr float kHintSeconds = 4.0f;

    platform::Ref<CollectableSpawner> pathfinder;
    int currenttask = 0;
    std::vector<Task> tasks;

    void Fields(platform::FieldVisitor& v) override;

    // The task just done: leaves it, starts the next one (or closes the tutorial) and saves.
    void NextTarget();
    // Resumes the loaded task at start-up.
    void ActivateFirstTarget();
    platform::Routine ShowInterwithdelay(float delay);

    int TaskCount() const { return int(tasks.size()); }
    bool IsComplete() const { return currenttask >= TaskCount(); }
    // The store's tutorial when `task` is its current task, else nullptr: the one test
    // every caller makes before it advances the tutorial.
    static TutorialManager* AtTask(int task);
    // Hides the guide line and its drawer (the tutorial is over).
    void HideGuidePath();

private:
    const Task* TaskAt(int index) const;
    void StartTask(const Task& task, const std::string& hint);
};
