#include "platform/app/Modules.h"

#include "platform/ads/AdService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

namespace platform {

void InstallModules(Engine& engine) {
    // Frame order. Input first: the UI reads this frame's pointers in its own OnInput, and
    // builds its draw list in OnRender before the renderer draws it, which comes last.
    // Physics steps in the fixed steps. Before Update: the ad cards (a reward earned pays
    // on the frame loop), the sound clock, then the walking agents; these three keep the
    // order they ran in before the list was written down, as do the scene-loaded hooks
    // (the walkable mesh, then the renderer) and the object-destroying ones (ads, renderer).
    engine.OwnModule<InputSystem>(engine);
    engine.OwnModule<UISystem>(engine);
    engine.OwnModule<PhysicsWorld>(engine);
    engine.OwnModule<AdService>(engine);
    engine.OwnModule<AudioSystem>(engine);
    engine.OwnModule<NavigationWorld>(engine);
    engine.OwnModule<RenderSystem>(engine);
}

}  // namespace platform
