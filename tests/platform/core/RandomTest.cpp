// The random source is ours from the generator to the ranges, so a seed replays the same run
// with any standard library; these pin it, so a change of generator or mapping is noticed.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/core/Random.h"

using namespace platform;

namespace {

// Hands out the draws a case names, and counts them.
struct FixedBits {
    std::vector<uint32_t> draws;
    size_t used = 0;
    uint32_t Next() { return draws.at(used++); }
};

}  // namespace

TEST(RandomTest, TheGeneratorIsPcg32AndASeedGivesTheSameFirstNumbersEverywhere) {
    // PCG32's published reference stream: seed 42, stream 54.
    Pcg32 reference(42, 54);
    for (uint32_t want : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(reference.Next(), want);
    // The engine's default seed, through the ranges the game draws from.
    RandomSource r(1);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 1000));
    EXPECT_EQ(ints, (std::vector<int>{607, 47, 807, 508, 579, 107}));
    std::vector<float> floats;
    for (int i = 0; i < 3; ++i) floats.push_back(r.Range(0.0f, 0.9f));
    EXPECT_EQ(floats, (std::vector<float>{0.618288994f, 0.708241105f, 0.125376686f}));
    RandomSource again(1);
    EXPECT_EQ(again.Range(0, 1000), 607);
    again.Seed(1);
    EXPECT_EQ(again.Range(0, 1000), 607);
}

TEST(RandomTest, IntegerRangesAtTheirEdges) {
    struct Case {
        int a, b;
        std::vector<uint32_t> draws;
        int want;
        size_t used;
    };
    const Case cases[] = {
        {5, 5, {}, 5, 0},                 // min == max: the bound, nothing drawn
        {5, 2, {}, 5, 0},                 // an empty range gives its lower bound
        {0, 1, {0xffffffffu}, 0, 1},      // one value
        {0, 10, {0xffffffffu}, 9, 1},     // the top draw gives the last value, never b
        {0, 10, {0, 0xffffffffu}, 9, 2},  // a draw that would favour low values is drawn again
        {-3, 3, {0x80000001u}, 0, 1},     // the middle of a range across zero
        {INT_MIN, INT_MAX, {0xffffffffu}, INT_MAX - 1, 1},  // the full range, top
        {INT_MIN, INT_MAX, {0, 1}, INT_MIN, 2},             // the full range, bottom
    };
    for (const Case& c : cases) {
        FixedBits bits{c.draws};
        EXPECT_EQ(UniformInt(bits, c.a, c.b), c.want) << "[" << c.a << ", " << c.b << ")";
        EXPECT_EQ(bits.used, c.used) << "[" << c.a << ", " << c.b << ")";
    }
}

TEST(RandomTest, FloatRangesIncludeBothEndsAndNeverLeaveThem) {
    struct Case {
        float a, b;
        std::vector<uint32_t> draws;
        float want;
    };
    const Case cases[] = {
        {0.0f, 1.0f, {1}, 0.0f},            // the lowest step is a itself
        {0.0f, 1.0f, {0xffffffffu}, 1.0f},  // and the highest b itself
        {0.0f, 1.0f, {0x80000000u}, 0.5f},
        {2.0f, -2.0f, {0xffffffffu}, 2.0f},           // either order
        {1.5f, 1.5f, {}, 1.5f},                       // min == max, nothing drawn
        {1.0f, 1.9f, {0xffffffffu}, 1.9f},            // no rounding past b
        {-FLT_MAX, FLT_MAX, {0xffffffffu}, FLT_MAX},  // as wide as the floats: no overflow
        {-FLT_MAX, FLT_MAX, {0x80000000u}, 0.0f},
    };
    for (const Case& c : cases) {
        FixedBits bits{c.draws};
        EXPECT_EQ(UniformFloat(bits, c.a, c.b), c.want) << "[" << c.a << ", " << c.b << "]";
    }
    // Every draw of a seeded source stays inside, ends included.
    RandomSource r(9);
    for (int i = 0; i < 10000; ++i) {
        float f = r.Range(1.0f, 1.9f);
        ASSERT_TRUE(f >= 1.0f && f <= 1.9f) << f;
    }
}

TEST(RandomTest, SmallRangesComeOutEvenly) {
    RandomSource r(1);
    int counts[3] = {0, 0, 0};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[r.Range(0, 3)];
    for (int c : counts) EXPECT_NEAR(c, n / 3, n / 100) << "of " << n;
}
