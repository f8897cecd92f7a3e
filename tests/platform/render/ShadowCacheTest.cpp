// How much of the shadow maps a frame draws again, without a GPU: a store floor with crates
// and a wall under a sun nearly overhead, an eye 1.7 m up looking along +Z, and the frames of
// a crate picked up, carried and set down, a wall moved, a crate taken away, the camera
// walking and the sun turning.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShadowCache.h"
#include "platform/render/Visibility.h"

using namespace platform;

namespace {
// Points the way the light travels. For each metre of height a shadow slides 0.1 m along +X and
// 0.1 m along +Z, so shadows stay close to their casters.
const glm::vec3 kSun = glm::normalize(glm::vec3(0.1f, -1, 0.1f));

// Renderers hold pointers to the two meshes, so a Store must stay where it is and outlive any use
// of its casters.
struct Store {
    MeshData crateMesh = shapes::Box(glm::vec3(0.5f));
    MeshData wallMesh = shapes::Box(glm::vec3(4, 3, 0.2f));
    std::vector<std::unique_ptr<MeshRenderer>> renderers;
    // What the cache is told about. Dropping an entry takes a caster out of the scene, while
    // `renderers` keeps the object itself alive.
    std::vector<MeshRenderer*> live;

    MeshRenderer* Add(const MeshData& mesh, glm::vec3 at) {
        renderers.push_back(std::make_unique<MeshRenderer>());
        MeshRenderer* r = renderers.back().get();
        // Must come before Place, which reads the mesh's bounds.
        r->renderCache.mesh = &mesh;
        // Moved last at frame 0, so the tests, whose frames start at 100, see it as long at rest.
        Place(r, at, 0);
        live.push_back(r);
        return r;
    }
    // Stands at `at` since `frame` (as Visibility::Refresh notes it).
    static void Place(MeshRenderer* r, glm::vec3 at, uint64_t frame) {
        MeshRenderer::RenderCache& rc = r->renderCache;
        rc.model = glm::translate(glm::mat4(1), at);
        // Adding `at` is enough because the model matrix only translates; a turned or scaled
        // caster would need its box worked out anew.
        rc.boundsMin = at + rc.mesh->boundsMin, rc.boundsMax = at + rc.mesh->boundsMax;
        rc.movedFrame = frame;
    }
};
}  // namespace

// Runs all rows through one cache in order: each starts from the casters, eye, sun and cached map
// the rows before it left, so moving a row changes what later ones expect.
TEST(ShadowCacheTest, TheStillMapIsDrawnAgainOnlyWhereAndWhenItChanged) {
    Store s;
    MeshRenderer* crate = s.Add(s.crateMesh, {0, 0.25f, 6});
    MeshRenderer* wall = s.Add(s.wallMesh, {-3, 1.5f, 8});
    // They stand at x = -4, -2.5, -1, 0.5, 2 and 3.5. The last one is at the end of `live`, where
    // the final row's pop_back finds it.
    for (int i = 0; i < 6; ++i) s.Add(s.crateMesh, {1.5f * float(i) - 4, 0.25f, 12});
    ShadowCache cache(2048, 1024);
    glm::vec3 eye(0, 1.7f, 0), sun = kSun;
    enum Drawn { kNothing, kPatches, kWhole };
    struct Frame {
        const char* what;
        std::function<void(uint64_t)> change;
        Drawn drawn;
        size_t moving;
    };
    // Both sun rows start from kSun, so their turns don't add up: 0.001 is about 0.06 degrees,
    // 0.02 a little over one. The eye's steps do add up, to z = 9.
    const Frame frames[] = {
        {"the store just loaded", [](uint64_t) {}, kWhole, 0},
        {"nothing changed", [](uint64_t) {}, kNothing, 0},
        {"a crate lifted: where it stood",
         [&](uint64_t f) {
             Store::Place(crate, {0, 1.2f, 5}, f);
         },
         kPatches, 1},
        {"the crate carried: the moving map has it",
         [&](uint64_t f) {
             // The lift already took the crate out of the still map, so moving it further changes
             // nothing there.
             Store::Place(crate, {0, 1.2f, 4}, f);
         },
         kNothing, 1},
        {"the crate set down, not yet at rest",
         [&](uint64_t f) {
             // Back on the floor, but moved in this very frame, so it still counts as moving. Only
             // the next row dates the move kStillFrames back, and the still map then takes it in.
             Store::Place(crate, {1, 0.25f, 4}, f);
         },
         kNothing, 1},
        {"the crate at rest: where it stands now",
         [&](uint64_t f) { crate->renderCache.movedFrame = f - Visibility::kStillFrames; }, kPatches, 0},
        {"the camera took a step", [&](uint64_t) { eye.z += 1; }, kNothing, 0},
        {"the sun crept on a little", [&](uint64_t) { sun = glm::normalize(kSun + glm::vec3(0.001f, 0, 0)); },
         kNothing, 0},
        {"the camera walked far: fitted again", [&](uint64_t) { eye.z += 8; }, kWhole, 0},
        {"the sun turned a degree", [&](uint64_t) { sun = glm::normalize(kSun + glm::vec3(0.02f, 0, 0)); },
         kWhole, 0},
        {"a wall moved: what it hid from the sun is found again",
         [&](uint64_t f) {
             Store::Place(wall, {-3, 1.5f, 9}, f);
         },
         kWhole, 1},
        {"the wall at rest",
         [&](uint64_t f) { wall->renderCache.movedFrame = f - Visibility::kStillFrames; }, kWhole, 0},
        {"a crate taken away", [&](uint64_t) { s.live.pop_back(); }, kWhole, 0},
    };
    // High enough that `f - kStillFrames` in the rows doesn't wrap below zero.
    uint64_t frame = 100;
    for (const Frame& f : frames) {
        ++frame;
        f.change(frame);
        bool redrawAll = false;
        std::vector<glm::ivec4> patches;
        cache.PlanStill(s.live, frame, eye, 30, sun, redrawAll, patches);
        const Drawn drawn = redrawAll ? kWhole : patches.empty() ? kNothing : kPatches;
        EXPECT_EQ(drawn, f.drawn) << f.what;
        EXPECT_EQ(cache.movingCasters().size(), f.moving) << f.what;
        // The two lists together account for the whole scene, whatever is drawn.
        EXPECT_EQ(cache.stillCasters().size() + f.moving, s.live.size()) << f.what;
        // Only a whole redraw is reported back to the cache; patches are not.
        if (redrawAll) cache.StillRedrawn();
        // A patch lies within the map and covers what changed, not the map.
        for (const glm::ivec4& p : patches) {
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.z <= 2048 && p.w <= 2048 && p.x < p.z && p.y < p.w)
                << f.what;
            // Under a hundredth of the map, 41943 texels: a square patch may be 204 on a side, not
            // 205.
            EXPECT_LT(int64_t(p.z - p.x) * (p.w - p.y), 2048 * 2048 / 100) << f.what;
        }
    }
}

TEST(ShadowCacheTest, MovingShadowsAreDrawnAndSampledOnlyWhereTheyCanFall) {
    Store s;
    MeshRenderer* walker = s.Add(s.crateMesh, {0, 1, 6});
    MeshRenderer* behind = s.Add(s.crateMesh, {0, 1, -8});
    ShadowCache cache(2048, 1024);
    const glm::vec3 eye(0, 1.7f, 0);
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                               glm::lookAt(eye, eye + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    bool redrawAll = false;
    std::vector<glm::ivec4> patches;
    // A first plan with both crates at rest, so that the next one sees them start to move.
    cache.PlanStill(s.live, 100, eye, 30, kSun, redrawAll, patches);
    cache.StillRedrawn();
    Store::Place(walker, {0, 1, 6.5f}, 101);
    Store::Place(behind, {0, 1, -8.5f}, 101);
    cache.PlanStill(s.live, 101, eye, 30, kSun, redrawAll, patches);
    // PlanStill sorts by movement alone, so the crate behind the eye is listed too; PlanMoving
    // then narrows this same list to what can matter in view.
    ASSERT_EQ(cache.movingCasters().size(), 2u);
    ASSERT_TRUE(cache.PlanMoving(viewProj, eye, 0));
    EXPECT_EQ(cache.movingCasters(),
              std::vector<MeshRenderer*>{walker});  // the other's shadow falls behind the eye
    cache.MovingDrawn(1);
    EXPECT_TRUE(cache.movingShadows());
    struct Case {
        const char* what;
        glm::vec3 mn, mx;
        bool reach;
    };
    // The walker's box ends at x = 0.25 and its top is 1.25 m up, so its shadow reaches x = 0.375
    // on the floor. That touches the shelf, which begins at 0.3, but not the floor from x = 2.
    const Case cases[] = {
        {"the floor under the walker", {-1, -0.1f, 5}, {1, 0, 8}, true},
        {"the floor two metres aside", {2, -0.1f, 5}, {3, 0, 8}, false},
        {"a shelf the walker brushes past", {0.3f, 0, 6}, {1, 2, 7}, true},
        {"the floor behind the eye", {-1, -0.1f, -9}, {1, 0, -7}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cache.MovingReach(c.mn, c.mx), c.reach) << c.what;
    // Once nothing moves, there is no moving map to sample.
    Store::Place(walker, {0, 1, 6.5f}, 101 - Visibility::kStillFrames);
    Store::Place(behind, {0, 1, -8.5f}, 101 - Visibility::kStillFrames);
    cache.PlanStill(s.live, 102, eye, 30, kSun, redrawAll, patches);
    EXPECT_FALSE(cache.PlanMoving(viewProj, eye, 0));
    EXPECT_FALSE(cache.movingShadows());
    // The same box as the first case above, which was reached while the walker moved.
    EXPECT_FALSE(cache.MovingReach({-1, -0.1f, 5}, {1, 0, 8}));
}

TEST(ShadowCacheTest, OverlappingPatchesAreJoinedUntilNoneOverlap) {
    using Rects = std::vector<glm::ivec4>;
    struct Case {
        const char* what;
        Rects in, out;
    };
    // In the last case the first and third join to {0, 0, 20, 10}, which only now overlaps the
    // fourth. That gives {0, 0, 32, 12}, which takes in the second: one pass over the original
    // pairs would not be enough.
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"edge to edge (ends excluded)",
         {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"a join that then overlaps a third",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {8, 0, 20, 4}, {15, 8, 32, 12}},
         {{0, 0, 40, 12}}},
    };
    for (const Case& c : cases) {
        Rects r = c.in;
        ShadowCache::MergeRects(r);
        // Compares order as well: rectangles left apart must keep their places.
        EXPECT_EQ(r, c.out) << c.what;
    }
}
