// The audio system's share of a frame: sources with a clip and one-shots,
// ticked through their mixer groups (silent backend, so only our own work counts),
// and decoding of a clip file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace platform;

static void BM_AudioFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "minimart-bench-audio";
    std::filesystem::create_directories(dir);
    Engine engine{EngineConfig{true, 1, "", dir.string(), ""}};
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
        if (!d) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_DecodeVoiceOgg)->Unit(benchmark::kMillisecond);
