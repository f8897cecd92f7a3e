/*
 * Checks how the stored volumes for music, effects and interface become decibel levels on the
 * mixers, and how clips, voices and the playlist behave on their audio sources. The fixture starts
 * an engine on a temporary folder, instantiates the SoundManager template and steps one frame,
 * after which the tests call the manager and read back preferences, mixer parameters and source
 * state. Starting again on the same folder stands for a later run, since the preferences outlive
 * the engine. The last tests come in from the outside, through the options panel, its sliders and
 * GameManager, and look for the same levels and sources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/GameManager.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundOptionsPanel.h"
#include "platform/app/Modules.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/weather/WeatherClock.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// The level in decibels expected for a volume of 0, where the logarithm has no finite value. As an
// amplitude it is 10^(-138.1551/20), about 1.2e-7, so it is tiny but not exactly zero.
constexpr float kSilent = -138.1551f;

// Mono samples at 1000 a second, all zero: 5 seconds makes 5000 of them. The tests tell such clips
// apart by name, and the length matters where playback has to last.
AudioClip Silence(const std::string& name, float seconds) {
    return AudioClip::Create(name, std::vector<int16_t>(size_t(seconds * 1000)), 1, 1000);
}

// The game's own SoundManager template, with its mixers and generated sounds.
class SoundManagerTest : public ::testing::Test {
protected:
    // Declared before the engine so that it is destroyed after it: the folder is still there while
    // the engine shuts down. It also stays the same across Boot() calls, which is what carries
    // preferences from one run to the next.
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine;
    // Not owned. It goes stale when the engine is replaced, so Boot() clears it and fetches it
    // anew.
    SoundManager* sm = nullptr;

    void SetUp() override { Boot(); }

    // Starts an engine on the same data folder (a later run when called again).
    void Boot(const std::function<void()>& beforeStart = {}) {
        sm = nullptr;
        // The old engine must be gone before the next is built. Plain assignment would construct
        // the new one first and have two alive at once.
        engine.reset();
        engine = std::make_unique<StandardEngine>(EngineConfig{.seed = 7, .dataDir = dir.str()});
        // Runs when the engine exists but the manager does not, so preferences written here are
        // what the manager finds when it starts.
        if (beforeStart) beforeStart();
        SceneObject* tpl = engine->templates().Get("SoundManager");
        ASSERT_NE(tpl, nullptr);
        Instantiate(*tpl);
        engine->Step(0.02f);  // Start runs
        sm = SoundManager::Instance;
        ASSERT_NE(sm, nullptr);
    }
    // Reads one mixer parameter back. The odd starting value matches no expected level, so a
    // failed read cannot pass for a real one.
    float Param(const char* group, const char* name) {
        AudioMixer m(group);
        float dB = 12345;
        EXPECT_TRUE(m.GetFloat(name, dB)) << name;
        return dB;
    }
    float Main(const char* name) { return Param("MainMixer", name); }
    float Weather() { return Param("WeatherMixer", "MasterVolume"); }
    // Steps whole frames of 0.02 s, dropping any remainder: 0.5 s is 25 steps.
    void Run(float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) engine->Step(0.02f);
    }
};

}  // namespace

// The data folder is new, so nothing is stored yet and the manager has to write the defaults
// itself. Full volume is 0 dB, and the one SFX value drives the environment, sfx and dialogs
// parameters as well as the weather mixer.
TEST_F(SoundManagerTest, FirstRunStoresTheDefaultsAndSetsTheLevels) {
    EXPECT_EQ(PlayerPrefs::GetInt("IsVolumeSet"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music"), 0.7f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFX"), 1.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("UI"), 1.0f);
    for (const char* p : {"environment", "sfx", "dialogs", "ui"}) EXPECT_FLOAT_EQ(Main(p), 0.0f) << p;
    EXPECT_FLOAT_EQ(Weather(), 0.0f);
    // 20 * log10(0.7) = -3.098.
    EXPECT_NEAR(Main("music"), -3.098f, 1e-3f);
}

TEST_F(SoundManagerTest, LaterRunsUseTheStoredVolumesAsTheyAre) {
    struct Case {
        float music, sfx, ui;
    };
    // 0 gives the silent level rather than minus infinity; out-of-range values are brought inside 0..1.
    const Case cases[] = {{0.5f, 0.25f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.1f}, {7.0f, -1.0f, 0.5f}};
    // Each case is a fresh start on the same folder, overwriting the volumes left by the case
    // before.
    for (const Case& c : cases) {
        Boot([&] {
            // Marks the volumes as already chosen, so the start must not put the defaults over the
            // values below.
            PlayerPrefs::SetInt("IsVolumeSet", 1);
            PlayerPrefs::SetFloat("Music", c.music);
            PlayerPrefs::SetFloat("SFX", c.sfx);
            PlayerPrefs::SetFloat("UI", c.ui);
        });
        // The expected conversion, worked out apart from the manager: 0.25 gives -12.04 dB, 7 is
        // clamped to 1 and gives 0 dB, -1 is clamped to 0 and gives the silent level.
        auto level = [](float v) {
            v = std::clamp(v, 0.0f, 1.0f);
            return v == 0 ? kSilent : 20 * std::log10(v);
        };
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music"), c.music);  // never rewritten
        EXPECT_NEAR(Main("music"), level(c.music), 1e-4f);
        for (const char* p : {"environment", "sfx", "dialogs"})
            EXPECT_NEAR(Main(p), level(c.sfx), 1e-4f) << p;
        EXPECT_NEAR(Weather(), level(c.sfx), 1e-4f);
        EXPECT_NEAR(Main("ui"), level(c.ui), 1e-4f);
    }
}

// All three volumes are below full, so a resume that simply went back to 0 dB would be caught.
TEST_F(SoundManagerTest, PauseSilencesEffectsAndVoicesAndResumeRestoresTheExactLevels) {
    Boot([] {
        PlayerPrefs::SetInt("IsVolumeSet", 1);
        PlayerPrefs::SetFloat("Music", 0.7f);
        PlayerPrefs::SetFloat("SFX", 0.35f);
        PlayerPrefs::SetFloat("UI", 0.6f);
    });
    float env = Main("environment"), fx = Main("sfx"), dlg = Main("dialogs"), ui = Main("ui"),
          music = Main("music"), weather = Weather();
    sm->GamePauseSoundSetting();
    for (const char* p : {"environment", "sfx", "dialogs"}) EXPECT_FLOAT_EQ(Main(p), kSilent) << p;
    EXPECT_FLOAT_EQ(Main("ui"), ui);
    EXPECT_FLOAT_EQ(Main("music"), music);
    // The weather mixer follows the SFX volume but is not part of the pause, so its level must not
    // move.
    EXPECT_FLOAT_EQ(Weather(), weather);
    sm->GameResumeSoundSetting();
    // Compared exactly, without a tolerance: resuming must give the very same float as before the
    // pause.
    EXPECT_EQ(Main("environment"), env);
    EXPECT_EQ(Main("sfx"), fx);
    EXPECT_EQ(Main("dialogs"), dlg);
    // The timeline mute is about the music only.
    sm->TimelineSoundSettingON();
    EXPECT_FLOAT_EQ(Main("music"), kSilent);
    sm->TimelineSoundSettingOff();
    EXPECT_EQ(Main("music"), music);
}

TEST_F(SoundManagerTest, LoadingScreenMusicLevelAndItsClip) {
    AudioClip loading = Silence("LoadingBed", 5);
    sm->PlayBGMusic(loading, 0.2f);
    // 20 * log10(0.2) = -13.979. The volume passed in applies to the mixer alone; the player's
    // stored 0.7 stays.
    EXPECT_NEAR(Main("music"), -13.979f, 1e-3f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music"), 0.7f);
    EXPECT_TRUE(sm->bgm->isPlaying());
    EXPECT_EQ(sm->bgm->clip.name(), "LoadingBed");
    // Without a volume argument the level goes back to the stored one, undoing the quieter setting
    // above.
    sm->PlayBGMusic(loading);
    EXPECT_NEAR(Main("music"), -3.098f, 1e-3f);
    sm->StopBGMusic();
    EXPECT_FALSE(sm->bgm->isPlaying());
    sm->ResumeBGmusic();
    EXPECT_TRUE(sm->bgm->isPlaying());
}

// With three clips, next from 2 gives 0 and previous from 0 gives 2. With a single clip both
// directions come back to 0.
TEST_F(SoundManagerTest, PlaylistWrapsBothWays) {
    struct Case {
        int clips, start;
        bool next;
        int expected;
    };
    const Case cases[] = {{3, 2, true, 0},  {3, 0, false, 2}, {3, 1, true, 2},
                          {3, 1, false, 0}, {1, 0, true, 0},  {1, 0, false, 0}};
    for (const Case& c : cases) {
        sm->musicClip.clear();
        for (int i = 0; i < c.clips; ++i) sm->musicClip.push_back(Silence("Track" + std::to_string(i), 10));
        sm->PlayBgMusic(c.start);
        // Moves playback off zero, so that the time check below proves a restart.
        Run(0.5f);
        c.next ? sm->PlayNextMusic() : sm->PlayPreviousMusic();
        EXPECT_EQ(sm->currentBgMusic, c.expected);
        EXPECT_EQ(sm->bgm->clip.name(), "Track" + std::to_string(c.expected));
        EXPECT_TRUE(sm->bgm->isPlaying());
        EXPECT_NEAR(sm->bgm->time(), 0.0f, 1e-6f);  // replayed from the start, even with one clip
    }
    struct Label {
        std::string text;
    } label;
    // The last case left a playlist of one clip, so the name shown is Track0. The name goes both
    // to the label's text and to bgMusicName.
    sm->ShowMusicName(&label);
    EXPECT_EQ(label.text, "Track0");
    EXPECT_EQ(sm->bgMusicName, "Track0");
}

TEST_F(SoundManagerTest, PlayPauseButtonTogglesAndOffersTheOppositeAction) {
    struct Image {
        std::string sprite;
    } button;
    sm->PlayBgMusic(0);
    // The sprites are passed as pause first, play second. Once the music has stopped, the button
    // shows the play sprite, and the second press reverses both.
    sm->PlayPauseBGMusic(&button, std::string("pause"), std::string("play"));
    EXPECT_FALSE(sm->bgm->isPlaying());
    EXPECT_EQ(button.sprite, "play");
    sm->PlayPauseBGMusic(&button, std::string("pause"), std::string("play"));
    EXPECT_TRUE(sm->bgm->isPlaying());
    EXPECT_EQ(button.sprite, "pause");
    EXPECT_EQ(sm->bgm->clip.name(), "AisleStroll");
}

TEST_F(SoundManagerTest, ByNumberPlayReplacesTheClipWhileOneShotsOverlap) {
    sm->PlaySfxbyID(Clip::woosh1);
    Run(0.1f);
    // The same clip as above, this time by its plain number, as the clip name checked further down
    // confirms.
    sm->PlaySfxbyID(11);
    EXPECT_NEAR(sm->sfx_Source->time(), 0.0f, 1e-6f);  // restarted, not doubled
    // Counts what is sounding on the effects source alone, so music and voices do not disturb the
    // numbers.
    auto onEffects = [&] {
        int n = 0;
        for (auto& p : AudioSystem::Find()->PlayingNow()) n += p.source == "SoundManager/Effects";
        return n;
    };
    EXPECT_EQ(onEffects(), 1);
    AudioClip ding = Silence("Ding", 1);
    sm->PlaySfx(ding, 0.8f);
    sm->PlaySfx(ding, 0.8f);
    EXPECT_EQ(sm->sfx_Source->OneShotCount(), 2u);
    // One clip played by number plus two one-shots. The one-shots neither stop that clip nor take
    // its place in the source.
    EXPECT_EQ(onEffects(), 3);
    EXPECT_EQ(sm->sfx_Source->clip.name(), "woosh1");
    // A voice by clip replaces the voice before it and waits out its delay.
    sm->PlayVoiceWithDelay(AudioClip("Thanks1"), 0.5f);
    // No frame has run since the delayed voice was requested, so this one takes over while the
    // other is still waiting.
    sm->PlayVoicebyID(SoundManager::trailerAttached, 0);
    EXPECT_EQ(sm->dialog_Source->clip.name(), "trailerAttached");
    EXPECT_TRUE(sm->dialog_Source->isPlaying());
}

TEST_F(SoundManagerTest, EveryEffectAndVoicePlaysThroughItsSourceAndGroup) {
    // Fatal on a mismatch, because the loop below indexes the list up to kClipCount.
    ASSERT_EQ(sm->sfxclips.size(), size_t(kClipCount));
    PlayerPrefs::SetFloat("UI", 0.5f);
    // Applies the preference written just above. At 0.5 the interface group differs from effects
    // at 1.0, so a source wired to the wrong group shows up in the levels below.
    sm->SetAudioMixers();
    for (int i = 0; i < kClipCount; ++i) {
        // Position in the list and clip number must agree, or a number would play some other
        // sound.
        EXPECT_EQ(int(sm->sfxclips[size_t(i)].Clip), i);
        sm->PlaySfxbyID(i);
        EXPECT_TRUE(sm->sfx_Source->isPlaying()) << i;
        EXPECT_TRUE(sm->sfx_Source->clip.IsLoaded()) << i;
        EXPECT_GT(sm->sfx_Source->clip.length(), 0.03f) << i;
        sm->PlayUiClipByID(i);
        EXPECT_TRUE(sm->UI_Source->isPlaying()) << i;
        // Takes the same clip numbers as the effects but plays them on the dialog source.
        sm->PlayBusClipByID(i);
        EXPECT_TRUE(sm->dialog_Source->isPlaying()) << i;
    }
    EXPECT_FLOAT_EQ(sm->sfx_Source->Level(), 1.0f);
    // Level() is linear, not decibels, so a stored 0.5 comes back as 0.5 after its trip through
    // the mixer.
    EXPECT_NEAR(sm->UI_Source->Level(), 0.5f, 1e-5f);
    EXPECT_EQ(sm->UI_Source->outputAudioMixerGroup.path(), "Master/UI");
    EXPECT_EQ(sm->bgm->outputAudioMixerGroup.path(), "Master/Music");
    EXPECT_NEAR(sm->bgm->Level(), 0.7f, 1e-5f);
    for (int v : {SoundManager::LetsGotoAttach, SoundManager::trailerAttached}) {
        sm->PlayVoicebyID(v, 0);
        EXPECT_TRUE(sm->dialog_Source->clip.IsLoaded()) << v;
    }
    for (const char* voice : {"Thanks1", "Thanks2", "Thanks3", "Happy1", "Happy2", "Happy3"})
        EXPECT_TRUE(AudioClip(voice).IsLoaded()) << voice;
    for (auto& m : sm->musicClip) EXPECT_GE(m.length(), 60.0f) << m.name();
    // Paused: effects play on but at the silent level.
    sm->GamePauseSoundSetting();
    // Less than a millionth rather than zero, since the silent level still leaves about 1.2e-7.
    EXPECT_LT(sm->sfx_Source->Level(), 1e-6f);
    EXPECT_NEAR(sm->UI_Source->Level(), 0.5f, 1e-5f);
}

TEST_F(SoundManagerTest, BadNumbersAndMissingSourcesAreLoggedNotFatal) {
    // Created after the fixture has booted, so start-up messages are not in the count.
    LogCapture log;
    sm->PlaySfxbyID(16);
    sm->PlayUiClipByID(-1);
    sm->PlayVoicebyID(2, 0);
    sm->PlayBgMusic(5);
    // One error for each of the four calls above: numbers past the end, a negative one, an unknown
    // voice and a track outside the playlist.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    sm->UI_Source = nullptr;
    sm->PlayUIClip(Silence("x", 1), 1);  // no source: nothing, quietly
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    sm->musicClip.clear();
    sm->PlayNextMusic();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "playlist is empty"));
}

// A scene that brings a second one (the store started on its own has its own copy)
// loses it: the first stays the instance.
TEST_F(SoundManagerTest, SurvivesSceneLoadsAndASecondOneRemovesItself) {
    EXPECT_EQ(sm->gameObject().scene(), &engine->persistentScene());
    SoundManager* first = sm;
    SceneObject* second = Instantiate(*engine->templates().Get("SoundManager"));
    // Checked before any frame runs: the second copy has to give way, switched off, while it is
    // being instantiated.
    EXPECT_EQ(SoundManager::Instance, first);
    EXPECT_FALSE(second->activeSelf());
    engine->Step(0.02f);
    EXPECT_EQ(SoundManager::Instance, first);
    EXPECT_EQ(engine->persistentScene().Find("SoundManager"), &first->gameObject());
    engine->Destroy(&first->gameObject());
    engine->Step(0.02f);
    // Destroying the manager must also clear the static pointer, or later callers would reach a
    // dead object.
    EXPECT_EQ(SoundManager::Instance, nullptr);
}

TEST_F(SoundManagerTest, OptionsPanelStoresAndAppliesVolumesAtOnce) {
    SceneObject* panelObj = engine->CreateObject("SoundOptions");
    auto* panel = panelObj->AddComponent<SoundOptionsPanel>();
    panel->Close();
    EXPECT_FALSE(panel->IsOpen());
    panel->Open();
    EXPECT_TRUE(panel->IsOpen());
    // Opening the panel loads the stored volume into its own value.
    EXPECT_FLOAT_EQ(panel->musicValue, 0.7f);
    panel->OnMusicVolumeChanged(0.5f);
    panel->OnUIVolumeChanged(0.0f);
    panel->OnSfxVolumeChanged(1.5f);  // a slider past its end counts as full
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music"), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("UI"), 0.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFX"), 1.0f);
    EXPECT_NEAR(Main("music"), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ(Main("ui"), kSilent);
    // While paused, effects stay silent until resume, which then uses the new volume.
    sm->GamePauseSoundSetting();
    // The new volume is stored and reaches the weather mixer at once, at 20 * log10(0.5) = -6.0206
    // dB, while the paused sfx level has to wait.
    panel->OnSfxVolumeChanged(0.5f);
    EXPECT_FLOAT_EQ(Main("sfx"), kSilent);
    EXPECT_NEAR(Weather(), -6.0206f, 1e-3f);
    sm->GameResumeSoundSetting();
    EXPECT_NEAR(Main("sfx"), -6.0206f, 1e-3f);
    // A later run keeps the player's choice.
    Boot();
    // The panel went with the engine that Boot() replaced, so from here on only preferences and
    // mixer levels are read.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Music"), 0.5f);
    EXPECT_NEAR(Main("music"), -6.0206f, 1e-3f);
}

TEST_F(SoundManagerTest, GameManagerPlaysDanceMusicAndInterfaceClicks) {
    SceneObject* gmObj = engine->CreateObject("GM");
    auto* gm = gmObj->AddComponent<GameManager>();
    auto* dance = engine->CreateObject("DanceMusic")->AddComponent<AudioSource>();
    gm->danceAD = dance;
    gm->PlayDanceMusic(AudioClip("DanceFunk"));
    EXPECT_TRUE(dance->isPlaying());
    EXPECT_EQ(dance->clip.name(), "DanceFunk");
    // Lets the first dance play on a little, so that a time of zero shows the second began from
    // its start.
    Run(0.2f);
    gm->PlayDanceMusic(AudioClip("DanceDisco"));
    EXPECT_NEAR(dance->time(), 0.0f, 1e-6f);
    gm->StopDanceMusic();
    EXPECT_FALSE(dance->isPlaying());
    gm->PlayUISoundWithClick(AudioClip("ButtonClick1"));
    // The click goes through the sound manager's interface source as a one-shot, not through the
    // dance source.
    EXPECT_EQ(sm->UI_Source->OneShotClips(), std::vector<std::string>{"ButtonClick1"});
}

TEST_F(SoundManagerTest, OptionsPanelSlidersShowAndChangeTheStoredVolumes) {
    SceneObject* panelObj = engine->CreateObject("SoundOptions");
    // Switched off first, so the panel does not come to life before its sliders are assigned.
    panelObj->SetActive(false);
    auto* panel = panelObj->AddComponent<SoundOptionsPanel>();
    auto* music = engine->CreateObject("Music", &panelObj->transform())->AddComponent<Slider>();
    auto* fx = engine->CreateObject("Effects", &panelObj->transform())->AddComponent<Slider>();
    auto* ui = engine->CreateObject("Interface", &panelObj->transform())->AddComponent<Slider>();
    panel->musicSlider = music;
    panel->sfxSlider = fx;
    panel->uiSlider = ui;
    panel->Open();
    EXPECT_FLOAT_EQ(music->value(), 0.7f);
    EXPECT_FLOAT_EQ(fx->value(), 1.0f);
    // Moving the slider alone must store the preference and set the mixer: 20 * log10(0.25) =
    // -12.041.
    fx->SetValue(0.25f);  // as a drag would
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SFX"), 0.25f);
    EXPECT_NEAR(Main("sfx"), -12.041f, 1e-3f);
    ui->SetValue(0.0f);
    EXPECT_FLOAT_EQ(Main("ui"), kSilent);
    panel->Close();
    panel->Open();  // opening again binds nothing twice
    music->SetValue(0.5f);
    EXPECT_NEAR(Main("music"), -6.0206f, 1e-3f);
    // A second listener would handle each drag twice, and one more would pile up with every
    // opening.
    EXPECT_EQ(music->onValueChanged.Count(), 1u);
}
