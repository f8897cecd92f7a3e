// Long clips streamed from their files: the build's own music and weather beds
// (MINIMART_GENERATED_AUDIO_DIR), read a piece at a time and played from a ring
// of buffers on OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/app/Modules.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Generated(const std::string& relative) {
    return std::string(MINIMART_GENERATED_AUDIO_DIR) + "/" + relative;
}

std::shared_ptr<AudioClipData> Measure(const std::string& path) {
    std::string error;
    auto d = MeasureAudioFile(path, error);
    EXPECT_TRUE(d) << path << ": " << error;
    return d;
}

// Steps the engine for `seconds` of wall-clock time: the device plays in real time.
void PlayFor(Engine& engine, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        engine.Step(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TEST(AudioStream, LongOggClipsStreamAndShortClipsAreReadWhole) {
    struct Case {
        std::string file;
        bool streamed;
    };
    const Case cases[] = {
        {Generated("music/AisleStroll.ogg"), true},
        {Generated("weather/WeatherRain.ogg"), true},
        {Generated("sfx/ButtonClick1.wav"), false},
        {std::string(MINIMART_TEST_DATA) + "/audio/tone.ogg", false},
    };
    for (const Case& c : cases) {
        auto d = Measure(c.file);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->streamed, c.streamed) << c.file;
        EXPECT_TRUE(d->samples.empty()) << c.file;
    }
}

TEST(AudioStream, TheReaderGivesTheDecodedSamplesAndLoopsWithoutASeam) {
    const std::string file = Generated("weather/WeatherRain.ogg");
    std::string error;
    auto whole = LoadAudioFile(file, error);
    ASSERT_TRUE(whole) << error;
    auto clip = Measure(file);
    auto r = AudioStreamReader::Open(*clip, error);
    ASSERT_TRUE(r) << error;
    const size_t frames = whole->frames(), ch = size_t(whole->channels);
    ASSERT_EQ(r->frames(), frames);
    ASSERT_EQ(size_t(r->channels()), ch);

    auto expectSame = [&](const std::vector<int16_t>& got, size_t from, size_t count, const char* what) {
        for (size_t i = 0; i < count * ch; ++i) {
            size_t at = ((from + i / ch) % frames) * ch + i % ch;
            ASSERT_NEAR(got[i], whole->samples[at], 2) << what << ", sample " << i;
        }
    };
    // From the start, in ring-sized pieces.
    std::vector<int16_t> piece(8192 * ch);
    ASSERT_EQ(r->Read(piece.data(), 8192, false), 8192u);
    expectSame(piece, 0, 8192, "first piece");
    // Over the end of a loop: the last frames, then the first ones.
    ASSERT_TRUE(r->Seek(frames - 3000));
    ASSERT_EQ(r->Read(piece.data(), 8192, true), 8192u);
    expectSame(piece, frames - 3000, 8192, "across the loop");
    EXPECT_EQ(r->position(), 8192u - 3000u);
    // Without the loop it stops at the end.
    ASSERT_TRUE(r->Seek(frames - 3000));
    EXPECT_EQ(r->Read(piece.data(), 8192, false), 3000u);
    EXPECT_EQ(r->Read(piece.data(), 8192, false), 0u);
    EXPECT_FALSE(r->damaged());
}

TEST(AudioStream, ADamagedFileIsReportedAndReadAsFarAsItGoes) {
    testsupport::TempDir dir;
    const std::string src = Generated("weather/WeatherRain.ogg");
    std::string bytes;
    {
        std::ifstream in(src, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 100000u);
    // A stretch in the middle overwritten, as a bad disk or copy leaves it.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 30000; ++i) bytes[i] = char(i * 7);
    const std::string file = dir.file("Damaged.ogg");
    std::ofstream(file, std::ios::binary) << bytes;
    auto clip = Measure(file);
    ASSERT_TRUE(clip);
    std::string error;
    auto r = AudioStreamReader::Open(*clip, error);
    ASSERT_TRUE(r) << error;
    std::vector<int16_t> piece(8192 * size_t(r->channels()));
    size_t total = 0;
    for (size_t n; (n = r->Read(piece.data(), 8192, false)) > 0;) total += n;
    EXPECT_LT(total, r->frames());
    EXPECT_GT(total, r->frames() / 3);
    EXPECT_TRUE(r->damaged());
    EXPECT_NE(r->error().find("breaks off"), std::string::npos) << r->error();
    // A loop over it keeps going past the damage.
    ASSERT_TRUE(r->Seek(0));
    for (size_t i = 0; i < r->frames() / 8192 + 10; ++i) ASSERT_EQ(r->Read(piece.data(), 8192, true), 8192u);
}

// The window build's path: OpenAL Soft's null output plays in real time, so the ring
// must be refilled by the stream thread while the game steps its frames.
class AudioStreamDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        engine = std::make_unique<StandardEngine>(EngineConfig{
            .headless = false, .seed = 7, .contentDir = MINIMART_TEST_DATA, .dataDir = dir.str()});
        unsetenv("ALSOFT_DRIVERS");
        audio = AudioSystem::Find();
        ASSERT_NE(audio, nullptr);
        if (audio->IsSilent()) GTEST_SKIP() << "OpenAL Soft without its null output";
    }
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine;
    AudioSystem* audio = nullptr;
};

TEST_F(AudioStreamDevice, MusicPlaysOnFromTheRingWithoutHoldingTheTrack) {
    AudioSource* music = engine->CreateObject("Music")->AddComponent<AudioSource>();
    music->clip = AudioClip("AisleStroll");
    music->loop = true;
    music->Play();
    ASSERT_TRUE(music->isPlaying());
    // Twice the ring's 0.74 s without a frame, as in a scene load: the stream's own thread
    // has refilled it from the file on the way.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->time(), 1.2f);
    EXPECT_LT(music->time(), 3.0f);
    PlayFor(*engine, 0.5);
    EXPECT_GT(music->time(), 1.7f);
    auto& data = music->clip.Data();
    EXPECT_TRUE(data->streamed);
    EXPECT_TRUE(data->unread && data->samples.empty());  // never decoded whole
    auto now = audio->PlayingNow();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].streamed);
    // Paused, it holds its place; then goes on from there.
    music->Pause();
    float held = music->time();
    PlayFor(*engine, 0.3);
    EXPECT_NEAR(music->time(), held, 0.05f);
    EXPECT_TRUE(music->isPlaying());
    music->UnPause();
    PlayFor(*engine, 0.3);
    EXPECT_GT(music->time(), held + 0.15f);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(audio->backend().VoiceCount(), 0u);
}

TEST_F(AudioStreamDevice, AStreamLoopsOverItsEndOrEndsThere) {
    auto data = AudioClip("WeatherRain").Data();
    ASSERT_TRUE(data && data->streamed);
    AudioBackend& b = audio->backend();
    VoiceParams looping, once;
    looping.loop = true;
    const float nearEnd = data->length() - 0.3f;
    uint32_t loopId = b.StartVoice(data, looping, nearEnd);
    uint32_t onceId = b.StartVoice(data, once, nearEnd);
    ASSERT_TRUE(loopId && onceId);
    EXPECT_GT(b.VoiceOffset(loopId), nearEnd - 0.05f);
    PlayFor(*engine, 0.9);
    EXPECT_TRUE(b.VoiceAlive(loopId));
    EXPECT_GT(b.VoiceOffset(loopId), 0.2f);
    EXPECT_LT(b.VoiceOffset(loopId), 1.0f);
    EXPECT_FALSE(b.VoiceAlive(onceId));
    b.StopVoice(loopId);
    b.StopVoice(onceId);
}

TEST_F(AudioStreamDevice, AStreamWhoseFileWentAwayIsLoggedAndPlaysNothing) {
    const std::string file = dir.file("Gone.ogg");
    fs::copy_file(Generated("weather/WeatherWind.ogg"), file);
    audio->AddClipFolder(dir.str());
    AudioSource* src = engine->CreateObject("Speaker")->AddComponent<AudioSource>();
    src->clip = AudioClip("Gone");
    ASSERT_TRUE(src->clip.Data() && src->clip.Data()->streamed);
    fs::remove(file);
    LogCapture log;
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be streamed")) << "logged nothing";
    engine->Step(0.02f);
    EXPECT_TRUE(audio->PlayingNow().empty());
}
