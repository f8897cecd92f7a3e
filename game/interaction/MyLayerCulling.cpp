/*
 * On Awake, copies five distance fields into a 32-entry table indexed by layer and hands it to the
 * camera on the same object; without a camera it only logs a warning.
 */
#include "game/interaction/MyLayerCulling.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

using namespace platform;

MINIMART_COMPONENT(MyLayerCulling)

void MyLayerCulling::Awake() {
    Camera* cam = GetComponent<Camera>();
    if (!cam) {
        Log::Warning("MyLayerCulling: " + gameObject().Path() + " has no camera");
        return;
    }
    // 0 means the camera's own far distance.
    std::vector<float> distances(32, 0.0f);
    distances[9] = padestrian;
    distances[12] = traffic;
    distances[13] = ground;
    distances[14] = prop;
    distances[15] = building;
    cam->layerCullDistances = distances;
}
