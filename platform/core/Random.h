#pragma once
// Seedable random numbers with the ranges game code expects.

#include <cstdint>
#include <random>

namespace platform {

class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 1) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    // Integer in [a, b); an empty range (b <= a) gives a.
    int Range(int a, int b);
    // Float in [a, b] (either order).
    float Range(float a, float b);
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937 gen_;
};

// The current engine's random source.
class Random {
public:
    static int Range(int a, int b);
    static float Range(float a, float b);
    static float value();
    static void InitState(uint32_t seed);
};

}  // namespace platform
