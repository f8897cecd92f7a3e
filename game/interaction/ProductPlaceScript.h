#pragma once
// Works out the lower corner of a box of x_Axis by y_Axis by z_Axis centred on its
// object, 0.1 inside on each axis. The slots themselves are authored.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

class ProductPlaceScript : public platform::Behaviour<ProductPlaceScript> {
public:
    float x_Axis = 1, y_Axis = 1, z_Axis = 1;
    platform::Vec3 startPose{0};
    float gaps = 1;
    int xCount = 0, zCount = 0;

    void Fields(platform::FieldVisitor& v) override {
        v("x_Axis", x_Axis);
        v("y_Axis", y_Axis);
        v("z_Axis", z_Axis);
        v("startPose", startPose);
        v("gaps", gaps);
        v("xCount", xCount);
        v("zCount", zCount);
    }
    void Awake() override;
    // Slots are authored; nothing is generated.
    void Generate() {}
};
