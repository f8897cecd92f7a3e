#pragma once
// The game's one audio controller: music, effects, interface sounds and voices,
// each on its own audio source, and the player's stored volumes turned into
// decibel levels on the mixers' exposed parameters. Created once, kept across
// scene loads, reached through SoundManager::Instance.

#include <string>
#include <vector>

#include "game/sound/Clip.h"
#include "game/sound/SfxClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

struct DialogClip;

class SoundManager : public platform::Behaviour<SoundManager> {
public:
    enum DialogsVoices { LetsGotoAttach = 0, trailerAttached = 1 };

    // The level of a muted parameter. 20 x log10(0) would be minus infinity, so a
    // stored volume of 0 gives this level too.
    static constexpr float kSilentLevel = -138.1551f;

    SoundManager();
    SoundManager(const SoundManager& o);
    ~SoundManager() override;

    // Authored fields, in order.
    platform::AudioMixer MainMixer;
    platform::AudioMixer weathermixer;
    platform::AudioMixerGroup environment;
    platform::AudioMixerGroup master;
    platform::AudioMixerGroup sfx;
    platform::AudioMixerGroup dialog;
    platform::AudioMixerGroup UI;
    platform::AudioMixerGroup Music;
    platform::AudioMixerGroup weather;
    platform::Ref<platform::AudioSource> bgm;
    std::vector<platform::AudioClip> musicClip;
    int currentBgMusic = 0;
    std::string bgMusicName;
    platform::Ref<platform::AudioSource> sfx_Source;
    std::vector<SfxClip> sfxclips;
    platform::Ref<platform::AudioSource> UI_Source;
    ::Clip loadingbg = ::Clip::ButtonClick1;
    platform::Ref<platform::AudioSource> dialog_Source;
    std::vector<DialogClip> dialogclips;

    static SoundManager* Instance;

    // Stored volume (linear 0..1) to a level in decibels: 20 x log10(volume),
    // with 0 giving the silent level and values outside 0..1 brought inside.
    static float VolumeToDecibels(float volume);
    // The stored volume under "Music", "SFX" or "UI", kept inside 0..1.
    static float StoredVolume(const std::string& key);

    void SetAudioMixers();
    void PlayBGMusic(const platform::AudioClip& clip, float volume);
    void PlayBGMusic(const platform::AudioClip& clip);
    void PlayBgMusic(int a);
    void ResumeBGmusic();
    void StopBGMusic();
    void PlayNextMusic();
    void PlayPreviousMusic();
    // name->text (or name->SetText) <- the current playlist clip's name, also kept in bgMusicName.
    template <class TextElement>
    void ShowMusicName(TextElement* name);
    // Toggles the music; the button then shows the sprite of the opposite action.
    template <class ImageElement, class SpriteT>
    void PlayPauseBGMusic(ImageElement* ppButton, const SpriteT& pause, const SpriteT& play);
    // The toggle itself: true when the music plays afterwards.
    bool ToggleBGMusic();
    void GamePauseSoundSetting();
    void GameResumeSoundSetting();
    void TimelineSoundSettingON();
    void TimelineSoundSettingOff();
    void PlaySfxbyID(int a);
    void PlaySfxbyID(::Clip c) { PlaySfxbyID(static_cast<int>(c)); }
    void PlaySfx(const platform::AudioClip& soundFX, float volume);
    void PlayUiClipByID(int a);
    void PlayUiClipByID(::Clip c) { PlayUiClipByID(static_cast<int>(c)); }
    void PlayUIClip(const platform::AudioClip& soundFX, float volume);
    void PlayVoicebyID(int a, float delay);
    void PlayVoiceWithDelay(const platform::AudioClip& clip, float delay);
    void PlayBusClipByID(int a);
    void PlayBusClipByID(::Clip c) { PlayBusClipByID(static_cast<int>(c)); }

    // A stored volume changed (the options panel): apply it at once, leaving
    // alone the levels that a pause or a timeline holds silent for now.
    void ApplyStoredVolume(const std::string& key);
    bool IsGamePaused() const { return pausedSound_; }

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetLevel(platform::AudioMixerGroup& group, const char* param, float dB);
    const platform::AudioClip* EffectClip(int a, const char* op);
    void PlayMusicEntry(int a);

    bool pausedSound_ = false;    // environment, effects and voices held silent
    bool timelineMuted_ = false;  // music held silent
};

// One entry of the voice table: a label, its number and its clip.
struct DialogClip {
    std::string ClipName;
    SoundManager::DialogsVoices Clip = SoundManager::LetsGotoAttach;
    platform::AudioClip audioclip;

    void Fields(platform::FieldVisitor& v) {
        v("ClipName", ClipName);
        v("Clip", Clip);
        v("audioclip", audioclip);
    }
};

template <class TextElement>
void SoundManager::ShowMusicName(TextElement* name) {
    if (currentBgMusic < 0 || size_t(currentBgMusic) >= musicClip.size()) return;
    bgMusicName = musicClip[size_t(currentBgMusic)].name();
    if (!name) return;
    if constexpr (requires { name->SetText(bgMusicName); })
        name->SetText(bgMusicName);
    else
        name->text = bgMusicName;
}

template <class ImageElement, class SpriteT>
void SoundManager::PlayPauseBGMusic(ImageElement* ppButton, const SpriteT& pause, const SpriteT& play) {
    bool playing = ToggleBGMusic();
    if (!ppButton) return;
    const SpriteT& shown = playing ? pause : play;
    if constexpr (requires { ppButton->SetSprite(shown); })
        ppButton->SetSprite(shown);
    else
        ppButton->sprite = shown;
}
