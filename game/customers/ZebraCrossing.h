#pragma once
// The zebra crossing: a rectangle on the road (its object's position is the centre,
// `size` its extents along the world's x and z). The street's cars give way to whoever
// is on it or about to step onto it; the customers, most of them, look before they
// step out and wait at the kerb while a car comes on that could no longer stop.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

class TrafficVehicle;

class ZebraCrossing : public platform::Behaviour<ZebraCrossing> {
public:
    platform::Vec3 size{3, 0, 8};
    // How far onto the pavements someone walking towards the road counts as about to cross.
    float approachMargin = 1.2f;
    // The chance that a customer looks before stepping out (drawn once per approach).
    float lookChance = 0.85f;
    // Who else the cars give way to (the player).
    platform::Ref<platform::Transform> player;

    void Fields(platform::FieldVisitor& v) override {
        v("size", size);
        v("approachMargin", approachMargin);
        v("lookChance", lookChance);
        v("player", player);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // On the rectangle, or within the margin of it and walking towards it.
    bool OnOrApproaching(const platform::Vec3& p, const platform::Vec3& velocity) const;
    bool Inside(const platform::Vec3& p) const;
    // Someone the cars must give way to.
    bool Occupied() const;
    // Customers waiting at the kerb this frame.
    int waiting() const { return int(held_.size()); }

    static const std::vector<TrafficVehicle*>& cars();
    static void AddCar(TrafficVehicle* car);
    static void RemoveCar(TrafficVehicle* car);

private:
    struct Approach {
        platform::Ref<platform::SceneObject> who;
        bool looks = true;
    };
    std::vector<Approach> approaching_;
    std::vector<platform::Ref<platform::SceneObject>> held_;
    platform::Vec3 lastPlayer_{0}, playerVelocity_{0};
    bool hasLastPlayer_ = false;
    // Its own draws, seeded from the run's seed, so who looks never shifts what the
    // game's random source gives the customers.
    platform::RandomSource random_{0};
    bool seeded_ = false;
};
