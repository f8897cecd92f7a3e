#pragma once
// A guide target: the place the guide line leads to. Activating its object makes it
// the drawer's destination; the tutorial picks the targets by activating them.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

class CollectableSpawner;

class Collectable : public platform::Behaviour<Collectable> {
public:
    // The drawer that leads to this target (set when the target becomes active).
    platform::Ref<CollectableSpawner> spawner;

    void OnEnable() override;
    void Fields(platform::FieldVisitor& v) override;

    // Makes this the drawer's target. Also for an object that is already active,
    // where activating it again would not be heard.
    void BecomeTarget();
};
