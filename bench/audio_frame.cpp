// The audio system's share of a frame: sources with a clip and one-shots,
// ticked through their mixer groups (silent backend, so only our own work counts),
// decoding of a clip file, and what streaming the music costs against reading it whole.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include "platform/app/Modules.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace platform;

static void BM_AudioFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "minimart-bench-audio";
    std::filesystem::create_directories(dir);
    StandardEngine engine{EngineConfig{.dataDir = dir.string()}};
    AudioClip clip = AudioClip::Create("bed", std::vector<int16_t>(44100 * 2), 1, 44100);
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = engine.CreateObject("Source" + std::to_string(i))->AddComponent<AudioSource>();
        s->outputAudioMixerGroup = AudioMixerGroup("MainMixer", i % 2 ? "Master/SFX" : "Master/Music");
        s->clip = clip;
        s->loop = true;
        s->Play();
        s->PlayOneShot(clip, 0.5f);
    }
    for (auto _ : state) engine.Step(0.016f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AudioFrame)->Arg(4)->Arg(32)->Arg(128);

static void BM_DecodeMusicOgg(benchmark::State& state) {
    std::string path = std::string(MINIMART_GENERATED_AUDIO_DIR) + "/music/DanceDisco.ogg";
    for (auto _ : state) {
        std::string error;
        auto d = LoadAudioFile(path, error);
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DecodeMusicOgg)->Unit(benchmark::kMillisecond);

static void BM_DecodeVoiceOgg(benchmark::State& state) {
    std::string path = std::string(MINIMART_CONTENT_DIR) + "/audio/voices/Thanks3.ogg";
    for (auto _ : state) {
        std::string error;
        auto d = LoadAudioFile(path, error);
        // As for the WAV, a failed load shows up as an error and not as a timing.
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DecodeVoiceOgg)->Unit(benchmark::kMillisecond);

// Decoding the music the way the stream thread does, one ring buffer at a time; the
// counter is how many times faster than it plays.
static void BM_StreamMusicPieces(benchmark::State& state) {
    std::string error;
    auto clip = MeasureAudioFile(std::string(MINIMART_GENERATED_AUDIO_DIR) + "/music/AisleStroll.ogg", error);
    auto reader = clip ? AudioStreamReader::Open(*clip, error) : nullptr;
    if (!reader) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<int16_t> piece(8192 * size_t(reader->channels()));
    size_t frames = 0;
    for (auto _ : state) {
        frames += reader->Read(piece.data(), 8192, true);
        benchmark::DoNotOptimize(piece.data());
    }
    state.counters["realtime_x"] =
        benchmark::Counter(double(frames) / reader->frequency(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamMusicPieces)->Unit(benchmark::kMicrosecond);

// Starting the store's music on a device (OpenAL Soft's null output): streamed (0), as the
// game does, or read whole and uploaded (1), as it did. held_bytes: samples kept for it.
static void BM_StartMusicOnDevice(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto dir = std::filesystem::temp_directory_path() / "minimart-bench-audio";
    std::filesystem::create_directories(dir);
    StandardEngine engine{EngineConfig{.headless = false, .dataDir = dir.string()}};
    unsetenv("ALSOFT_DRIVERS");
    AudioSystem* audio = AudioSystem::Find();
    if (!audio || audio->IsSilent()) {
        state.SkipWithError("no OpenAL null output");
        return;
    }
    const bool whole = state.range(0) == 1;
    std::string error;
    const std::string file = std::string(MINIMART_GENERATED_AUDIO_DIR) + "/music/AisleStroll.ogg";
    double held = 0;
    for (auto _ : state) {
        auto clip = MeasureAudioFile(file, error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            return;
        }
        clip->name = "AisleStroll";
        clip->streamed = !whole;
        uint32_t id = audio->backend().StartVoice(clip, VoiceParams{}, 0);
        benchmark::DoNotOptimize(id);
        held = whole ? double(clip->frames()) * clip->channels * 2 : 4.0 * 8192 * clip->channels * 2;
        state.PauseTiming();
        audio->backend().StopVoice(id);
        state.ResumeTiming();
    }
    state.counters["held_bytes"] = held;
}
BENCHMARK(BM_StartMusicOnDevice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
