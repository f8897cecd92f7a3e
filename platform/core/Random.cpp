/*
 * Implements the generator's seeding and step, and forwards the static calls to the current
 * engine's source.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace platform {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
}

void Pcg32::Seed(uint64_t seed, uint64_t stream) {
    state_ = 0;
    // Must be odd for the state to visit all 2^64 values; stream 54 gives 109.
    inc_ = (stream << 1) | 1u;
    Next();
    state_ += seed;
    Next();
}

uint32_t Pcg32::Next() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + inc_;
    const uint32_t xorshifted = uint32_t(((old >> 18) ^ old) >> 27);
    const uint32_t rot = uint32_t(old >> 59);
    // Rotates right by rot. The mask makes rot 0 shift left by 0, not an undefined 32.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Random::Range(int a, int b) {
    return Engine::Current().random().Range(a, b);
}
float Random::Range(float a, float b) {
    return Engine::Current().random().Range(a, b);
}
float Random::value() {
    return Engine::Current().random().Value();
}
void Random::InitState(uint32_t seed) {
    Engine::Current().random().Seed(seed);
}

}  // namespace platform
