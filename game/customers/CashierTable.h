#pragma once
// Authored points of the cashier desk; no behaviour of its own.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

class CashierTable : public platform::Behaviour<CashierTable> {
public:
    platform::Ref<platform::Transform> camPose;
    std::vector<platform::Ref<platform::Transform>> names;

    void Fields(platform::FieldVisitor& v) override {
        v("camPose", camPose);
        v("names", names);
    }
};
