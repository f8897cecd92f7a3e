#pragma once
// A shelf unit: the root of its shelf sections and the points where customers stand.

#include <vector>

#include "game/core/Collectable.h"
#include "game/core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

class ShelfManager : public platform::Behaviour<ShelfManager> {
public:
    RackType rackType = RackType::GrossraySmall;
    ProductType containProductType = ProductType::Grossary;
    float wallOffset = 0;
    // The unit's shelf sections; their order is the saved order.
    std::vector<platform::Ref<platform::SceneObject>> shelfList;
    // Where customers stand; the first is where a customer sent in walks first.
    std::vector<platform::Ref<platform::Transform>> shelfPositions;
    platform::Ref<platform::SceneObject> placeHolderObj;
    platform::Ref<platform::SceneObject> orignalObject;
    // The preview's renderer (authored; nothing in the game reads it).
    platform::Ref<platform::MeshRenderer> placeholderrendrer;
    // Played when the unit is bought or set down; may be absent.
    platform::Ref<platform::ParticleSystem> ShelfSpawnGlowParticle;
    // The guide target at the unit's front, which the tutorial leads to for stocking.
    platform::Ref<Collectable> collectable;

    void Fields(platform::FieldVisitor& v) override {
        v("rackType", rackType);
        v("containProductType", containProductType);
        v("wallOffset", wallOffset);
        v("shelfList", shelfList);
        v("shelfPositions", shelfPositions);
        v("placeHolderObj", placeHolderObj);
        v("orignalObject", orignalObject);
        v("placeholderrendrer", placeholderrendrer);
        v("ShelfSpawnGlowParticle", ShelfSpawnGlowParticle);
        v("collectable", collectable);
    }

    // The room the unit takes: the box round the colliders of its real model, in the
    // unit's own frame (metres). False when the model has no colliders.
    bool Footprint(platform::Vec3& center, platform::Vec3& halfExtents);

private:
    bool footprintKnown_ = false, hasFootprint_ = false;
    platform::Vec3 footprintCenter_{0}, footprintHalf_{0};
};
