// Reach and aim in the real store: everything answers wherever it shows, within the one
// reach the store authors; beyond it the crosshair says "too far"; and a held box leaves
// most of the view free.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "support/RealStoreTest.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

namespace {

class Reach : public testsupport::RealStoreTest {
protected:
    PlayerInteract* player = nullptr;

    void SetUp() override {
        ASSERT_TRUE(StartStore(3));
        engine->Step(0.02f);
        player = engine->activeScene().FindComponent<PlayerInteract>();
        ASSERT_NE(player, nullptr);
    }
    // Stands on the floor `away` metres (eye to point) from `aim`, on the side `from`
    // points to, and looks straight at it.
    void LookAt(Vec3 aim, Vec3 from, float away) {
        Vec3 eye = player->cam->transform().position();
        float height = eye.y - player->transform().position().y;
        float up = height - aim.y;
        float flat = std::sqrt(std::max(away * away - up * up, 0.01f));
        from.y = 0;
        from = glm::normalize(from);
        Vec3 feet = aim + from * flat;
        Do({{"goto", {feet.x, 0, feet.z}}});
        Vec3 d = aim - player->cam->transform().position();
        float yaw = glm::degrees(std::atan2(d.x, d.z));
        float pitch = glm::degrees(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        Do({{"look", {yaw, pitch}}});
        Do({{"wait", 0.06}});
    }
    bool TooFarShown() { return Obj("HUD/ScreenSavor/Crosshair/TooFar")->activeInHierarchy(); }
};

// Area of the convex hull of `pts`, clipped to the square [-1, 1]².
float ClippedHullArea(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    // Against each side of the screen in turn.
    for (int side = 0; side < 4; ++side) {
        auto inside = [&](Vec2 p) { return side == 0 ? p.x >= -1 : side == 1 ? p.x <= 1 : side == 2 ? p.y >= -1 : p.y <= 1; };
        auto meet = [&](Vec2 a, Vec2 b) {
            float edge = side == 0 || side == 2 ? -1.0f : 1.0f;
            float t = side < 2 ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
            return a + (b - a) * t;
        };
        std::vector<Vec2> out;
        for (size_t i = 0; i < hull.size(); ++i) {
            Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(meet(a, b));
        }
        hull = out;
    }
    float area = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::abs(area) / 2;
}

}  // namespace

TEST_F(Reach, EverythingAnswersWhereItShowsWithinTheReachAndBeyondItTheCrosshairSaysTooFar) {
    EXPECT_FLOAT_EQ(player->rayDistance, 3.0f);
    EXPECT_EQ(Obj("HUD/ScreenSavor/Crosshair/TooFar/Label")->GetComponent<Text>()->text, "too far");
    Transform& spot = Obj("Store/ShelfSpots/ShelfSpot[0]")->transform();
    struct Case {
        const char* what;
        std::string path;  // the object that must answer
        Vec3 aim;          // a point of it a player would aim at
        Vec3 from;         // where the player comes from
        float beyond;      // eye to aim point, with the nearest part of it out of reach
    };
    auto centre = [&](const std::string& path) {
        SceneObject* o = Obj(path);
        auto* c = o->GetComponent<Collider>();
        return o->transform().TransformPoint(c ? c->center : Vec3(0));
    };
    const Case cases[] = {
        // The glowing outline on the floor, at the middle of its far side and at a corner,
        // the lines lying half outside the footprint.
        {"shelf spot outline", "Store/ShelfSpots/ShelfSpot[0]", spot.TransformPoint({0, 0.004f, 0.27f}), -spot.forward(),
         4.4f},
        {"shelf spot corner", "Store/ShelfSpots/ShelfSpot[0]", spot.TransformPoint({0.82f, 0.004f, 0.27f}),
         -spot.forward(), 4.4f},
        {"shelf spot plus", "Store/ShelfSpots/ShelfSpot[0]", spot.TransformPoint({0, 0.9f, 0}), -spot.forward(), 3.6f},
        {"back room door", "Store/BackRoom/BackDoor", centre("Store/BackRoom/BackDoor"), {0, 0, -1}, 3.6f},
        {"board", "Store/Board", centre("Store/Board"), {0, 0, -1}, 3.6f},
        {"free cash", "Store/BackRoom/FreeCash", centre("Store/BackRoom/FreeCash"), {1, 0, 0}, 3.6f},
        {"desk", "Store/Desk", centre("Store/Desk"), {1, 0, 0}, 3.6f},
    };
    for (const Case& c : cases) {
        SceneObject* want = Obj(c.path);
        LookAt(c.aim, c.from, 2.8f);
        EXPECT_EQ(player->newtarget.Get(), want) << c.what << " within reach";
        EXPECT_FALSE(TooFarShown()) << c.what << " within reach";
        LookAt(c.aim, c.from, c.beyond);
        EXPECT_NE(player->newtarget.Get(), want) << c.what << " beyond reach";
        EXPECT_TRUE(TooFarShown()) << c.what << " beyond reach";
    }
    // Nothing to interact with in view: no cue.
    Do({{"goto", {0, 0, -4}}});
    Do({{"look", {180, 0}}});
    Do({{"wait", 0.06}});
    EXPECT_FALSE(TooFarShown());
}

TEST_F(Reach, AHeldBoxTakesNoMoreThanASixthOfTheView) {
    Do({{"approach", "Store/BackRoom/DeliveryPoint/Box[0]"}, {"distance", 1.4}});
    Do({{"tap", "InteractButton"}});
    Do({{"wait", 1.0}});  // lifted and its lid open
    ASSERT_TRUE(player->pickedObject);
    SceneObject& box = *player->pickedObject;
    // The customers steer round the player and the box in front of him.
    ASSERT_TRUE(player->bodyObstacle);
    Vec3 toBox = box.transform().position() - player->bodyObstacle->worldCenter();
    EXPECT_LT(std::sqrt(toBox.x * toBox.x + toBox.z * toBox.z), player->bodyObstacle->radius);
    EXPECT_GT(player->bodyObstacle->radius, 0.5f);
    // The box's corners, and its open lid's.
    std::vector<Vec3> corners;
    auto* col = box.GetComponent<BoxCollider>();
    ASSERT_NE(col, nullptr);
    for (int i = 0; i < 8; ++i) {
        Vec3 h = col->size * 0.5f;
        Vec3 p = col->center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        corners.push_back(box.transform().TransformPoint(p));
    }
    Transform* lid = box.transform().Find("Lid");
    ASSERT_NE(lid, nullptr);
    for (Vec3 p : {Vec3(-0.28f, 0, 0), Vec3(0.28f, 0, 0), Vec3(-0.28f, 0, 0.4f), Vec3(0.28f, 0, 0.4f)})
        corners.push_back(lid->TransformPoint(p));
    Camera& cam = *player->cam;
    const float aspect = 16.0f / 9.0f, t = std::tan(glm::radians(cam.fieldOfView) / 2);
    std::vector<Vec2> screen;
    for (Vec3 w : corners) {
        Vec3 v = cam.transform().InverseTransformPoint(w);
        ASSERT_GT(v.z, cam.nearClipPlane);
        screen.push_back({v.x / (v.z * t * aspect), v.y / (v.z * t)});
    }
    float share = ClippedHullArea(screen) / 4;
    RecordProperty("viewShare", std::to_string(share));
    EXPECT_LE(share, 1.0f / 6) << "share of the view " << share;
    EXPECT_GT(share, 0.06f) << "still plainly in hand";
}

TEST_F(Reach, TheOpenGlassDoorLiesAlongTheFrontOutOfTheWayIn) {
    // First run: the board opens the store and the door swings open within a second.
    Do({{"wait", 1.5}});
    Transform* door = Obj("Store/Front/MainDoor/Door")->transform().Find("Leaf");
    ASSERT_NE(door, nullptr);
    // Along the leaf, from its hinge to its free end (1.6 m), at hand height.
    for (float t = 0; t <= 1.0f; t += 0.1f) {
        Vec3 p = door->TransformPoint({-1.6f * t, 1.2f, 0});
        bool inTheWay = p.x > 2.2f && p.x < 3.7f && p.z > 0.3f && p.z < 2.5f;
        EXPECT_FALSE(inTheWay) << "leaf at " << p.x << ", " << p.z;
        EXPECT_LT(p.z, 0.6f) << "lies along the front, not out into the shop: " << p.x << ", " << p.z;
    }
    // Closing swings it back across the doorway.
    Obj("Store/Board")->GetComponent<InteractableObjects>()->BoardInteract();
    Do({{"wait", 1.5}});
    Vec3 end = door->TransformPoint({-1.6f, 1.2f, 0});
    EXPECT_NEAR(end.x, 2.2f, 0.1f);
    EXPECT_NEAR(end.z, 0.02f, 0.1f);
}
