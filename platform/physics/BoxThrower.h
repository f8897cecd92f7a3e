#pragma once
// Picks boxes up onto a hold point and throws them, the way the player does:
// the box becomes a kinematic child of the hold point, jumps into place, opens
// its lid; later it is let go as a dynamic body with a push along its forward
// axis and closes its lid. Drives the demo yard.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class Rigidbody;

class BoxThrower final : public Behaviour<BoxThrower> {
public:
    std::vector<Ref<Rigidbody>> boxes;
    Ref<Transform> holdPoint;
    float throwForce = 400.0f;  // newtons for one physics step
    float interval = 3.0f;      // seconds between throws
    float holdSeconds = 1.0f;   // time in the hands before the throw
    float turnSpeed = 40.0f;    // degrees per second the thrower turns, so throws fan out

    int throws = 0;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    Routine Loop();
};

}  // namespace platform
