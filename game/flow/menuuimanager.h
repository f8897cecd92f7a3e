#pragma once
// The main menu: Play (through the loading screen into the store), the options
// (sound, display, controls), Quit, and link buttons. Escape or the gamepad's B
// closes the options again.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class SoundOptionsPanel;

class menuuimanager : public platform::Behaviour<menuuimanager> {
public:
    platform::Ref<platform::SceneObject> mainPanel;
    platform::Ref<platform::SceneObject> optionsPanel;
    platform::Ref<SoundOptionsPanel> soundOptions;
    platform::Ref<platform::Text> displayModeText;
    platform::Ref<platform::Text> windowSizeText;
    platform::Ref<platform::Slider> lookSensitivitySlider;
    platform::Ref<platform::Text> lookSensitivityText;
    platform::Ref<platform::Text> invertLookText;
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
    void ToggleFullScreen();
    void NextWindowSize();
    void OnLookSensitivityChanged(float value);
    void ToggleInvertLook();
    void QuitGame();
    void NewGameClicked();
    void ConfirmNewGame();
    void CancelNewGame();
    // Play / Continue and the store beside it, as the data folder has them now.
    void ShowStore();

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void ShowDisplay();
    void ShowControls();
    bool OptionsOpen() const;
    bool ConfirmOpen() const;
};
