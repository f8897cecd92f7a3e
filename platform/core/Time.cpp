/*
 * Forwards static clock reads to the TimeState of whichever engine is current at the call, so
 * nothing is cached here.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace platform {

float Time::deltaTime() { return Engine::Current().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float Time::timeScale() { return Engine::Current().time().timeScale; }
// Negative scales become 0: -1 stops scaled time, never reverses it.
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = scale < 0 ? 0 : scale; }
// Narrowing to float coarsens long times; timeAsDouble keeps full precision.
float Time::time() { return float(Engine::Current().time().time); }
double Time::timeAsDouble() { return Engine::Current().time().time; }
float Time::unscaledTime() { return float(Engine::Current().time().unscaledTime); }
float Time::fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
uint64_t Time::frameCount() { return Engine::Current().time().frameCount; }

}  // namespace platform
