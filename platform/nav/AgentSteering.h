#pragma once
// What the navigation keeps of one agent's walk between frames: its place in the
// crowd, the destination asked for, how far along it is, and where it last put the
// character. The agent's own calls (SetDestination, Warp, ResetPath) write the
// request; the steering (NavigationWorldSteering.cpp) does the rest.

#include "platform/core/Transform.h"
#include "platform/nav/NavMesh.h"

namespace platform {

class NavigationWorld;

struct AgentSteering {
    NavigationWorld* world = nullptr;
    int crowdIndex = -1;
    Vec3 destination{0};
    bool hasDestination = false;
    bool destinationDirty = false;  // asked for and not yet given to the crowd
    bool arrived = false;
    bool finalApproach = false;  // the last stretch, walked straight
    bool warnedOffMesh = false;
    // Where the steering last put the character: a move by code since is a warp.
    Vec3 lastWritten{0};
    bool hasWritten = false;
    Vec3 meshPos{0};  // where the crowd keeps it on the mesh
    Vec3 velocity{0};
    NavMeshPathStatus pathStatus = NavMeshPathStatus::PathInvalid;
    float remaining = 0;
};

}  // namespace platform
