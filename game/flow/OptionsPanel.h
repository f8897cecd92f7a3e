#pragma once
// The one Options panel, the same in the menu and in the pause menu: pages for sound,
// display, controls and advertising, chosen by tabs. Sound is the SoundOptionsPanel on
// the same object; advertising is its AdsToggle button. Open() shows it on the sound page
// and hides `hideWhileOpen` (the menu's main page, the pause box); Close() brings that
// back and keeps the choices. Escape / B close it (its FocusScope).
// Scene file type name: "OptionsPanel".

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class OptionsPanel : public platform::Behaviour<OptionsPanel> {
public:
    // Page i shows while tab i is chosen.
    std::vector<platform::Ref<platform::SceneObject>> pages;
    std::vector<platform::Ref<platform::Image>> tabs;
    platform::Ref<platform::Text> displayModeText;
    platform::Ref<platform::Text> windowSizeText;
    platform::Ref<platform::Slider> lookSensitivitySlider;
    platform::Ref<platform::Text> lookSensitivityText;
    platform::Ref<platform::Text> invertLookText;
    platform::Ref<platform::SceneObject> hideWhileOpen;
    bool clickSounds = true;

    // The window sizes offered, smallest first; those larger than the screen are left out.
    static constexpr int kWindowSizes[][2] = {{960, 540},  {1024, 768},  {1280, 720},
                                              {1600, 900}, {1920, 1080}, {2560, 1440}};
    // The sizes that fit a screen of that size (all of them while it is unknown).
    static std::vector<std::pair<int, int>> OfferedSizes(int screenWidth, int screenHeight);

    void Open();
    void Close();
    bool IsOpen() const;
    void ShowPage(int page);
    int page() const { return page_; }
    void ToggleFullScreen();
    void NextWindowSize();
    void ToggleInvertLook();
    void OnLookSensitivityChanged(float value);

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;

private:
    void Bind();
    void ShowDisplay();
    void ShowControls();
    void Click(bool back = false) const;
    int page_ = 0;
    bool bound_ = false;
};
