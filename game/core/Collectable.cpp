#include "game/core/Collectable.h"

#include "game/core/CollectableSpawner.h"

using namespace platform;

MINIMART_COMPONENT(Collectable)

void Collectable::Fields(FieldVisitor& v) {
    v("spawner", spawner);
}

void Collectable::OnEnable() {
    BecomeTarget();
}

void Collectable::BecomeTarget() {
    CollectableSpawner* drawer = CollectableSpawner::instance;
    spawner = drawer;
    if (!drawer) {
        // No drawer in this scene (yet): remembered, so a drawer that wakes later leads here.
        CollectableSpawner::lastActivated = this;
        return;
    }
    drawer->activeInstance = this;
    drawer->SpawnObject();
}
