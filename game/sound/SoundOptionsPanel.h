#pragma once
// The sound options panel: music, effects and interface sliders. Moving a
// slider stores the volume ("Music", "SFX", "UI", linear 0..1) and applies it
// through SoundManager at once. Scene file type name: "SoundOptionsPanel".
//
// The component sits on the panel's object; Open() shows it with the stored
// values on the sliders, Close() hides it. The three sliders (0..1) are wired
// to the handlers when the panel first becomes active; scene buttons may also
// call Open, Close and the handlers by name.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Slider.h"

class SoundOptionsPanel : public platform::Behaviour<SoundOptionsPanel> {
public:
    // The object shown and hidden; this component's own object when empty.
    platform::Ref<platform::SceneObject> panel;
    platform::Ref<platform::Slider> musicSlider;
    platform::Ref<platform::Slider> sfxSlider;
    platform::Ref<platform::Slider> uiSlider;
    // What the sliders show, 0..1 (kept in step with the store).
    float musicValue = 0;
    float sfxValue = 0;
    float uiValue = 0;
    // Hidden while the panel is open and shown again when it closes (the pause box it
    // opens from), so one opaque panel shows at a time.
    platform::Ref<platform::SceneObject> hideWhileOpen;
    // Play the interface click when the panel opens and closes.
    bool clickSounds = true;

    void Open();
    void Close();
    bool IsOpen() const;

    // Slider handlers.
    void OnMusicVolumeChanged(float value);
    void OnSfxVolumeChanged(float value);
    void OnUIVolumeChanged(float value);

    // Slider values <- stored volumes (without calling the handlers).
    void Refresh();

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    platform::SceneObject* PanelObject() const;
    void BindSliders();
    bool bound_ = false;
    float Store(const char* key, float value);
};
