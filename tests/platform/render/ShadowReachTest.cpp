// Which shadow casters can throw a shadow into the view: an eye 1.7 m up looking along +Z
// over a floor at height 0, crates about it, and suns from straight above, low in front,
// and at the horizon.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ShadowReach.h"

using namespace platform;

TEST(ShadowReachTest, OnlyCastersWhoseShadowCannotFallInViewAreLeftOut) {
    glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                         glm::lookAt(glm::vec3(0, 1.7f, 0), glm::vec3(0, 1.7f, 10), glm::vec3(0, 1, 0));
    const glm::vec3 overhead = glm::normalize(glm::vec3(0.1f, -1, 0.1f));
    const glm::vec3 lowInFront = glm::normalize(glm::vec3(0, -0.5f, 1));  // shadows run ahead of the eye
    const glm::vec3 horizon(1, 0, 0);
    struct Case {
        const char* what;
        glm::vec3 light, centre;
        bool reaches;
    };
    const Case cases[] = {
        {"a crate in view", overhead, {0, 0.5f, 6}, true},
        {"a crate behind the eye, sun overhead", overhead, {0, 0.5f, -6}, false},
        {"a crate far to the side, sun overhead", overhead, {40, 0.5f, 6}, false},
        {"a crate high above the view throws its shadow into it", overhead, {0, 30, 8}, true},
        {"a tall post behind the eye, its long shadow runs into view", lowInFront, {0, 3, -2}, true},
        {"a low crate far behind, its shadow ends before the view", lowInFront, {0, 0.3f, -12}, false},
        {"a crate beside the view, a level sun sweeps it across", horizon, {-30, 1, 8}, true},
        {"a crate behind the eye, a level sun does not bring it forward", horizon, {-30, 1, -8}, false},
    };
    for (const Case& c : cases) {
        ShadowReach reach(viewProj, c.light, 0.0f, 100.0f);
        glm::vec3 half(0.3f, c.centre.y > 2 && c.centre.y < 10 ? 3.0f : 0.3f, 0.3f);
        EXPECT_EQ(reach.Reaches(c.centre - half, c.centre + half), c.reaches) << c.what;
    }
}
