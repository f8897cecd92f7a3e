#pragma once
// The main menu: Play (through the loading screen into the store), the Options panel
// (the pause menu's own: sound, display, controls, ads), Quit, and link buttons. Escape
// or the gamepad's B closes the options again.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class OptionsPanel;

class menuuimanager : public platform::Behaviour<menuuimanager> {
public:
    platform::Ref<platform::SceneObject> mainPanel;
    platform::Ref<platform::SceneObject> optionsPanel;
    // The Options panel shared with the pause menu (sound, display, controls, ads).
    platform::Ref<OptionsPanel> options;
    // Play reads Continue while a store exists, with the store's day, balance and level beside it.
    platform::Ref<platform::Text> playLabel;
    platform::Ref<platform::SceneObject> storePanel;
    platform::Ref<platform::Text> storeSummaryText;
    // New game asks first: the old store is moved aside, never deleted.
    platform::Ref<platform::SceneObject> newGameConfirm;
    platform::Ref<platform::Text> newGameConfirmText;

    void onplayclicked();
    void OpenURL(const std::string& a);
    void ShowBannerTop();

    void OpenOptions();
    void CloseOptions();
    // Escape / B: the options close; on the main page nothing happens (Quit is a button).
    void Back();
    void QuitGame();
    void NewGameClicked();
    void ConfirmNewGame();
    void CancelNewGame();
    // Play / Continue and the store beside it, as the data folder has them now.
    void ShowStore();

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;

private:
    bool OptionsOpen() const;
    bool ConfirmOpen() const;
};
