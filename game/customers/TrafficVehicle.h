#pragma once
// A car that drives a closed loop on the street. It gives way at the zebra
// crossing: it slows and stops before it while a person is on it or about to step
// onto it, and drives on once it is clear; it keeps its distance to the car ahead.
// Someone stepping out closer than the car can stop still gets hit. Its body is
// kinematic, so the physics world hears what it runs into; when the KillNPC on
// the same object is about to take a customer, the car leaves a ragdoll body
// in the customer's place, dressed and posed like it, thrown along its way.
// Put this component before KillNPC on the object: both hear the contact, in order.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "game/customers/ZebraCrossing.h"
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

    // The zebra crossing it gives way at (none: it only keeps its distance).
    platform::Ref<ZebraCrossing> crossing;
    float frontLength = 2.15f;     // metres from the car's centre to its nose
    float stopBefore = 1.5f;       // metres between the nose and the crossing when stopped
    float comfortBrake = 3.0f;     // m/s², a driver's ordinary braking
    float maxBrake = 7.0f;         // m/s², the most the tyres give
    float accelerationRate = 2.0f; // m/s², moving off again
    float reactionTime = 0.6f;     // seconds from a person stepping up to the driver braking
    float followGap = 5.0f;        // metres kept to the back of the car ahead (same loop)

    void Fields(platform::FieldVisitor& v) override {
        v("route", route);
        v("speed", speed);
        v("startDistance", startDistance);
        v("steerLookAhead", steerLookAhead);
        v("ragdollPrefab", ragdollPrefab);
        v("locator", locator);
        v("crossing", crossing);
        v("frontLength", frontLength);
        v("stopBefore", stopBefore);
        v("comfortBrake", comfortBrake);
        v("maxBrake", maxBrake);
        v("accelerationRate", accelerationRate);
        v("reactionTime", reactionTime);
        v("followGap", followGap);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& other) override;

    float loopLength() const { return length_; }
    float distance() const { return distance_; }
    // The place on the loop `s` metres from its first corner (wrapped).
    platform::Vec3 PointAt(float s) const;
    // Where the car is headed (unit, horizontal) and how fast it goes now.
    platform::Vec3 velocity() const { return heading_ * currentSpeed(); }
    float currentSpeed() const { return current_ < 0 ? speed : current_; }
    // Metres from the nose to the near edge of the crossing ahead along the heading;
    // negative when there is none ahead (or the nose is already on it or past it).
    float GapToCrossing() const;
    // Moving on towards the crossing (or over it) too close and too fast to stop before
    // it: what a person at the kerb who looks lets pass.
    bool CannotStopBefore() const;
    // True while the car brakes or waits for the crossing.
    bool givingWay() const { return givingWay_; }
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
    float current_ = -1;   // m/s now (negative until the first frame: the authored speed)
    float seenFor_ = 0;    // seconds the crossing has been occupied
    bool givingWay_ = false;
};
