// The HUD's way out of the store: Home in the pause menu.
#include "game/flow/LoadingManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

void UIManager::HomeClick() {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
    if (LoadingManager::instance) {
        LoadingManager::instance->ActiveLoadingWithADs("menu", 1.2f);
    } else {
        // A store without its loading front (a test scene): go home directly.
        platform::Engine& e = platform::Engine::Current();
        if (e.SceneExists("menu")) {
            platform::Log::Warning("UIManager: no LoadingManager; loading the menu directly");
            e.LoadScene("menu");
        } else {
            platform::Log::Warning("UIManager: there is no scene \"menu\" to go home to");
        }
    }
    platform::Time::SetTimeScale(1.0f);
}
