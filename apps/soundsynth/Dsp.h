#pragma once
// Small signal toolkit for the game's synthesised sounds: oscillators, noise,
// filters, envelopes, a room reverb, mixing and loudness matching.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

inline size_t Frames(float seconds) {
    return size_t(std::lround(double(seconds) * kRate));
}
inline float MidiToHz(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}
inline float DbToGain(float dB) {
    return std::pow(10.0f, dB / 20.0f);
}

// A sound under construction: 1 or 2 channels of float samples in -1..1.
struct Sound {
    int channels = 1;
    std::vector<float> left, right;  // right is empty for mono

    explicit Sound(int ch = 1, size_t frames = 0) : channels(ch), left(frames), right(ch == 2 ? frames : 0) {}
    size_t frames() const { return left.size(); }
    void Resize(size_t n) {
        left.resize(n);
        if (channels == 2) right.resize(n);
    }
    // Adds a mono signal at `start` frames with a pan of -1 (left) .. 1 (right).
    void Add(const std::vector<float>& mono, size_t start, float gain = 1, float pan = 0);
};

class Rng {
public:
    explicit Rng(uint32_t seed) : gen_(seed) {}
    float Uniform(float a = -1, float b = 1) { return std::uniform_real_distribution<float>(a, b)(gen_); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen_); }
    bool Chance(float p) { return Uniform(0, 1) < p; }

private:
    std::mt19937 gen_;
};

// RBJ biquad. Coefficients may be changed between samples for sweeps.
class Biquad {
public:
    void LowPass(float freq, float q = 0.7071f);
    void HighPass(float freq, float q = 0.7071f);
    void BandPass(float freq, float q);  // 0 dB peak gain
    float Process(float x) {
        float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    void Set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

class OnePole {
public:
    void LowPass(float freq) { a_ = 1 - std::exp(-kTwoPi * freq / kRate); }
    float Process(float x) { return y_ += a_ * (x - y_); }

private:
    float a_ = 1, y_ = 0;
};

// Pink-ish noise (Paul Kellet's economy filter) and brown noise.
class PinkNoise {
public:
    explicit PinkNoise(uint32_t seed) : rng_(seed) {}
    float Next();

private:
    Rng rng_;
    float b0_ = 0, b1_ = 0, b2_ = 0;
};
class BrownNoise {
public:
    explicit BrownNoise(uint32_t seed) : rng_(seed) {}
    float Next() {
        y_ = (y_ + 0.02f * rng_.Uniform()) * 0.998f;
        return y_ * 3.5f;
    }

private:
    Rng rng_;
    float y_ = 0;
};

// Envelopes, t in seconds from the note's start.
inline float ExpDecay(float t, float tau) {
    return t < 0 ? 0 : std::exp(-t / tau);
}
float Adsr(float t, float dur, float a, float d, float s, float r);
// Raised-cosine fade-in over `a` and fade-out over `r` around a sustain of `dur`.
float Window(float t, float dur, float a, float r);

// Band-limited sawtooth and square (PolyBLEP), one sample per call.
class PolyBlep {
public:
    explicit PolyBlep(float phase = 0) : phase_(phase) {}
    float Saw(float freq);
    float Square(float freq);

private:
    static float Blep(float t, float dt);
    float phase_;
};

// Freeverb-style room: 8 combs and 4 allpasses per channel.
class Reverb {
public:
    Reverb(float roomSize, float damping, int stereoSpread = 23);
    void Process(Sound& s, float wet, float dry = 1.0f);

private:
    struct Comb {
        std::vector<float> buf;
        size_t pos = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        size_t pos = 0;
    };
    float feedback_, damp_;
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
};

// Folds everything past `loopFrames` back onto the start, so a looping sound's
// tail (reverb, decays) is heard over its beginning and the loop has no seam.
void FoldTail(Sound& s, size_t loopFrames);
// Cross-fades the end into the beginning over `fade` seconds, for noise beds.
void CrossfadeLoop(Sound& s, float fade);
void FadeOut(Sound& s, float seconds);
void FadeIn(Sound& s, float seconds);

struct Loudness {
    float peakDb = -200;     // sample peak, dBFS
    float rmsDb = -200;      // over the whole sound
    float rmsPeakDb = -200;  // loudest 50 ms window
};
Loudness Measure(const Sound& s);
// Scales the sound so its loudest 50 ms window is `targetRmsPeakDb` (short
// sounds) or its whole-sound RMS is `targetRmsDb` (long ones), then limits
// peaks to `ceilingDb` with a fast look-ahead limiter.
enum class Match { RmsPeak, Rms };
void MatchLoudness(Sound& s, Match how, float targetDb, float ceilingDb = -1.0f);

bool WriteWav16(const std::string& path, const Sound& s);
// Ogg Vorbis at a VBR `quality` of -0.1..1 (0.4 is about 128 kbit/s for stereo).
bool WriteOggVorbis(const std::string& path, const Sound& s, float quality, const std::string& title);

}  // namespace synth
