#pragma once
// Walks a character from point to point on the navigation mesh and plays a
// gesture (an animator state) at each stop. Drives the demo yard; also handy
// for background characters.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class NavMeshAgent;
class Animator;

class PatrolWalker final : public Behaviour<PatrolWalker> {
public:
    std::vector<Ref<Transform>> points;
    std::vector<std::string> gestures;  // state played at stop i (cycled); empty: none
    float waitSeconds = 2.0f;           // standing time at each stop
    float walkSpeedParameter = 4.0f;    // the animator's "Speed" while walking

    // What happened, for tools and tests.
    int arrivals = 0;
    int exactArrivals = 0;  // arrivals exactly on the point's x and z

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    NavMeshAgent* agent_ = nullptr;
    Animator* animator_ = nullptr;
    size_t next_ = 0;
    float waited_ = 0;
    bool standing_ = false;
};

}  // namespace platform
