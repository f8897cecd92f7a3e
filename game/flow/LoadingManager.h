#pragma once
// The loading front: two loading screens (with and without advertisements) that
// carry the player from one scene to the next. Created once in the splash scene,
// kept across scene loads and reached through LoadingManager::instance.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Loading;

enum class SceneNames { menu = 0, NewGamePlay = 1 };

class LoadingManager : public platform::Behaviour<LoadingManager> {
public:
    platform::Ref<Loading> LoadingCanvasfullScreen;
    platform::Ref<Loading> LoadingCanvasWithAds;
    int selecetdPlayer = 0;
    int selectedLevel = 0;
    SceneNames nextSceneName = SceneNames::menu;

    static inline LoadingManager* instance = nullptr;

    void ActiveLoadingWithADs(const std::string& scenename, float fillSpeed);
    void ActiveLoadingFullScreen(const std::string& scenename, float fillSpeed);

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void Activate(Loading* screen, const char* which, const std::string& scenename, float fillSpeed);
};
