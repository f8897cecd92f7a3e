// The guide line in the real store: it keeps clear of the fixed furniture, and the
// beacon over its end stays in view from standing height, wherever the task leads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CollectableSpawner.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "support/RealStoreTest.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

namespace {
// Tests aim the line with Lead, move the player with Do, step a frame and then read what was drawn
// with Line.
class GuideInStore : public testsupport::RealStoreTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartStore(2));
        engine->Step(0.02f);
    }
    // Leads the line to a task's target, as the tutorial does when the task starts.
    void Lead(const std::string& target) {
        SceneObject* t = Obj("Tutorial/Targets/" + target);
        // The line takes up a target when it is activated, and a target that is already active
        // would not activate again, so it is switched off first. The step then lets the line be
        // redrawn.
        t->SetActive(false);
        t->SetActive(true);
        engine->Step(0.02f);
    }
    // Returns a copy of the points, so a result keeps its shape when later frames redraw the line.
    std::vector<Vec3> Line() {
        auto* line = Obj("Tutorial/GuidePath/Line")->GetComponent<LineRenderer>();
        std::vector<Vec3> out;
        for (int i = 0; i < line->positionCount(); ++i) out.push_back(line->GetPosition(i));
        return out;
    }
};

// How far a point on the floor is from a box collider's footprint (0 inside it).
float FromFootprint(const Collider& c, const Vec3& size, Vec3 p) {
    // Measured in the collider's own space, so a turned box needs no special case. Height is left
    // out.
    Vec3 local = c.transform().InverseTransformPoint(p) - c.center;
    // Each axis counts only the part beyond the half size: with size.x 2, a local x of 1.5 gives
    // 0.5 and one of 0.4 gives 0. Both are 0 inside the footprint.
    float dx = std::max(std::abs(local.x) - size.x / 2, 0.0f), dz = std::max(std::abs(local.z) - size.z / 2, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

TEST_F(GuideInStore, TheLineKeepsClearOfTheFixedFurnitureFromWhereverThePlayerStarts) {
    const char* furniture[] = {"Store/ChestFreezer", "Store/Fixtures/WallFridge[0]", "Store/Fixtures/WallFridge[1]",
                               "Store/BackRoom/Pallet", "Store/Baskets", "Store/PromoStand",
                               "Store/Fixtures/BasketStand"};
    // The points run along the middle of the line, so its edge clears a box only when they stay
    // more than half the width away.
    const float halfWidth = Obj("Tutorial/GuidePath/Line")->GetComponent<LineRenderer>()->width / 2;
    const char* targets[] = {"BuyShelf", "PickUpBox", "ServeCustomer"};
    const Vec3 starts[] = {{2.4f, 0, -4.8f}, {3.0f, 0, 1.0f}, {1.5f, 0, 7.4f}, {1.5f, 0, 10.6f},
                           {-0.5f, 0, 20.6f}, {-3.0f, 0, 19.0f}, {7.0f, 0, 14.4f}, {1.4f, 0, 2.0f}};
    for (const char* target : targets) {
        Lead(target);
        for (Vec3 s : starts) {
            Do({{"goto", {s.x, s.y, s.z}}});
            engine->Step(0.02f);
            std::vector<Vec3> line = Line();
            ASSERT_GE(line.size(), 2u) << target;
            for (const char* f : furniture) {
                SceneObject* o = Obj(f);
                auto* box = o->GetComponent<BoxCollider>();
                ASSERT_NE(box, nullptr) << f;
                float nearest = 1e9f;
                // Each leg is sampled about every fiftieth of its length, so a 5 m leg is checked
                // every 10 cm.
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    for (float t = 0; t <= 1.0f; t += 0.02f)
                        nearest = std::min(nearest, FromFootprint(*box, box->size, glm::mix(line[i], line[i + 1], t)));
                EXPECT_GT(nearest, halfWidth) << target << " from (" << s.x << ", " << s.z << ") by " << f;
            }
        }
    }
}

TEST_F(GuideInStore, TheBeaconOverTheLinesEndStaysInViewFromStandingHeightAsThePlayerComesUp) {
    auto* drawer = Obj("Tutorial/GuidePath")->GetComponent<CollectableSpawner>();
    ASSERT_TRUE(drawer->endMarker);
    PlayerInteract* player = engine->activeScene().FindComponent<PlayerInteract>();
    Camera& cam = *player->cam;
    // The camera looks level below, so half the field of view is the angle from its axis down to
    // the bottom edge.
    const float halfView = cam.fieldOfView / 2;
    for (const char* target : {"BuyShelf", "OrderBox", "PickUpBox", "StockShelf", "ServeCustomer"}) {
        Lead(target);
        Vec3 end = Obj("Tutorial/Targets/" + std::string(target))->transform().position();
        for (float away : {1.2f, 2.5f, 5.0f}) {
            // Standing that far back along the line's last leg, looking level towards its end.
            std::vector<Vec3> line = Line();
            ASSERT_GE(line.size(), 2u) << target;
            // Points from the line's end back to the corner before it. With y dropped, `away` is a
            // distance along the floor: for a last leg from z 0 to z 3, 1.2 puts the player 1.2 m
            // short of the target.
            Vec3 back = line[line.size() - 2] - line.back();
            back.y = 0;
            Vec3 at = end + glm::normalize(back) * away;
            Do({{"goto", {at.x, 0, at.z}}});
            // Taken after the move, because the camera goes with the player. The yaw is 0 along +z
            // and grows towards +x, so d of (1, 0, 1) gives 45 degrees.
            Vec3 d = end - cam.transform().position();
            Do({{"look", {glm::degrees(std::atan2(d.x, d.z)), 0}}});
            engine->Step(0.02f);
            Transform& beacon = *drawer->endMarker;
            EXPECT_TRUE(beacon.gameObject().activeInHierarchy()) << target;
            EXPECT_NEAR(beacon.position().x, Line().back().x, 0.05f) << target;
            EXPECT_NEAR(beacon.position().z, Line().back().z, 0.05f) << target;
            Vec3 v = cam.transform().InverseTransformPoint(beacon.position());
            ASSERT_GT(v.z, 0) << target << " " << away;
            // The angle below the view axis: a beacon 1 m lower and 1.2 m ahead is about 40
            // degrees down. The check above rules out a beacon behind the camera, and 2 degrees
            // are kept as a margin.
            float below = glm::degrees(std::atan2(-v.y, v.z));
            EXPECT_LT(below, halfView - 2) << target << " at " << away << " m: under the view";
        }
    }
}
