/*
 * Keeps the volume sliders, the stored preferences and the running sound manager in agreement.
 * Refresh copies the stored volumes into the fields and sliders silently, while a moved slider
 * goes through its handler to Store, which clamps the value, saves it, has SoundManager apply it
 * and returns it for the field. OnEnable wires the sliders before it refreshes them, and Open
 * refreshes again before showing the panel. Without a SoundManager instance a new volume is still
 * saved, just not applied.
 */
#include "game/sound/SoundOptionsPanel.h"

#include <cmath>

#include "game/sound/SoundManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/MethodBinding.h"

using platform::PlayerPrefs;

void SoundOptionsPanel::Fields(platform::FieldVisitor& v) {
    v("panel", panel);
    v("musicSlider", musicSlider);
    v("sfxSlider", sfxSlider);
    v("uiSlider", uiSlider);
    v("musicValue", musicValue);
    v("sfxValue", sfxValue);
    v("uiValue", uiValue);
    v("clickSounds", clickSounds);
    v("hideWhileOpen", hideWhileOpen);
}

platform::SceneObject* SoundOptionsPanel::PanelObject() const {
    return panel ? panel.Get() : Owner();
}

void SoundOptionsPanel::OnEnable() {
    BindSliders();
    Refresh();
}

void SoundOptionsPanel::BindSliders() {
    // OnEnable can run many times; without this flag each showing would add the handlers again and
    // one move would be stored several times.
    if (bound_) return;
    bound_ = true;
    auto bind = [this](platform::Slider* s, void (SoundOptionsPanel::*handler)(float)) {
        if (!s) return;
        s->minValue = 0;
        s->maxValue = 1;
        s->onValueChanged.listeners.Add(this, handler);
    };
    bind(musicSlider, &SoundOptionsPanel::OnMusicVolumeChanged);
    bind(sfxSlider, &SoundOptionsPanel::OnSfxVolumeChanged);
    bind(uiSlider, &SoundOptionsPanel::OnUIVolumeChanged);
}

void SoundOptionsPanel::Refresh() {
    musicValue = SoundManager::StoredVolume("Music");
    sfxValue = SoundManager::StoredVolume("SFX");
    uiValue = SoundManager::StoredVolume("UI");
    // A notifying set would run the handler and so Store, which marks the volumes as chosen by the
    // player although nobody touched a slider.
    if (musicSlider) musicSlider->SetValueWithoutNotify(musicValue);
    if (sfxSlider) sfxSlider->SetValueWithoutNotify(sfxValue);
    if (uiSlider) uiSlider->SetValueWithoutNotify(uiValue);
}

void SoundOptionsPanel::Open() {
    Refresh();
    if (auto* o = PanelObject()) o->SetActive(true);
    if (hideWhileOpen) hideWhileOpen->SetActive(false);
    if (clickSounds && SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
}

void SoundOptionsPanel::Close() {
    if (clickSounds && SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::BackButtonClick);
    if (auto* o = PanelObject()) o->SetActive(false);
    if (hideWhileOpen) hideWhileOpen->SetActive(true);
}

bool SoundOptionsPanel::IsOpen() const {
    auto* o = PanelObject();
    return o && o->activeInHierarchy();
}

float SoundOptionsPanel::Store(const char* key, float value) {
    // NaN must be caught before the clamp: both comparisons there are false for it, so it would
    // reach the preferences unchanged.
    if (std::isnan(value)) {
        platform::Log::Warning(std::string("SoundOptionsPanel: ") + key + " slider gave no number; ignored");
        return SoundManager::StoredVolume(key);
    }
    // 1.2 is stored as 1 and -0.1 as 0, which matters when a handler is called other than by a
    // slider.
    value = value < 0 ? 0 : (value > 1 ? 1 : value);
    PlayerPrefs::SetFloat(key, value);
    // Whoever moves a slider has chosen volumes; the first-run defaults must not overwrite them.
    PlayerPrefs::SetInt("IsVolumeSet", 1);
    // Only the key is passed, so the new value has to be in the preferences before this call.
    if (SoundManager::Instance) SoundManager::Instance->ApplyStoredVolume(key);
    return value;
}

void SoundOptionsPanel::OnMusicVolumeChanged(float value) {
    musicValue = Store("Music", value);
}
void SoundOptionsPanel::OnSfxVolumeChanged(float value) {
    sfxValue = Store("SFX", value);
}
void SoundOptionsPanel::OnUIVolumeChanged(float value) {
    uiValue = Store("UI", value);
}

MINIMART_COMPONENT(SoundOptionsPanel)
MINIMART_METHODS(SoundOptionsPanel) {
    m("Open", &SoundOptionsPanel::Open);
    m("Close", &SoundOptionsPanel::Close);
    m("OnMusicVolumeChanged", &SoundOptionsPanel::OnMusicVolumeChanged);
    m("OnSfxVolumeChanged", &SoundOptionsPanel::OnSfxVolumeChanged);
    m("OnUIVolumeChanged", &SoundOptionsPanel::OnUIVolumeChanged);
}
