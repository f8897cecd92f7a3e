#pragma once
// Marks a spot for the level designer (colour and size of the marker); no behaviour in play.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

class GizmoDrawer : public platform::Behaviour<GizmoDrawer> {
public:
    platform::Vec4 gizmoColor{1, 0, 0, 1};
    platform::Vec3 size{0.5f, 0.5f, 0.5f};

    void Fields(platform::FieldVisitor& v) override {
        v("gizmoColor", gizmoColor);
        v("size", size);
    }
};
