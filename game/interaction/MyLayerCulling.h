#pragma once
// Per-layer view distances of the camera on this object: pedestrians, traffic,
// ground, props and buildings fade out of the draw beyond their own distance.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

class MyLayerCulling : public platform::Behaviour<MyLayerCulling> {
public:
    float ground = 500;
    float padestrian = 190;
    float prop = 140;
    float building = 160;
    float traffic = 100;

    void Fields(platform::FieldVisitor& v) override {
        v("ground", ground);
        v("padestrian", padestrian);
        v("prop", prop);
        v("building", building);
        v("traffic", traffic);
    }
    void Awake() override;
};
