#pragma once
// Built walkable meshes kept on disk: building one is most of a cold start (the store's
// takes a tenth of a second), and the same geometry always builds the same mesh.

#include <memory>
#include <string>

#include "platform/nav/NavMeshBuild.h"

namespace platform {

// The mesh for `geometry`: read from `folder` when it was built before with the same
// geometry and settings, otherwise built and written there for the next start. An
// unreadable or damaged file is built again. An empty folder only builds. `baked` (made
// when the game was built, so a first start builds nothing) is read first, never written.
std::unique_ptr<NavMeshBuild> BuildNavMeshCached(const NavGeometry& geometry, const NavBuildSettings& settings,
                                                 const std::string& folder, const std::string& baked = {});

}  // namespace platform
