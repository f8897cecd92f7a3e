// The CPU depth buffer that leaves out what walls hide from the camera, and what roofs hide
// from the sun (casters of the shadow maps): a 4 x 4 m wall 10 m in front of an eye looking
// down -Z, and a wall wider than the view 50 m away.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/OcclusionBuffer.h"

using namespace platform;

TEST(OcclusionBufferTest, OnlyBoxesWhollyBehindTheWallsAreHidden) {
    OcclusionBuffer buffer;
    glm::mat4 proj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    buffer.Begin(proj, 128, 128);
    MeshData wall = shapes::Box(glm::vec3(4, 4, 0.2f));
    buffer.AddOccluder(wall, glm::translate(glm::mat4(1), glm::vec3(0, 0, -10)));
    buffer.AddOccluder(
        wall, glm::scale(glm::translate(glm::mat4(1), glm::vec3(0, 0, -50)), glm::vec3(100, 100, 1)));
    buffer.Finish();

    struct Case {
        const char* what;
        glm::vec3 centre, half;
        bool visible;
    };
    const Case cases[] = {
        {"a crate behind the wall", {0, 0, -14}, {0.5f, 0.5f, 0.5f}, false},
        {"a crate in front of it", {0, 0, -6}, {0.5f, 0.5f, 0.5f}, true},
        {"a crate peeking out at the wall's side", {2.2f, 0, -14}, {0.5f, 0.5f, 0.5f}, true},
        {"a crate half in and half behind the wall", {0, 0, -10}, {0.5f, 0.5f, 0.5f}, true},
        {"a beam behind the far wall, reaching out of view", {0, 0, -60}, {200, 0.2f, 0.2f}, false},
        {"a crate in front of the far wall", {12, 8, -45}, {0.5f, 0.5f, 0.5f}, true},
        {"a crate behind the eye", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffer.Visible(c.centre - c.half, c.centre + c.half), c.visible) << c.what;
}
