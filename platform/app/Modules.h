#pragma once
// The engine's services, installed in one place, at the top of the platform layer so
// that the core knows none of them.

#include "platform/core/Engine.h"

namespace platform {

// Adds every service to a new engine, in frame order (see Modules.cpp). Each hook the
// frame loop calls (Engine.h) runs the services in this order.
void InstallModules(Engine& engine);

// An engine with every service installed: what the game, its tools, the tests and the
// benchmarks run. A bare Engine has none (the core's own tests of the frame loop).
class StandardEngine : public Engine {
public:
    explicit StandardEngine(EngineConfig config = {}) : Engine(std::move(config)) { InstallModules(*this); }
};

}  // namespace platform
