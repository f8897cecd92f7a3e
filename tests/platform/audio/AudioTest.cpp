/*
 * Checks the audio layer from mixer arithmetic to playback. The AudioTest fixture builds a
 * headless engine, whose silent backend keeps time without a device, so playback moves on only as
 * a test steps the engine. Sources take their loudness from their own volume, their mixer group
 * and their distance to the listener, and mixers and clips are reached by name through light
 * handles. The two tests outside the fixture need something else: one feeds parsed JSON straight
 * to the mixer reader, the other starts an engine that is not headless to run the OpenAL path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/app/Modules.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A clip of `seconds` of silence made in memory.
AudioClip Silence(const std::string& name, float seconds, int rate = 1000) {
    // The samples are zero-initialised, hence silent. With one channel a sample is a frame, so 0.5
    // s at the default rate is 500 samples.
    return AudioClip::Create(name, std::vector<int16_t>(size_t(seconds * float(rate))), 1, rate);
}

class AudioTest : public ::testing::Test {
protected:
    // Declared before the engine because the engine's initialiser calls dir.str(). Members are
    // destroyed in reverse, so the engine is gone before its folder object.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .contentDir = MINIMART_TEST_DATA, .dataDir = dir.str()}};
    AudioSystem& audio() { return *AudioSystem::Find(); }

    // The object's name matters to callers: PlayingNow reports it as the source of a sound.
    AudioSource* NewSource(const std::string& name = "Speaker") {
        return engine.CreateObject(name)->AddComponent<AudioSource>();
    }
    // Advances in whole frames: 0.3 s at 0.02 s is 15 steps. Rounding matters, as the float
    // quotient may fall just under a whole number and a plain cast would then lose a frame.
    void Run(float seconds, float dt = 0.02f) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) engine.Step(dt);
    }
};

}  // namespace

TEST_F(AudioTest, HeadlessEngineRunsTheSilentBackend) {
    ASSERT_NE(AudioSystem::Find(), nullptr);
    EXPECT_TRUE(audio().IsSilent());
    EXPECT_STREQ(audio().BackendName(), "silent");
}

TEST_F(AudioTest, GroupLevelIsVolumeTimesTheGainsOfTheGroupAndItsParents) {
    // The first three are decibels for the mixer's parameters; volume is the source's own linear
    // factor.
    struct Case {
        float master, sfx, steps, volume;
    };
    // Row three, for example, expects 0.5 * 0.1 = 0.05, as -20 dB is a factor of 0.1. The +6 row
    // expects about 2, so a level is not capped at 1.
    const Case cases[] = {
        {0, 0, 0, 1}, {-6, 0, 0, 1},         {0, -20, 0, 0.5f}, {-3.098f, -12, -6, 0.8f},
        {6, 0, 0, 1}, {0, -138.1551f, 0, 1}, {-200, 0, 0, 1},
    };
    AudioSource* src = NewSource();
    // Steps lies two levels below Master, so three gains multiply into the source's level.
    src->outputAudioMixerGroup = AudioMixerGroup("TestMixer", "Master/SFX/Steps");
    AudioMixer mixer = AudioMixer::Load("TestMixer");
    ASSERT_TRUE(mixer.IsLoaded());
    for (const Case& c : cases) {
        // All three parameters are set on each pass, because the mixer keeps the values of the row
        // before.
        ASSERT_TRUE(mixer.SetFloat("master", c.master));
        ASSERT_TRUE(mixer.SetFloat("sfx", c.sfx));
        ASSERT_TRUE(mixer.SetFloat("steps", c.steps));
        src->volume = c.volume;
        // Decibels here are amplitude, hence the division by 20. At or below the floor the gain is
        // exactly zero, not a tiny power of ten.
        auto g = [](float dB) { return dB <= kMinDecibels ? 0.0f : std::pow(10.0f, dB / 20.0f); };
        float expected = c.volume * g(c.master) * g(c.sfx) * g(c.steps);
        EXPECT_NEAR(src->Level(), expected, 1e-6f) << c.master << " " << c.sfx << " " << c.steps;
    }
    // The value read back is the one set (within the mixer's range).
    float dB = 0;
    ASSERT_TRUE(mixer.SetFloat("sfx", -138.1551f));
    ASSERT_TRUE(mixer.GetFloat("sfx", dB));
    EXPECT_FLOAT_EQ(dB, -138.1551f);
    // A group's authored volume counts too, and ClearFloat returns to it.
    mixer.SetFloat("master", 0);
    // Gives ClearFloat a value to drop: 0 dB differs from the authored -6 dB.
    mixer.SetFloat("music", 0);
    ASSERT_TRUE(mixer.ClearFloat("music"));
    // About 0.501. This holds only with Master back at 0 dB, since the last table row left it near
    // silence and its gain counts here too.
    EXPECT_NEAR(AudioMixerGroup("TestMixer", "Master/Music").Gain(), std::pow(10.0f, -6 / 20.0f), 1e-6f);
}

TEST_F(AudioTest, EveryFieldNamingAMixerSharesItsParameters) {
    // One handle is constructed by name and one comes from Load; both must reach the same
    // parameters.
    AudioMixer a("TestMixer"), b = AudioMixer::Load("TestMixer");
    AudioMixerGroup music("TestMixer", "Master/Music");
    ASSERT_TRUE(a.SetFloat("music", -12));
    float dB = 0;
    ASSERT_TRUE(b.GetFloat("music", dB));
    EXPECT_FLOAT_EQ(dB, -12);
    EXPECT_TRUE(music.audioMixer() == a);
    EXPECT_FLOAT_EQ(music.Volume(), -12);
}

TEST_F(AudioTest, BadParameterValuesAreRefusedOrKeptInRange) {
    AudioMixer m = AudioMixer::Load("TestMixer");
    // Must be in place before the calls whose messages it is asked about.
    LogCapture log;
    EXPECT_FALSE(m.SetFloat("nope", 0));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no exposed parameter 'nope'"));
    // NaN compares false with both limits, so it cannot be brought into range and is refused,
    // unlike the infinity below.
    EXPECT_FALSE(m.SetFloat("sfx", std::nanf("")));
    float dB = 1;
    ASSERT_TRUE(m.SetFloat("sfx", -INFINITY));
    m.GetFloat("sfx", dB);
    EXPECT_EQ(dB, kMinDecibels);
    // Compared exactly, because the floor means true silence.
    EXPECT_EQ(AudioMixerGroup("TestMixer", "Master/SFX").Gain(), 0.0f);
    ASSERT_TRUE(m.SetFloat("sfx", 60));
    m.GetFloat("sfx", dB);
    EXPECT_EQ(dB, kMaxDecibels);
}

TEST_F(AudioTest, FindMatchingGroupsByPath) {
    AudioMixer m = AudioMixer::Load("TestMixer");
    // Reduces groups to their paths; comparing the vectors then checks order as well as content.
    auto names = [](const std::vector<AudioMixerGroup>& gs) {
        std::vector<std::string> out;
        for (auto& g : gs) out.push_back(g.path());
        return out;
    };
    EXPECT_EQ(names(m.FindMatchingGroups("Master/Weather")), std::vector<std::string>{"Master/Weather"});
    // A match brings the groups below it along, the parent first.
    EXPECT_EQ(names(m.FindMatchingGroups("Master/SFX")),
              (std::vector<std::string>{"Master/SFX", "Master/SFX/Steps"}));
    // A bare group name matches without its path from the root.
    EXPECT_EQ(names(m.FindMatchingGroups("Weather")), std::vector<std::string>{"Master/Weather"});
    EXPECT_TRUE(m.FindMatchingGroups("Master/Wea").empty());  // whole names only
    auto g = m.FindMatchingGroups("Master/Weather");
    // Fatal on failure, since the lines below index the first element.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].name(), "Weather");
    EXPECT_TRUE(g[0].IsValid());
}

TEST_F(AudioTest, MissingOrBrokenMixerResourcesAreReported) {
    struct Case {
        const char* name;
        const char* logged;
    };
    // The last name ends in a mixer that does load elsewhere, but a name with path parts is
    // refused before that can matter.
    const Case cases[] = {
        {"NoSuchMixer", "no mixer named 'NoSuchMixer'"},
        {"BadParent", "parent 'Nowhere' is not declared"},
        {"NotJson", "not valid JSON"},
        {"../mixers/TestMixer", "is not a mixer name"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each row, so that one row's error cannot satisfy the next.
        LogCapture log;
        AudioMixer m = AudioMixer::Load(c.name);
        EXPECT_FALSE(m) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
    }
    // A group on a missing mixer plays unattenuated and setting through it logs, not crashes.
    LogCapture log;
    AudioMixer missing("NoSuchMixer");
    EXPECT_FALSE(missing.SetFloat("music", -6));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not loaded"));
    EXPECT_EQ(AudioMixerGroup("NoSuchMixer", "Master").Gain(), 1.0f);
}

TEST(AudioMixerData, RejectsMalformedDescriptions) {
    // All of these parse as JSON, so the refusal must come from the content: no groups, an empty
    // list, two roots, twin names under one parent, a volume that is text, a parameter for an
    // undeclared group, and a name holding the path separator.
    const char* docs[] = {
        R"({})",
        R"({"groups": []})",
        R"({"groups": [{"name": "Master"}, {"name": "Other"}]})",
        R"({"groups": [{"name": "Master"}, {"name": "A", "parent": "Master"}, {"name": "A", "parent": "Master"}]})",
        R"({"groups": [{"name": "Master", "volume": "loud"}]})",
        R"({"groups": [{"name": "Master"}], "exposed": [{"name": "x", "group": "Master/None"}]})",
        R"({"groups": [{"name": "Ma/ster"}]})",
    };
    for (const char* d : docs) {
        std::string error;
        EXPECT_EQ(AudioMixerData::FromJson("m", nlohmann::json::parse(d), error), nullptr) << d;
        EXPECT_FALSE(error.empty()) << d;
    }
}

TEST_F(AudioTest, ClipsDecodeFromWavAndOggAndAreFoundByName) {
    // WAV in three encodings, written to a folder the audio system is told about.
    std::vector<int16_t> stereo(2 * 4410, 1000);
    // 8820 interleaved values in two channels are 4410 frames, or 0.1 s at 44.1 kHz.
    ASSERT_TRUE(WriteWav(dir.file("Stereo16.wav"), stereo, 2, 44100));
    {
        // 8-bit mono, 100 frames at 8 kHz.
        std::ofstream f(dir.file("Mono8.wav"), std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data header make 36, plus 100 of samples. The byte rate equals the sample rate
        // because a frame is one byte.
        f.write("RIFF", 4), u32(36 + 100), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(8000),
            u32(8000), u16(1), u16(8), f.write("data", 4), u32(100);
        for (int i = 0; i < 100; ++i) f.put(char(200));
    }
    // The files are in the temporary folder, so it has to be registered before they are looked up
    // by name, without extension.
    audio().AddClipFolder(dir.str());
    AudioClip s = AudioClip::Load("Stereo16");
    ASSERT_TRUE(s.IsLoaded());
    EXPECT_EQ(s.channels(), 2);
    EXPECT_EQ(s.frequency(), 44100);
    EXPECT_NEAR(s.length(), 0.1f, 1e-4f);
    AudioClip m = AudioClip::Load("Mono8");
    ASSERT_TRUE(m.IsLoaded());
    EXPECT_NEAR(m.length(), 100.0f / 8000, 1e-5f);
    // Looking a clip up reads its header; the samples come when something plays it, and
    // go again once a device holds its own copy.
    EXPECT_TRUE(m.Data()->samples.empty());
    // Samples() decodes on demand, while the plain samples field read above only shows what is
    // held at the moment.
    ASSERT_EQ(m.Data()->Samples().size(), 100u);
    // 8-bit WAV is unsigned around 128, so 200 becomes 72, and scaling to 16 bits gives 18432.
    EXPECT_EQ(m.Data()->Samples()[0], (200 - 128) << 8);
    m.Data()->ReleaseSamples();
    EXPECT_TRUE(m.Data()->samples.empty());
    EXPECT_NEAR(m.length(), 100.0f / 8000, 1e-5f);
    // Counts values over both channels, not frames.
    EXPECT_EQ(s.Data()->Samples().size(), stereo.size());
    // OGG through stb_vorbis (tests/platform/audio/data/audio/tone.ogg, 0.25 s at 22.05 kHz).
    AudioClip o = AudioClip::Load("tone");
    ASSERT_TRUE(o.IsLoaded());
    EXPECT_EQ(o.name(), "tone");
    EXPECT_EQ(o.frequency(), 22050);
    EXPECT_NEAR(o.length(), 0.25f, 0.01f);
    EXPECT_EQ(o.Data()->Samples().size(), o.Data()->frames() * size_t(o.channels()));
}

TEST_F(AudioTest, DamagedAndMissingClipsAreLoggedAndPlayNothing) {
    {
        // The inner scope closes the stream, so the bytes are on disk before the clip is loaded.
        std::ofstream f(dir.file("Broken.wav"), std::ios::binary);
        // The RIFF and WAVE marks are right and the sizes add up, but the only chunk is junk, so a
        // reader reaches the end without a format.
        const char bytes[] = "RIFF\x10\0\0\0WAVEjunk\x04\0\0\0abcd";
        // The length is given because the text holds zero bytes; the literal's own terminator is
        // left off.
        f.write(bytes, sizeof bytes - 1);
    }
    {
        std::ofstream f(dir.file("Fake.ogg"), std::ios::binary);
        f << "OggS but not really";
    }
    audio().AddClipFolder(dir.str());
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {{"Broken", "cannot be read: no fmt chunk"},
                          {"Fake", "not a readable Ogg Vorbis stream"},
                          {"Nowhere", "no clip named 'Nowhere'"}};
    AudioSource* src = NewSource();
    for (const Case& c : cases) {
        // Opened before the clip is named, so the error counts whether the lookup or Play reports
        // it.
        LogCapture log;
        src->clip = AudioClip(c.name);
        src->Play();
        EXPECT_FALSE(src->isPlaying()) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
        // The engine must also get through a frame after the failed Play.
        engine.Step(0.02f);
    }
}

TEST_F(AudioTest, SilentBackendKeepsTimeAndEndsClips) {
    AudioSource* src = NewSource();
    src->clip = Silence("half", 0.5f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Run(0.3f);
    EXPECT_TRUE(src->isPlaying());
    // The tolerance is one and a half frames.
    EXPECT_NEAR(src->time(), 0.3f, 0.03f);
    Run(0.3f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(audio().PlayingNow().empty());
    // Looping keeps going; Stop ends it.
    src->loop = true;
    src->Play();
    Run(1.3f);
    EXPECT_TRUE(src->isPlaying());
    // 1.3 s through a 0.5 s clip wraps twice, so the time reported is the place within the clip,
    // not the total played.
    EXPECT_LT(src->time(), 0.5f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SoundRunsInRealTimeWhileTheGameIsPaused) {
    AudioSource* src = NewSource();
    src->clip = Silence("half", 0.5f);
    src->PlayDelayed(0.2f);
    EXPECT_TRUE(src->isPlaying());  // waiting out its delay counts as playing
    EXPECT_TRUE(audio().PlayingNow().empty());
    // At this scale 0.1 s of frames is only 0.0001 s of game time, so a delay counted in game time
    // would not run out below.
    Time::SetTimeScale(0.001f);
    Run(0.1f);
    EXPECT_TRUE(audio().PlayingNow().empty());
    // 0.26 s have now passed in all, beyond the 0.2 s delay but well inside the clip.
    Run(0.16f);
    auto now = audio().PlayingNow();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].clip, "half");
    EXPECT_EQ(now[0].source, "Speaker");
    Run(0.6f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, PlayRestartsTheClipWhileOneShotsOverlap) {
    AudioSource* src = NewSource();
    src->clip = Silence("long", 2);
    src->Play();
    Run(0.5f);
    src->Play();
    // The second Play rewinds the clip in place; the single entry below shows no second copy was
    // started.
    EXPECT_NEAR(src->time(), 0.0f, 1e-6f);
    EXPECT_EQ(audio().PlayingNow().size(), 1u);
    // One-shots leave the assigned clip alone and stack up.
    AudioClip shot = Silence("shot", 0.3f);
    src->PlayOneShot(shot, 0.5f);
    src->PlayOneShot(shot, 0.5f);
    EXPECT_EQ(src->OneShotCount(), 2u);
    auto now = audio().PlayingNow();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[1].clip, "shot");
    EXPECT_TRUE(now[1].oneShot);
    EXPECT_FLOAT_EQ(now[1].gain, 0.5f);
    // Outlasts the 0.3 s shots but not the 2 s clip, which was restarted at zero.
    Run(0.4f);
    EXPECT_EQ(src->OneShotCount(), 0u);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioTest, InactiveSourcesStopAndDoNotStart) {
    AudioSource* src = NewSource();
    src->clip = Silence("long", 2);
    src->Play();
    src->PlayOneShot(Silence("shot", 1));
    // Deactivating ends the main clip and the one-shots at once, without waiting for a step.
    src->gameObject().SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->OneShotCount(), 0u);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    src->gameObject().SetActive(true);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    engine.Destroy(&src->gameObject());
    // The list is checked only after a frame has followed the Destroy call.
    engine.Step(0.02f);
    EXPECT_TRUE(audio().PlayingNow().empty());
}

TEST_F(AudioTest, PlayOnAwakeAndSceneFieldsLoadTheSource) {
    auto* tpl = engine.templates().Define("Radio", nlohmann::json::parse(R"({
        "name": "Radio",
        "components": [{"type": "AudioSource", "fields": {
            "clip": {"name": "tone"}, "loop": true, "playOnAwake": true, "volume": 0.5,
            "outputAudioMixerGroup": {"mixer": "TestMixer", "group": "Master/Music"}}}]})"));
    ASSERT_NE(tpl, nullptr);
    SceneObject* radio = Instantiate(*tpl);
    auto* src = radio->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    // Neither Play nor a step has run: instantiating the template is enough for playOnAwake to
    // start it.
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->loop);
    EXPECT_EQ(src->clip.name(), "tone");
    // 0.5 times the authored -6 dB of Music, about 0.25.
    EXPECT_NEAR(src->Level(), 0.5f * std::pow(10.0f, -6 / 20.0f), 1e-6f);
}

TEST_F(AudioTest, DistanceToTheListenerLowersPlacedSources) {
    SceneObject* ears = engine.CreateObject("Ears");
    ears->AddComponent<AudioListener>();
    AudioSource* src = NewSource();
    // Fully placed in space, so distance counts in full; at 0 it is ignored, as shown further
    // down.
    src->spatialBlend = 1;
    src->minDistance = 2;
    src->transform().SetPosition({0, 0, 8});
    EXPECT_NEAR(src->OutputGain(), 0.25f, 1e-6f);  // 2 / 8
    src->transform().SetPosition({0, 0, 1});
    EXPECT_NEAR(src->OutputGain(), 1.0f, 1e-6f);  // inside minDistance
    src->spatialBlend = 0;
    src->transform().SetPosition({0, 0, 100});
    EXPECT_NEAR(src->OutputGain(), 1.0f, 1e-6f);  // 2D sources ignore distance
    src->mute = true;
    EXPECT_EQ(src->OutputGain(), 0.0f);
}

// OpenAL Soft's null output: the device path runs for real without a sound card.
TEST(AudioOpenAL, TheDeviceBackendPlaysTheSameWay) {
    // Set before the engine is built, because the driver choice is read when OpenAL starts up.
    setenv("ALSOFT_DRIVERS", "null", 1);
    testsupport::TempDir dir;
    StandardEngine engine{
        EngineConfig{.headless = false, .seed = 7, .contentDir = MINIMART_TEST_DATA, .dataDir = dir.str()}};
    AudioSystem* audio = AudioSystem::Find();
    ASSERT_NE(audio, nullptr);
    // Cleared once the engine has its device, so later tests in this process do not inherit it.
    unsetenv("ALSOFT_DRIVERS");
    if (audio->IsSilent()) GTEST_SKIP() << "OpenAL Soft without its null output";
    EXPECT_STREQ(audio->BackendName(), "OpenAL");
    AudioSource* src = engine.CreateObject("Speaker")->AddComponent<AudioSource>();
    src->clip = AudioClip::Load("tone");
    src->outputAudioMixerGroup = AudioMixerGroup("TestMixer", "Master/Music");
    src->Play();
    src->PlayOneShot(src->clip, 0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->OneShotCount(), 1u);
    engine.Step(0.02f);
    // The main clip and the one-shot count separately although they share one clip; a single frame
    // is far shorter than the 0.25 s tone.
    EXPECT_EQ(audio->PlayingNow().size(), 2u);
    src->StopAll();
    EXPECT_FALSE(src->isPlaying());
}
