/*
 * Checks the box, sphere and capsule ray functions directly, with no engine or physics world. Each
 * table row goes through Cast, which picks the function and supplies the fixed shape, and the hit
 * flag, distance and normal are compared with the row. A separate test compares a capsule's cap
 * with a plain sphere on a slanted ray.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/RayShapes.h"

using namespace platform;

namespace {

enum class Shape { Box, Sphere, Capsule };

// Rows that expect a miss leave out t and normal, which are then not compared.
struct RayCase {
    std::string name;
    Shape shape;
    Vec3 origin, direction;  // direction of unit length
    float maxT;
    bool hit;
    float t = 0;
    Vec3 normal{0};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RayCase.
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

// A unit box (half extents 1, 0.5, 2), a sphere of radius 1 about (0, 2, 0), and a
// capsule of radius 0.5 along y with its sphere centres 1 either side of the origin.
bool Cast(const RayCase& c, float& t, Vec3& n) {
    switch (c.shape) {
        case Shape::Box:
            return RayBox(c.origin, c.direction, Vec3(1, 0.5f, 2), c.maxT, t, n);
        case Shape::Sphere:
            return RaySphere(c.origin, c.direction, Vec3(0, 2, 0), 1.0f, c.maxT, t, n);
        case Shape::Capsule:
            return RayCapsule(c.origin, c.direction, 1, 1.0f, 0.5f, c.maxT, t, n);
    }
    return false;
}

// A ray that starts inside a shape counts as a miss, and so does an entry beyond maxT. From z = -5
// the box's front face at z = -2 is 3 away, so maxT 10 hits and 2.9 does not.
const std::vector<RayCase> kCases = {
    {"box from the front", Shape::Box, {0, 0, -5}, {0, 0, 1}, 10, true, 3, {0, 0, -1}},
    {"box from above", Shape::Box, {0.5f, 3, 0}, {0, -1, 0}, 10, true, 2.5f, {0, 1, 0}},
    {"box from the right", Shape::Box, {4, 0, 1}, {-1, 0, 0}, 10, true, 3, {1, 0, 0}},
    {"box too far for the ray", Shape::Box, {0, 0, -5}, {0, 0, 1}, 2.9f, false},
    {"box passed beside", Shape::Box, {1.5f, 0, -5}, {0, 0, 1}, 10, false},
    {"box behind the ray", Shape::Box, {0, 0, 5}, {0, 0, 1}, 10, false},
    {"box from inside", Shape::Box, {0, 0, 0}, {0, 0, 1}, 10, false},
    {"box along its face's plane, outside", Shape::Box, {0, 0.6f, -5}, {0, 0, 1}, 10, false},
    {"sphere head on", Shape::Sphere, {0, 2, -4}, {0, 0, 1}, 10, true, 3, {0, 0, -1}},
    {"sphere from below", Shape::Sphere, {0, -2, 0}, {0, 1, 0}, 10, true, 3, {0, -1, 0}},
    {"sphere missed", Shape::Sphere, {1.5f, 2, -4}, {0, 0, 1}, 10, false},
    {"sphere behind the ray", Shape::Sphere, {0, 2, 4}, {0, 0, 1}, 10, false},
    {"sphere too far for the ray", Shape::Sphere, {0, 2, -4}, {0, 0, 1}, 2.5f, false},
    {"sphere from inside", Shape::Sphere, {0, 2.5f, 0}, {0, 0, 1}, 10, false},
    {"capsule side", Shape::Capsule, {-3, 0.5f, 0}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
    {"capsule top cap", Shape::Capsule, {0, 4, 0}, {0, -1, 0}, 10, true, 2.5f, {0, 1, 0}},
    {"capsule bottom cap", Shape::Capsule, {0, -4, 0}, {0, 1, 0}, 10, true, 2.5f, {0, -1, 0}},
    {"capsule beside the side", Shape::Capsule, {-3, 0, 0.6f}, {1, 0, 0}, 10, false},
    {"capsule above the top", Shape::Capsule, {-3, 1.6f, 0}, {1, 0, 0}, 10, false},
    {"capsule too far for the ray", Shape::Capsule, {-3, 0, 0}, {1, 0, 0}, 2.4f, false},
    {"capsule from inside the side", Shape::Capsule, {0.2f, 0, 0}, {1, 0, 0}, 10, false},
    {"capsule from inside a cap", Shape::Capsule, {0, 1.3f, 0}, {0, 1, 0}, 10, false},
};

class RayShapesTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayShapesTest, FirstEntryAndOutwardNormal) {
    const RayCase& c = GetParam();
    // Starting values that no row expects, so a hit that leaves either output unwritten fails.
    float t = -1;
    Vec3 n(9);
    ASSERT_EQ(Cast(c, t, n), c.hit);
    if (!c.hit) return;
    EXPECT_NEAR(t, c.t, 1e-5f);
    EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
    EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
    EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RayShapesTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string s = info.param.name;
    // GoogleTest allows only letters, digits and underscores here and needs unique names, so two
    // rows must not differ in punctuation alone.
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

// A slanted ray meets the cap of a capsule where a sphere of its radius would.
TEST(RayShapes, SlantedRayOnACapMatchesTheSphere) {
    // In x and y the ray heads for the cap centre (0, 1), passing it 0.3 off in z. It enters at
    // about 2.83 - 0.4 = 2.43, at y = 1.28, above the centre and so on the cap.
    Vec3 o(2, 3, 0.3f);
    Vec3 d = glm::normalize(Vec3(-1, -1, 0));
    float tc = 0, ts = 0;
    Vec3 nc, ns;
    ASSERT_TRUE(RayCapsule(o, d, 1, 1.0f, 0.5f, 10, tc, nc));
    ASSERT_TRUE(RaySphere(o, d, Vec3(0, 1, 0), 0.5f, 10, ts, ns));
    EXPECT_FLOAT_EQ(tc, ts);
    EXPECT_NEAR(glm::length(nc - ns), 0, 1e-6f);
    EXPECT_NEAR(glm::length(nc), 1, 1e-5f);
}

}  // namespace
