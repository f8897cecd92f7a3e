/*
 * Draws ints and floats from a seeded generator; the static Random calls forward to the current
 * engine's source, so they share one sequence.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace platform {

int RandomSource::Range(int a, int b) {
    // The distribution needs its low bound to be at most b - 1. Range(0, 3) draws 0, 1 or 2.
    if (b <= a) return a;
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(gen_);
}

float RandomSource::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    // Inclusive of both ends, like the engines game code is written for.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    // A float holds each integer up to 2^24 exactly, so t reaches both 0 and 1.
    float t = float(d(gen_)) / float(1u << 24);
    return a + (b - a) * t;
}

int Random::Range(int a, int b) { return Engine::Current().random().Range(a, b); }
float Random::Range(float a, float b) { return Engine::Current().random().Range(a, b); }
float Random::value() { return Engine::Current().random().Value(); }
void Random::InitState(uint32_t seed) { Engine::Current().random().Seed(seed); }

}  // namespace platform
