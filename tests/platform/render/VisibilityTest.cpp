// What a camera draws, without a GPU: its layers, view distances and frustum, and the
// occlusion buffer of the walls in view with the answers it keeps while nothing changes. An
// eye at the origin looking down +Z, a 4 x 4 m wall 10 m ahead and crates about it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Visibility.h"

using namespace platform;

namespace {
const glm::mat4 kViewProj = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) *
                            glm::lookAt(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));

DrawItem MovedTo(DrawItem it, glm::vec3 at);

// Renderers standing in a scene of their own: a mesh, a placement and the bounds there.
struct Things {
    MeshData wallMesh = shapes::Box(glm::vec3(4, 4, 0.2f));
    MeshData crateMesh = shapes::Box(glm::vec3(0.5f));  // too small to hide anything
    std::vector<std::unique_ptr<MeshRenderer>> renderers;

    DrawItem Add(const MeshData& mesh, glm::vec3 at) {
        renderers.push_back(std::make_unique<MeshRenderer>());
        MeshRenderer& r = *renderers.back();
        r.renderCache.mesh = &mesh;
        return MovedTo(DrawItem{&r, nullptr, 0, glm::mat4(1)}, at);
    }
};

// The same renderer placed at `at`.
DrawItem MovedTo(DrawItem it, glm::vec3 at) {
    const MeshData& mesh = *it.renderer->renderCache.mesh;
    it.model = glm::translate(glm::mat4(1), at);
    it.boundsMin = at + mesh.boundsMin, it.boundsMax = at + mesh.boundsMax;
    return it;
}

std::vector<MeshRenderer*> Drawn(const std::vector<DrawItem>& items) {
    std::vector<MeshRenderer*> out;
    for (const DrawItem& it : items) out.push_back(it.renderer);
    return out;
}
}  // namespace

TEST(VisibilityTest, ACameraSeesItsLayersWithinTheirViewDistancesInItsFrustum) {
    Camera cam;
    cam.farClipPlane = 80;
    cam.cullingMask = ~(1 << 3);
    cam.layerCullDistances[5] = 10;
    const Visibility::CameraCull cull(cam, kViewProj, glm::vec3(0));
    struct Case {
        const char* what;
        int layer;
        glm::vec3 centre;
        bool seen;
    };
    const Case cases[] = {
        {"a crate ahead", 0, {0, 0, 20}, true},
        {"a crate behind the eye", 0, {0, 0, -20}, false},
        {"a crate far to the side", 0, {40, 0, 10}, false},
        {"a crate past the far plane", 0, {0, 0, 95}, false},
        {"a crate on a layer the camera leaves out", 3, {0, 0, 20}, false},
        {"a crate within its layer's view distance", 5, {0, 0, 9}, true},
        {"a crate past its layer's view distance", 5, {0, 0, 20}, false},
        {"a layer below the first", -1, {0, 0, 20}, false},
        {"a layer past the last", 32, {0, 0, 20}, false},
    };
    for (const Case& c : cases) {
        const bool seen = cull.DrawsLayer(c.layer) && cull.Sees(c.layer, c.centre - 0.5f, c.centre + 0.5f);
        EXPECT_EQ(seen, c.seen) << c.what;
    }
}

TEST(VisibilityTest, OnlyWhatTheWallsHideIsLeftOutAndTheAnswersHoldUntilSomethingMoves) {
    Things t;
    const DrawItem wall = t.Add(t.wallMesh, {0, 0, 10});
    const DrawItem behind = t.Add(t.crateMesh, {0, 0, 14});
    const DrawItem before = t.Add(t.crateMesh, {0, 0, 6});
    const DrawItem aside = t.Add(t.crateMesh, {3.5f, 0, 14});
    const std::vector<DrawItem> scene = {wall, behind, before, aside};
    Visibility vis;
    auto cull = [&](std::vector<DrawItem> items) {
        const int dropped = vis.CullOccluded(kViewProj, glm::vec3(0), 640, 640, items, true);
        EXPECT_EQ(dropped, int(scene.size() - items.size()));
        return Drawn(items);
    };
    const std::vector<MeshRenderer*> seen = {wall.renderer, before.renderer, aside.renderer};

    EXPECT_EQ(cull(scene), seen);
    EXPECT_FALSE(vis.kept());
    EXPECT_TRUE(vis.Hidden(behind.boundsMin, behind.boundsMax));
    // Nothing moved: the buffer is kept, and with it the same answers, noted and then reused.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(cull(scene), seen);
        EXPECT_TRUE(vis.kept());
    }
    // A crate that came out from behind the wall is tested again, not answered from its note.
    std::vector<DrawItem> moved = scene;
    moved[1] = MovedTo(behind, {0, 3.5f, 14});
    EXPECT_EQ(cull(moved),
              (std::vector<MeshRenderer*>{wall.renderer, behind.renderer, before.renderer, aside.renderer}));
    EXPECT_TRUE(vis.kept());
    // The wall moved away: the buffer is drawn again and hides nothing now.
    moved = scene;
    moved[0] = MovedTo(wall, {30, 0, 10});
    EXPECT_EQ(cull(moved), Drawn(scene));
    EXPECT_FALSE(vis.kept());
    // Off, nothing is left out and nothing counts as hidden.
    std::vector<DrawItem> items = scene;
    EXPECT_EQ(vis.CullOccluded(kViewProj, glm::vec3(0), 640, 640, items, false), 0);
    EXPECT_EQ(items.size(), scene.size());
    EXPECT_FALSE(vis.Hidden(behind.boundsMin, behind.boundsMax));
}
