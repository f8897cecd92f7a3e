#pragma once
// Holds the push that throws a ragdoll away from a point and upward.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

class HumanRagdollSwitch : public platform::Behaviour<HumanRagdollSwitch> {
public:
    // Authored; nothing reads them here (the street's vehicles bring their own body template).
    platform::Ref<platform::SceneObject> ragdollPrefab;
    platform::Ref<platform::Transform> vehicle;

    void Fields(platform::FieldVisitor& v) override {
        v("ragdollPrefab", ragdollPrefab);
        v("vehicle", vehicle);
    }

    // A hit reported by a vehicle: nothing to do; the body comes from the vehicle's side.
    void OnHit(const platform::Vec3& pos, const platform::Quat& rot, platform::Transform* vehicleLocator);
    // Turns `locator` towards the ragdoll and gives every rigid body of it an
    // impulse of 20 along the locator's forward plus up (normalised).
    void CopyVelocitiesToRagdoll(platform::SceneObject* ragdoll, platform::Transform* locator);
};
