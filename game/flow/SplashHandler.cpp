/*
 * Each Update adds unscaled time and, once showSeconds is reached or a skip is seen, calls
 * GoNextScene, which starts loading "menu" in the background. A set load_ marks that as done and
 * turns later calls of both methods into no-ops.
 */
#include "game/flow/SplashHandler.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/MethodBinding.h"

MINIMART_COMPONENT(SplashHandler)
MINIMART_METHODS(SplashHandler) { m("GoNextScene", &SplashHandler::GoNextScene); }

void SplashHandler::Fields(platform::FieldVisitor& v) {
    v("showSeconds", showSeconds);
    v("skippable", skippable);
}

void SplashHandler::Update() {
    if (load_) return;
    // Unscaled, so a time scale of zero cannot hold the splash up.
    shown_ += platform::Time::unscaledDeltaTime();
    bool skip = false;
    if (skippable && shown_ > 0.3f) {  // a key still down from the launch does not skip
        auto* in = platform::InputSystem::Current();
        if (in) {
            for (const auto& e : in->pointerEvents())
                if (e.type == platform::PointerEvent::Down) skip = true;
            skip = skip || platform::Input::GetKeyDown("Space") || platform::Input::GetKeyDown("Return") ||
                   platform::Input::GetKeyDown("Escape") || in->GetActionDown(platform::Action::Interact);
        }
    }
    if (skip || shown_ >= showSeconds) GoNextScene();
}

// Also registered by name above, so a call may come from outside Update.
void SplashHandler::GoNextScene() {
    if (load_) return;  // the menu is already on its way
    load_ = platform::Engine::Current().LoadSceneAsync("menu");
    load_->allowSceneActivation = true;
}
