#pragma once
// A car that drives a closed loop on the street at a steady speed. Its body is
// kinematic, so the physics world hears what it runs into; when the KillNPC on
// the same object is about to take a customer, the car leaves a ragdoll body
// in the customer's place, dressed and posed like it, thrown along its way.
// Put this component before KillNPC on the object: both hear the contact, in order.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"

class TrafficVehicle : public platform::Behaviour<TrafficVehicle> {
public:
    // Corners of the loop in world space (y is the road), driven in order and back to the first.
    std::vector<platform::Vec3> route;
    float speed = 7.0f;           // m/s
    float startDistance = 0.0f;   // metres along the loop where it starts
    float steerLookAhead = 1.5f;  // metres: the heading is the chord through the car's place
    // The body left behind (a template with RagdollDeath and HumanRagdollSwitch).
    platform::Ref<platform::SceneObject> ragdollPrefab;
    // A point at the car's front; the thrown body flies away from it.
    platform::Ref<platform::Transform> locator;

    void Fields(platform::FieldVisitor& v) override {
        v("route", route);
        v("speed", speed);
        v("startDistance", startDistance);
        v("steerLookAhead", steerLookAhead);
        v("ragdollPrefab", ragdollPrefab);
        v("locator", locator);
    }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& other) override;

    float loopLength() const { return length_; }
    float distance() const { return distance_; }
    // The place on the loop `s` metres from its first corner (wrapped).
    platform::Vec3 PointAt(float s) const;
    // Where the car is headed (unit, horizontal) and how fast it goes.
    platform::Vec3 velocity() const { return heading_ * speed; }
    // The body left for `victim` (nullptr without a ragdoll template).
    platform::SceneObject* LeaveRagdoll(platform::SceneObject& victim);
    // Bodies left so far (a figure for the log and the tests).
    int bodiesLeft() const { return bodies_; }

private:
    void Measure();
    void Place();

    std::vector<float> cumulative_;  // distance at each corner
    float length_ = 0;
    float distance_ = 0;
    platform::Vec3 heading_{1, 0, 0};
    int bodies_ = 0;
};
