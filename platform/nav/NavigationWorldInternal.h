#pragma once
// What NavigationWorld's module (NavigationWorld.cpp) and its agents' steering
// (NavigationWorldSteering.cpp) share. Only those two include it.

#include "platform/core/Transform.h"

namespace platform::nav {

// The crowd's size: agents and obstacles together.
constexpr int kMaxAgents = 256;
// How far off the mesh an end point may lie and still count as on it.
inline constexpr float kEndExtents[3] = {1.0f, 2.0f, 1.0f};

}  // namespace platform::nav
