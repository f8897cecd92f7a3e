#pragma once
// Seedable random numbers with the ranges game code expects. The generator and the mapping
// onto ranges are our own, not <random>'s distributions, whose results differ from one
// standard library to the next: a seed replays the same run wherever the game is built.

#include <cstdint>

namespace platform {

// PCG32 (XSH RR): 64 bits of state, 32 bits a draw.
class Pcg32 {
public:
    explicit Pcg32(uint64_t seed = 1, uint64_t stream = kStream) { Seed(seed, stream); }
    void Seed(uint64_t seed, uint64_t stream = kStream);
    uint32_t Next();

    static constexpr uint64_t kStream = 54;

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

// Uniform in [0, span), span > 0, from any source of 32 random bits (`uint32_t Next()`).
// Multiply-shift with rejection of the few draws that would favour low values.
template <class Bits>
uint32_t UniformBelow(Bits& bits, uint32_t span) {
    uint64_t m = uint64_t(bits.Next()) * span;
    if (uint32_t(m) < span) {
        const uint32_t threshold = uint32_t(-span) % span;  // 2^32 mod span
        while (uint32_t(m) < threshold) m = uint64_t(bits.Next()) * span;
    }
    return uint32_t(m >> 32);
}

// Integer in [a, b); an empty range (b <= a) gives a and draws nothing.
template <class Bits>
int UniformInt(Bits& bits, int a, int b) {
    if (b <= a) return a;
    const uint32_t span = uint32_t(int64_t(b) - int64_t(a));
    return int(int64_t(a) + int64_t(UniformBelow(bits, span)));
}

// Float in [a, b] (either order), both ends included: one of 2^24 + 1 evenly spaced steps.
template <class Bits>
float UniformFloat(Bits& bits, float a, float b) {
    if (b < a) {
        const float s = a;
        a = b;
        b = s;
    }
    if (a == b) return a;
    constexpr uint32_t kSteps = 1u << 24;
    const double t = double(UniformBelow(bits, kSteps + 1)) / double(kSteps);
    // In double, so that a range as wide as the floats themselves does not overflow.
    const float v = float(double(a) + (double(b) - double(a)) * t);
    return v < a ? a : (v > b ? b : v);
}

class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 1) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.Seed(seed); }
    // Integer in [a, b); an empty range (b <= a) gives a.
    int Range(int a, int b) { return UniformInt(gen_, a, b); }
    // Float in [a, b] (either order).
    float Range(float a, float b) { return UniformFloat(gen_, a, b); }
    float Value() { return Range(0.0f, 1.0f); }
    // The next 32 raw bits.
    uint32_t Next() { return gen_.Next(); }

private:
    Pcg32 gen_;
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
