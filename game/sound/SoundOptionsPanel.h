#pragma once
// The sound options panel: music, effects and interface sliders. Moving a
// slider stores the volume ("Music", "SFX", "UI", linear 0..1) and applies it
// through SoundManager at once. Scene file type name: "SoundOptionsPanel".
//
// The component sits on the panel's object; Open() shows it with the stored
// values on the sliders, Close() hides it.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

class SoundOptionsPanel : public platform::Behaviour<SoundOptionsPanel> {
public:
    // The object shown and hidden; this component's own object when empty.
    platform::Ref<platform::SceneObject> panel;
    // What the sliders show, 0..1 (kept in step with the store).
    float musicValue = 0;
    float sfxValue = 0;
    float uiValue = 0;
    // Play the interface click when the panel opens and closes.
    bool clickSounds = true;

    void Open();
    void Close();
    bool IsOpen() const;

    // Slider handlers.
    void OnMusicVolumeChanged(float value);
    void OnSfxVolumeChanged(float value);
    void OnUIVolumeChanged(float value);

    // Slider values <- stored volumes.
    void Refresh();

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    platform::SceneObject* PanelObject() const;
    float Store(const char* key, float value);
};
