#include "game/flow/LoadingManager.h"

#include "game/flow/Loading.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/MethodBinding.h"

using platform::Log;

MINIMART_COMPONENT(LoadingManager)
MINIMART_METHODS(LoadingManager) {
    // From a button: the scene by name, at the menu's fill speed.
    m.Add<LoadingManager, std::string>(
        "ActiveLoadingWithADs", [](LoadingManager& l, std::string scene) { l.ActiveLoadingWithADs(scene, 0.8f); });
    m.Add<LoadingManager, std::string>("ActiveLoadingFullScreen", [](LoadingManager& l, std::string scene) {
        l.ActiveLoadingFullScreen(scene, 0.8f);
    });
}

void LoadingManager::Fields(platform::FieldVisitor& v) {
    v("LoadingCanvasfullScreen", LoadingCanvasfullScreen);
    v("LoadingCanvasWithAds", LoadingCanvasWithAds);
    v("selecetdPlayer", selecetdPlayer);
    v("selectedLevel", selectedLevel);
    v("nextSceneName", nextSceneName);
}

void LoadingManager::Awake() {
    // The store scene carries its own copy so it can be started on its own; arriving
    // through the menu, the one made by the splash is already there and stays.
    if (instance && instance != this) {
        Log::Debug("LoadingManager: one is already kept across scenes; removing " + gameObject().Path());
        gameObject().SetActive(false);
        platform::Destroy(&gameObject());
        return;
    }
    instance = this;
    platform::DontDestroyOnLoad(&gameObject());
}

void LoadingManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LoadingManager::Activate(Loading* screen, const char* which, const std::string& scenename, float fillSpeed) {
    if (!screen) {
        Log::Error(std::string("LoadingManager: no loading screen ") + which + "; loading " + scenename +
                   " directly");
        platform::Engine::Current().LoadScene(scenename);
        return;
    }
    // A second request while a screen runs would start a second load of the same scene.
    if (screen->gameObject().activeInHierarchy()) {
        Log::Warning("LoadingManager: already loading " + screen->nextSceneName + "; ignoring " + scenename);
        return;
    }
    screen->nextSceneName = scenename;
    screen->fillSpeed = fillSpeed;
    screen->gameObject().SetActive(true);
}

void LoadingManager::ActiveLoadingWithADs(const std::string& scenename, float fillSpeed) {
    Activate(LoadingCanvasWithAds.Get(), "with ads", scenename, fillSpeed);
}

void LoadingManager::ActiveLoadingFullScreen(const std::string& scenename, float fillSpeed) {
    Activate(LoadingCanvasfullScreen.Get(), "full screen", scenename, fillSpeed);
}
