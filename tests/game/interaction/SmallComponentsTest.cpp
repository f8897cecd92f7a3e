/*
 * Builds an object from a template and checks what its components have set by the time Instantiate
 * returns, with no engine step in between. One test covers the camera's cull distances for each
 * layer, the other a corner computed from the object's position and its authored axes.
 */
#include <gtest/gtest.h>

#include "game/interaction/GizmoDrawer.h"
#include "game/interaction/MyLayerCulling.h"
#include "game/interaction/ProductPlaceScript.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/render/Camera.h"
#include "support/TempDir.h"

using namespace platform;

TEST(SmallComponents, LayerCullingGivesTheCameraItsDistances) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    // Authored values win over the defaults; the rest keep theirs.
    SceneObject* cam = engine.templates().Define(
        "Cam", {{"name", "Cam"},
                {"components",
                 {{{"type", "Camera"}},
                  {{"type", "MyLayerCulling"}, {"fields", {{"prop", 60}, {"traffic", 75}}}}}}});
    SceneObject* o = Instantiate(*cam);
    const std::vector<float>& d = o->GetComponent<Camera>()->layerCullDistances;
    ASSERT_EQ(d.size(), 32u);
    // All 32 layers are checked. Layer 12 takes the authored traffic value 75 and layer 14 the
    // authored prop value 60; 9, 13 and 15 show defaults, and the others must stay 0.
    for (int layer = 0; layer < 32; ++layer) {
        float want = 0;
        switch (layer) {
            case 9:
                want = 190;
                break;
            case 12:
                want = 75;
                break;
            case 13:
                want = 500;
                break;
            case 14:
                want = 60;
                break;
            case 15:
                want = 160;
                break;
        }
        EXPECT_EQ(d[size_t(layer)], want) << layer;
    }
    // Without a camera it says so and does nothing.
    engine.CreateObject("NoCamera")->AddComponent<MyLayerCulling>();
}

TEST(SmallComponents, ProductPlaceScriptFindsTheInnerLowerCorner) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    SceneObject* t = engine.templates().Define(
        "Place",
        {{"name", "Place"},
         {"position", {2, 1, -3}},
         {"components", {{{"type", "ProductPlaceScript"}, {"fields", {{"x_Axis", 2}, {"z_Axis", 0.5}}}}}}});
    SceneObject* o = Instantiate(*t);
    auto* p = o->GetComponent<ProductPlaceScript>();
    // Half the axis is subtracted from the position and 0.1 added: x is 2 - 1 + 0.1 = 1.1 and z is
    // -3 - 0.25 + 0.1 = -3.15. The y axis is not authored, so its default of 1 gives 0.6.
    EXPECT_NEAR(p->startPose.x, 2 - 1 + 0.1f, 1e-5f);
    EXPECT_NEAR(p->startPose.y, 1 - 0.5f + 0.1f, 1e-5f);
    EXPECT_NEAR(p->startPose.z, -3 - 0.25f + 0.1f, 1e-5f);
    GizmoDrawer g;
    EXPECT_EQ(g.gizmoColor, Vec4(1, 0, 0, 1));
    EXPECT_EQ(g.size, Vec3(0.5f));
}
