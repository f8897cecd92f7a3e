#pragma once
// A customer character. The controller sends it in and takes it back; its
// walking, shopping and paying build on these members.

#include <vector>

#include "game/core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

class NpcCustomer : public platform::Behaviour<NpcCustomer> {
public:
    enums::CustomerState customerState = enums::CustomerState::Shoping;
    // Payment-pending marker, not an amount: 100 when sent in, 0 once it has paid.
    float _money = 0;
    int ShelfIndex = 0;
    int SectionIndex = 0;
    std::vector<platform::Ref<platform::SceneObject>> boughtProducts;
    platform::Vec3 target{0};
    bool isPlaceProductforBill = false;

    void Fields(platform::FieldVisitor& v) override {
        v("ShelfIndex", ShelfIndex);
        v("SectionIndex", SectionIndex);
    }

    // Walk first to the first standing point of the unit shelfes[ShelfIndex].
    void ResetDistination();
    // Head for the exit point.
    void Leave();
};
