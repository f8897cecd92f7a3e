/*
 * Keeps one sound controller alive across scenes, which plays clips on four sources and sets
 * loudness through mixer parameters instead of on the sources. Awake claims Instance, then Start
 * fills in missing volumes, sends the levels to the mixers and looks the clips up. Later calls
 * either pick a clip by table position, checked against the table's size, or take a clip directly.
 * Two flags record which levels a pause or a timeline holds silent, so that ApplyStoredVolume
 * leaves those alone. The method table at the end opens part of this to calls by name.
 */
#include "game/sound/SoundManager.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/Settings.h"
#include "platform/ui/MethodBinding.h"

using platform::AudioClip;
using platform::Log;
using platform::PlayerPrefs;

// Null until the first Awake, and again once the kept instance is destroyed.
SoundManager* SoundManager::Instance = nullptr;

// The constructors and destructor are defined here because the class holds a vector of DialogClip,
// which is only forward declared at that point in the header.
SoundManager::SoundManager() = default;
SoundManager::SoundManager(const SoundManager& o) = default;
SoundManager::~SoundManager() {
    // The test matters when a duplicate is destroyed: it must not clear the pointer to the
    // instance that stays.
    if (Instance == this) Instance = nullptr;
}

// Names the authored fields in the header's order. The pause and timeline flags are left out,
// being run-time state.
void SoundManager::Fields(platform::FieldVisitor& v) {
    v("MainMixer", MainMixer);
    v("weathermixer", weathermixer);
    v("environment", environment);
    v("master", master);
    v("sfx", sfx);
    v("dialog", dialog);
    v("UI", UI);
    v("Music", Music);
    v("weather", weather);
    v("bgm", bgm);
    v("musicClip", musicClip);
    v("currentBgMusic", currentBgMusic);
    v("bgMusicName", bgMusicName);
    v("sfx_Source", sfx_Source);
    v("sfxclips", sfxclips);
    v("UI_Source", UI_Source);
    v("loadingbg", loadingbg);
    v("dialog_Source", dialog_Source);
    v("dialogclips", dialogclips);
}

void SoundManager::Awake() {
    // The first one kept across scenes stays: a scene that brings its own (the store,
    // so it can be started on its own) loses it before its music source wakes.
    if (Instance && Instance != this) {
        Log::Debug("SoundManager: one is already kept across scenes; removing " + gameObject().Path());
        gameObject().SetActive(false);
        platform::Destroy(&gameObject());
        return;
    }
    Instance = this;
    platform::DontDestroyOnLoad(&gameObject());
}

// The defaults must be stored before SetAudioMixers runs, because StoredVolume reads a missing key
// as 0, which means silence.
void SoundManager::Start() {
    if (Instance != this) return;
    if (PlayerPrefs::GetInt("IsVolumeSet", 0) == 0) {
        // The defaults go in on a first run; a settings file that lost only its flag (or a
        // damaged one) keeps every volume it still has, and a missing one alone takes its default.
        bool firstRun = !platform::Engine::Current().settings().FoundFile();
        for (auto [key, volume] :
             {std::pair<const char*, float>{"Music", 0.7f}, {"SFX", 1.0f}, {"UI", 1.0f}}) {
            // Goes by presence, not value, so a stored volume of 0 is kept.
            if (PlayerPrefs::HasKey(key)) continue;
            if (!firstRun)
                Log::Warning(std::string("SoundManager: the settings have no volume \"") + key +
                             "\"; using " + std::to_string(volume));
            PlayerPrefs::SetFloat(key, volume);
        }
        PlayerPrefs::SetInt("IsVolumeSet", 1);
    }
    SetAudioMixers();
    // Look the tables up now, while the scene starts (each clip's file is found and its
    // header read; the samples are read when a sound device first plays the clip).
    for (auto& c : sfxclips) c.audioclip.Data();
    for (auto& c : dialogclips) c.audioclip.Data();
    for (auto& c : musicClip) c.Data();
}

void SoundManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// A volume of 1 gives 0 dB, 0.7 about -3.1 dB and 0.5 about -6 dB.
float SoundManager::VolumeToDecibels(float volume) {
    // Written as a negated test because any comparison with NaN is false, so NaN ends up here too.
    if (!(volume > 0)) return kSilentLevel;  // 0, negative or not a number
    if (volume > 1) volume = 1;
    float dB = 20.0f * std::log10(volume);
    // Tiny volumes can fall below the floor: 0.0000001 would give -140 dB and is raised to
    // kSilentLevel.
    return dB < kSilentLevel ? kSilentLevel : dB;
}

// A stored 1.5 is read as 1, and -0.2 or NaN as 0. Only the returned value is corrected, not the
// stored one, so the warning comes again at the next read.
float SoundManager::StoredVolume(const std::string& key) {
    float v = PlayerPrefs::GetFloat(key, 0);
    if (std::isnan(v) || v < 0 || v > 1) {
        float fixed = std::isnan(v) || v < 0 ? 0.0f : 1.0f;
        Log::Warning("SoundManager: stored volume \"" + key + "\" = " + std::to_string(v) +
                     " is outside 0..1; using " + std::to_string(fixed));
        return fixed;
    }
    return v;
}

void SoundManager::SetLevel(platform::AudioMixerGroup& group, const char* param, float dB) {
    platform::AudioMixer mixer = group.audioMixer();
    // A group without a mixer costs only a warning, so the caller goes on to set its other levels.
    if (!mixer) {
        Log::Warning(std::string("SoundManager: no mixer group for \"") + param + "\"");
        return;
    }
    mixer.SetFloat(param, dB);
}

// The one "SFX" volume drives environment, effects, voices and weather. The levels are set
// whatever was held silent before, which is why both flags are cleared at the end.
void SoundManager::SetAudioMixers() {
    float sfxDb = VolumeToDecibels(StoredVolume("SFX"));
    SetLevel(environment, "environment", sfxDb);
    SetLevel(sfx, "sfx", sfxDb);
    SetLevel(dialog, "dialogs", sfxDb);
    SetLevel(UI, "ui", VolumeToDecibels(StoredVolume("UI")));
    SetLevel(weather, "MasterVolume", sfxDb);
    SetLevel(Music, "music", VolumeToDecibels(StoredVolume("Music")));
    pausedSound_ = false;
    timelineMuted_ = false;
}

// Reads the volume back from PlayerPrefs, so the new value must be stored before this is called.
void SoundManager::ApplyStoredVolume(const std::string& key) {
    if (key == "SFX") {
        float dB = VolumeToDecibels(StoredVolume("SFX"));
        // During a pause the new value just stays stored; GameResumeSoundSetting reads it when the
        // game goes on.
        if (!pausedSound_) {
            SetLevel(environment, "environment", dB);
            SetLevel(sfx, "sfx", dB);
            SetLevel(dialog, "dialogs", dB);
        }
        // A pause does not silence the weather, so its level follows the new volume even then.
        SetLevel(weather, "MasterVolume", dB);
    } else if (key == "UI") {
        SetLevel(UI, "ui", VolumeToDecibels(StoredVolume("UI")));
    } else if (key == "Music") {
        if (!timelineMuted_) SetLevel(Music, "music", VolumeToDecibels(StoredVolume("Music")));
    } else {
        Log::Warning("SoundManager: \"" + key + "\" is not a volume");
    }
}

// The volume is linear and goes to the music mixer level without being stored, so the next call
// that applies the stored volume replaces it. Starting music this way also ends a timeline's
// silence.
void SoundManager::PlayBGMusic(const AudioClip& clip, float volume) {
    if (!bgm) {
        Log::Error("SoundManager: no music source (bgm)");
        return;
    }
    bgm->clip = clip;
    SetLevel(Music, "music", VolumeToDecibels(volume));
    timelineMuted_ = false;
    bgm->Play();
}

void SoundManager::PlayBGMusic(const AudioClip& clip) {
    PlayBGMusic(clip, StoredVolume("Music"));
}

// Does not check the index, so callers must pass one inside musicClip. The mixer level is
// untouched, so a timeline's silence stays in force.
void SoundManager::PlayMusicEntry(int a) {
    if (!bgm) {
        Log::Error("SoundManager: no music source (bgm)");
        return;
    }
    bgm->clip = musicClip[size_t(a)];
    bgm->Play();
}

void SoundManager::PlayBgMusic(int a) {
    // Checked before currentBgMusic changes, so a bad number leaves the playlist position as it
    // was.
    if (a < 0 || size_t(a) >= musicClip.size()) {
        Log::Error("SoundManager: no music entry " + std::to_string(a) + " (the playlist has " +
                   std::to_string(musicClip.size()) + ")");
        return;
    }
    currentBgMusic = a;
    PlayMusicEntry(a);
}

void SoundManager::ResumeBGmusic() {
    if (!bgm) {
        Log::Error("SoundManager: no music source (bgm)");
        return;
    }
    // Plays whatever clip the source already holds, without consulting the playlist position.
    bgm->Play();
}

void SoundManager::StopBGMusic() {
    if (bgm) bgm->Stop();
    Log::Debug("StopMusic");
}

void SoundManager::PlayNextMusic() {
    if (musicClip.empty()) {
        Log::Error("SoundManager: the playlist is empty");
        return;
    }
    int last = int(musicClip.size()) - 1;
    // With three entries the position goes 0, 1, 2 and back to 0; a position past the end also
    // goes to 0.
    currentBgMusic = currentBgMusic < last ? currentBgMusic + 1 : 0;
    // The position is an authored field and may start out negative: -5 becomes -4 above and 0
    // here.
    if (currentBgMusic < 0) currentBgMusic = 0;
    PlayMusicEntry(currentBgMusic);
}

void SoundManager::PlayPreviousMusic() {
    if (musicClip.empty()) {
        Log::Error("SoundManager: the playlist is empty");
        return;
    }
    int last = int(musicClip.size()) - 1;
    // With three entries, 0 wraps round to 2. A position of 7 becomes 6 and is then brought down
    // to 2.
    currentBgMusic = currentBgMusic < 1 ? last : currentBgMusic - 1;
    if (currentBgMusic > last) currentBgMusic = last;
    PlayMusicEntry(currentBgMusic);
}

// Without a source the result is false, so PlayPauseBGMusic then shows the play sprite.
bool SoundManager::ToggleBGMusic() {
    if (!bgm) {
        Log::Error("SoundManager: no music source (bgm)");
        return false;
    }
    if (bgm->isPlaying()) {
        bgm->Stop();
        return false;
    }
    bgm->Play();
    return true;
}

// Only the levels drop; the sources are not stopped. Music, interface and weather levels stay as
// they are.
void SoundManager::GamePauseSoundSetting() {
    SetLevel(environment, "environment", kSilentLevel);
    SetLevel(sfx, "sfx", kSilentLevel);
    SetLevel(dialog, "dialogs", kSilentLevel);
    pausedSound_ = true;
}

void SoundManager::GameResumeSoundSetting() {
    // Read afresh instead of restoring a remembered level, so a volume changed during the pause
    // takes effect here.
    float dB = VolumeToDecibels(StoredVolume("SFX"));
    SetLevel(environment, "environment", dB);
    SetLevel(sfx, "sfx", dB);
    SetLevel(dialog, "dialogs", dB);
    pausedSound_ = false;
}

// Has its own flag, apart from the pause's, so either silence can begin or end without disturbing
// the other.
void SoundManager::TimelineSoundSettingON() {
    SetLevel(Music, "music", kSilentLevel);
    timelineMuted_ = true;
}

void SoundManager::TimelineSoundSettingOff() {
    SetLevel(Music, "music", VolumeToDecibels(StoredVolume("Music")));
    timelineMuted_ = false;
}

// The number is a position in sfxclips; the entry's own Clip field is not consulted. The returned
// pointer leads into the table, so use it before the table can change. The op text only names the
// caller in the log.
const AudioClip* SoundManager::EffectClip(int a, const char* op) {
    if (a < 0 || size_t(a) >= sfxclips.size()) {
        Log::Error(std::string("SoundManager: ") + op + "(" + std::to_string(a) + "): the effect table has " +
                   std::to_string(sfxclips.size()) + " entries");
        return nullptr;
    }
    return &sfxclips[size_t(a)].audioclip;
}

void SoundManager::PlaySfxbyID(int a) {
    const AudioClip* c = EffectClip(a, "PlaySfxbyID");
    if (!c) return;
    if (!sfx_Source) {
        Log::Error("SoundManager: no effects source (sfx_Source)");
        return;
    }
    // Replaces the source's clip, whereas PlaySfx hands its clip to PlayOneShot and leaves this
    // field alone.
    sfx_Source->clip = *c;
    sfx_Source->Play();
}

void SoundManager::PlaySfx(const AudioClip& soundFX, float volume) {
    if (sfx_Source) sfx_Source->PlayOneShot(soundFX, volume);
}

// Shares the effect table with PlaySfxbyID but plays on the interface source.
void SoundManager::PlayUiClipByID(int a) {
    const AudioClip* c = EffectClip(a, "PlayUiClipByID");
    if (!c) return;
    if (!UI_Source) {
        Log::Error("SoundManager: no interface source (UI_Source)");
        return;
    }
    UI_Source->clip = *c;
    UI_Source->Play();
}

void SoundManager::PlayUIClip(const AudioClip& soundFX, float volume) {
    if (UI_Source) UI_Source->PlayOneShot(soundFX, volume);
}

void SoundManager::PlayVoicebyID(int a, float delay) {
    if (a < 0 || size_t(a) >= dialogclips.size()) {
        Log::Error("SoundManager: PlayVoicebyID(" + std::to_string(a) + "): the voice table has " +
                   std::to_string(dialogclips.size()) + " entries");
        return;
    }
    PlayVoiceWithDelay(dialogclips[size_t(a)].audioclip, delay);
}

void SoundManager::PlayVoiceWithDelay(const AudioClip& clip, float delay) {
    if (!dialog_Source) {
        Log::Error("SoundManager: no voice source (dialog_Source)");
        return;
    }
    // The clip is replaced at once, even when the delay puts off its start.
    dialog_Source->clip = clip;
    dialog_Source->PlayDelayed(delay);
}

// Takes its clip from the effect table, not the voice table, yet plays it on the voice source,
// replacing the clip set there.
void SoundManager::PlayBusClipByID(int a) {
    const AudioClip* c = EffectClip(a, "PlayBusClipByID");
    if (!c) return;
    if (!dialog_Source) {
        Log::Error("SoundManager: no voice source (dialog_Source)");
        return;
    }
    dialog_Source->clip = *c;
    dialog_Source->Play();
}

MINIMART_COMPONENT(SoundManager)
// What buttons and scene events may call by name.
MINIMART_METHODS(SoundManager) {
    // The strings are what callers by name look up, so they must stay as they are even if a C++
    // method is renamed.
    m("SetAudioMixers", &SoundManager::SetAudioMixers);
    m("PlayBgMusic", &SoundManager::PlayBgMusic);
    // The lambdas pick one overload and fill in arguments a caller by name cannot give: here the
    // stored music volume applies, below a voice delay of 0 and a clip volume of 1.
    m.Add<SoundManager, std::string>(
        "PlayBGMusic", [](SoundManager& s, std::string clip) { s.PlayBGMusic(AudioClip(clip)); });
    m("ResumeBGmusic", &SoundManager::ResumeBGmusic);
    m("StopBGMusic", &SoundManager::StopBGMusic);
    m("PlayNextMusic", &SoundManager::PlayNextMusic);
    m("PlayPreviousMusic", &SoundManager::PlayPreviousMusic);
    m("GamePauseSoundSetting", &SoundManager::GamePauseSoundSetting);
    m("GameResumeSoundSetting", &SoundManager::GameResumeSoundSetting);
    m("TimelineSoundSettingON", &SoundManager::TimelineSoundSettingON);
    m("TimelineSoundSettingOff", &SoundManager::TimelineSoundSettingOff);
    m.Add<SoundManager, int>("PlaySfxbyID", [](SoundManager& s, int a) { s.PlaySfxbyID(a); });
    m.Add<SoundManager, int>("PlayUiClipByID", [](SoundManager& s, int a) { s.PlayUiClipByID(a); });
    m.Add<SoundManager, int>("PlayBusClipByID", [](SoundManager& s, int a) { s.PlayBusClipByID(a); });
    m.Add<SoundManager, int>("PlayVoicebyID", [](SoundManager& s, int a) { s.PlayVoicebyID(a, 0); });
    m.Add<SoundManager, std::string>(
        "PlaySfx", [](SoundManager& s, std::string clip) { s.PlaySfx(AudioClip(clip), 1); });
    m.Add<SoundManager, std::string>(
        "PlayUIClip", [](SoundManager& s, std::string clip) { s.PlayUIClip(AudioClip(clip), 1); });
}
