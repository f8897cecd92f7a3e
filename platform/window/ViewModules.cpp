// Every engine gets the input, UI and render services, in this order, so that in each
// frame the UI sees the input first and the draw list is built before it is drawn.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

namespace {
const bool registered = [] {
    platform::Engine::RegisterModuleFactory([](platform::Engine& e) {
        e.OwnModule<platform::InputSystem>(e);
        e.OwnModule<platform::UISystem>(e);
        e.OwnModule<platform::RenderSystem>(e);
    });
    return true;
}();
}  // namespace
