/*
 * Generates, filters and finishes float audio, from single samples up to a WAV file. Oscillators,
 * noise and filters give one sample per call and keep state between calls, so a signal must be
 * made in time order with its own instance. The functions that alter a Sound do so in place: parts
 * are mixed with Add, Reverb colours the result, FoldTail or CrossfadeLoop shortens it to a loop,
 * and MatchLoudness uses Measure to set the level. Values may pass 1 on the way, because samples
 * are clamped only in WriteWav16.
 */
#include "Dsp.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace synth {

// Grows the sound to fit, so callers that need an exact length resize again afterwards. A mono
// target ignores the pan.
void Sound::Add(const std::vector<float>& mono, size_t start, float gain, float pan) {
    if (start + mono.size() > frames()) Resize(start + mono.size());
    if (channels == 1) {
        for (size_t i = 0; i < mono.size(); ++i) left[start + i] += mono[i] * gain;
        return;
    }
    // Constant-power pan.
    float a = (std::clamp(pan, -1.0f, 1.0f) + 1) * kPi / 4;
    // The factor of root two makes the centre neutral: pan 0 gives an angle of pi/4, and 0.7071 *
    // 1.4142 = 1 on both sides. Hard left gives 1.414 on the left and 0 on the right.
    float gl = std::cos(a) * gain * 1.41421356f, gr = std::sin(a) * gain * 1.41421356f;
    for (size_t i = 0; i < mono.size(); ++i) {
        left[start + i] += mono[i] * gl;
        right[start + i] += mono[i] * gr;
    }
}

// Dividing by a0 here spares Process a division per sample. The sample history is left alone, so a
// filter can be retuned in mid-signal without restarting.
void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

void Biquad::LowPass(float freq, float q) {
    // The upper limit of 19845 Hz stays under half the sample rate, which keeps sin(w) positive
    // and the filter stable for a positive q. Sweeps may therefore ask for out-of-range
    // frequencies.
    freq = std::clamp(freq, 10.0f, kRate * 0.45f);
    float w = kTwoPi * freq / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::HighPass(float freq, float q) {
    freq = std::clamp(freq, 10.0f, kRate * 0.45f);
    float w = kTwoPi * freq / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::BandPass(float freq, float q) {
    freq = std::clamp(freq, 10.0f, kRate * 0.45f);
    float w = kTwoPi * freq / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
    Set(al, 0, -al, 1 + al, -2 * c, 1 - al);
}

// Sums three smoothed copies of the same white sample, each with a different memory, plus a little
// of the sample itself. The slow stages build up the low end, and the final 0.25 brings the sum
// down.
float PinkNoise::Next() {
    float w = rng_.Uniform();
    b0_ = 0.99765f * b0_ + w * 0.0990460f;
    b1_ = 0.96300f * b1_ + w * 0.2965164f;
    b2_ = 0.57000f * b2_ + w * 1.0526913f;
    return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.25f;
}

float Adsr(float t, float dur, float a, float d, float s, float r) {
    if (t < 0) return 0;
    float level;
    if (t < a)
        level = t / a;
    else if (t < a + d)
        level = 1 - (1 - s) * (t - a) / d;
    else
        level = s;
    // The release starts from the level reached at dur, not from the sustain level, so a note let
    // go during its attack doesn't jump. With a = 0.6, dur = 0.3 and r = 0.9, held is 0.5, and at
    // t = 0.75 k is 0.5, giving 0.5 * 0.25 = 0.125.
    if (t > dur) {
        float held = dur < a ? dur / a : (dur < a + d ? 1 - (1 - s) * (dur - a) / d : s);
        float k = (t - dur) / r;
        return k >= 1 ? 0 : held * (1 - k) * (1 - k);
    }
    return level;
}

// Here dur is the whole length, fades included: dur 0.14, a 0.004 and r 0.02 hold full level from
// 0.004 to 0.12. If the fades overlap, the fade-in is the one used.
float Window(float t, float dur, float a, float r) {
    if (t < 0 || t > dur) return 0;
    if (t < a) return 0.5f - 0.5f * std::cos(kPi * t / a);
    if (t > dur - r) return 0.5f - 0.5f * std::cos(kPi * (dur - t) / r);
    return 1;
}

// Correction for a step at the phase wrap, spread over one sample on either side. It climbs from 0
// to 1 just before the wrap and from -1 back to 0 just after, so subtracting it rounds off a
// falling jump of 2 and adding it a rising one.
float PolyBlep::Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

float PolyBlep::Saw(float freq) {
    float dt = freq / kRate;
    float y = 2 * phase_ - 1 - Blep(phase_, dt);
    phase_ += dt;
    // One subtraction is enough as long as freq stays below the sample rate.
    if (phase_ >= 1) phase_ -= 1;
    return y;
}

float PolyBlep::Square(float freq) {
    float dt = freq / kRate;
    float y = phase_ < 0.5f ? 1.0f : -1.0f;
    y += Blep(phase_, dt);
    // The falling edge sits half a cycle on, so its correction is looked up at a shifted phase and
    // subtracted. Right at that edge t2 is 0 and the output is -1 + 1 = 0, midway through the
    // step.
    float t2 = phase_ + 0.5f;
    if (t2 >= 1) t2 -= 1;
    y -= Blep(t2, dt);
    phase_ += dt;
    if (phase_ >= 1) phase_ -= 1;
    return y;
}

Reverb::Reverb(float roomSize, float damping, int stereoSpread) {
    static const int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAll[4] = {556, 441, 341, 225};
    // Feedback runs from 0.7 to 0.98. Staying below 1 is what makes the tail die away.
    feedback_ = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
    damp_ = std::clamp(damping, 0.0f, 1.0f) * 0.4f;
    for (int ch = 0; ch < 2; ++ch) {
        // The right channel's delays are longer by stereoSpread frames, so equal input on both
        // sides still gets two different tails.
        for (int c : kComb) combs_[ch].push_back({std::vector<float>(size_t(c + ch * stereoSpread)), 0, 0});
        for (int a : kAll) allpasses_[ch].push_back({std::vector<float>(size_t(a + ch * stereoSpread)), 0});
    }
}

// Keeps the sound's length, so the caller must leave room for the tail beforehand. The delay lines
// aren't cleared, and a second call on the same Reverb starts with what still rings from the
// first.
void Reverb::Process(Sound& s, float wet, float dry) {
    for (int ch = 0; ch < s.channels; ++ch) {
        std::vector<float>& x = ch == 0 ? s.left : s.right;
        for (float& sample : x) {
            // Scaled well down because the combs are summed and their feedback builds the level
            // up.
            float in = sample * 0.015f;
            float out = 0;
            for (auto& c : combs_[ch]) {
                float y = c.buf[c.pos];
                // A low-pass inside the feedback loop: each pass round the comb loses some treble,
                // so the tail grows duller as it fades.
                c.store = y * (1 - damp_) + c.store * damp_;
                c.buf[c.pos] = in + c.store * feedback_;
                if (++c.pos == c.buf.size()) c.pos = 0;
                out += y;
            }
            for (auto& a : allpasses_[ch]) {
                float b = a.buf[a.pos];
                a.buf[a.pos] = out + b * 0.5f;
                if (++a.pos == a.buf.size()) a.pos = 0;
                out = b - out;
            }
            sample = sample * dry + out * wet;
        }
    }
}

void FoldTail(Sound& s, size_t loopFrames) {
    if (s.frames() <= loopFrames) {
        s.Resize(loopFrames);
        return;
    }
    for (int ch = 0; ch < s.channels; ++ch) {
        std::vector<float>& x = ch == 0 ? s.left : s.right;
        // The modulo lets a tail longer than the loop wrap several times: with a loop of 100,
        // frame 250 lands on 50. loopFrames must be above 0 if the sound has frames.
        for (size_t i = loopFrames; i < x.size(); ++i) x[i % loopFrames] += x[i];
    }
    s.Resize(loopFrames);
}

// Shortens the sound by the fade: 24 s with a 2 s fade leaves 22 s. At the new start the head is
// silent and the tail is at full level, so frame keep follows frame keep - 1 when the loop wraps.
// A sound no longer than two fades is left as it is.
void CrossfadeLoop(Sound& s, float fade) {
    size_t n = Frames(fade);
    if (n * 2 >= s.frames()) return;
    size_t keep = s.frames() - n;
    for (int ch = 0; ch < s.channels; ++ch) {
        std::vector<float>& x = ch == 0 ? s.left : s.right;
        for (size_t i = 0; i < n; ++i) {
            float k = float(i) / float(n);
            // Equal-power: the tail fades out over the head fading in.
            x[i] = x[i] * std::sin(k * kPi / 2) + x[keep + i] * std::cos(k * kPi / 2);
        }
    }
    s.Resize(keep);
}

void FadeOut(Sound& s, float seconds) {
    size_t n = std::min(Frames(seconds), s.frames());
    for (int ch = 0; ch < s.channels; ++ch) {
        std::vector<float>& x = ch == 0 ? s.left : s.right;
        // Counts back from the end, so the very last sample becomes exactly 0.
        for (size_t i = 0; i < n; ++i) x[x.size() - 1 - i] *= float(i) / float(n);
    }
}

void FadeIn(Sound& s, float seconds) {
    size_t n = std::min(Frames(seconds), s.frames());
    for (int ch = 0; ch < s.channels; ++ch) {
        std::vector<float>& x = ch == 0 ? s.left : s.right;
        for (size_t i = 0; i < n; ++i) x[i] *= float(i) / float(n);
    }
}

namespace {
// Takes an amplitude, not a power. The floor avoids the logarithm of 0.
float ToDb(double v) {
    return v > 1e-10 ? float(20 * std::log10(v)) : -200.0f;
}
}  // namespace

Loudness Measure(const Sound& s) {
    Loudness l;
    double peak = 0, sum = 0;
    size_t n = s.frames();
    const size_t win = Frames(0.05f);
    double winSum = 0, winMax = 0;
    std::vector<double> power(n);
    for (size_t i = 0; i < n; ++i) {
        double p = double(s.left[i]) * s.left[i];
        peak = std::max(peak, double(std::fabs(s.left[i])));
        if (s.channels == 2) {
            // Stereo power is the mean of both sides, so the same signal on both measures as loud
            // as it would in mono.
            p = (p + double(s.right[i]) * s.right[i]) / 2;
            peak = std::max(peak, double(std::fabs(s.right[i])));
        }
        power[i] = p;
        sum += p;
        winSum += p;
        if (i >= win) winSum -= power[i - win];
        // Whole windows only: a part-window at the start would overstate an onset.
        if (i + 1 >= win) winMax = std::max(winMax, winSum / double(win));
    }
    if (n < win) winMax = n ? sum / double(n) : 0;  // shorter than a window: the whole sound
    l.peakDb = ToDb(peak);
    l.rmsDb = n ? ToDb(std::sqrt(sum / double(n))) : -200.0f;
    l.rmsPeakDb = ToDb(std::sqrt(winMax));
    return l;
}

void MatchLoudness(Sound& s, Match how, float targetDb, float ceilingDb) {
    Loudness l = Measure(s);
    float current = how == Match::Rms ? l.rmsDb : l.rmsPeakDb;
    // Silence is left alone, since reaching the target would need an enormous gain.
    if (current < -150) return;
    // Set before limiting, so a sound whose peaks get cut can end up quieter than its target. From
    // -30 dB to a target of -20 dB the gain is 3.16.
    float g = DbToGain(targetDb - current);
    for (float& x : s.left) x *= g;
    for (float& x : s.right) x *= g;
    // Look-ahead limiter: gain follows the needed reduction ahead of time.
    const float ceiling = DbToGain(ceilingDb);
    const size_t look = Frames(0.003f);
    const float release = std::exp(-1.0f / (0.08f * kRate));
    size_t n = s.frames();
    std::vector<float> need(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        float a = std::fabs(s.left[i]);
        if (s.channels == 2) a = std::max(a, std::fabs(s.right[i]));
        if (a > ceiling) need[i] = ceiling / a;
    }
    // Minimum over the look-ahead window (a sliding-window minimum), then smooth release.
    std::vector<float> ahead(n, 1.0f);
    std::deque<size_t> window;
    for (size_t k = n; k-- > 0;) {
        while (!window.empty() && need[window.back()] >= need[k]) window.pop_back();
        // The window holds frame numbers with the smallest need at the front. Walking backwards, a
        // later frame that needs no more reduction than this one can't be the minimum again and is
        // dropped. The frame just pushed is always in range, so the window isn't empty when the
        // front is read.
        window.push_back(k);
        while (window.front() >= k + look) window.pop_front();
        ahead[k] = need[window.front()];
    }
    std::vector<float> gain(n, 1.0f);
    float cur = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float m = ahead[i];
        if (m < cur)
            cur = cur + (m - cur) * 0.5f;  // fast attack across the look-ahead
        else
            cur = m + (cur - m) * release;
        // Smoothing alone could arrive late, so the gain is also capped by what this frame needs,
        // which holds the ceiling. A peak needing 0.5 starts the drop 131 frames early, going 1,
        // 0.75, 0.625 and so on.
        gain[i] = std::min(cur, need[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        // Both channels share one gain, so limiting doesn't shift the stereo image.
        s.left[i] *= gain[i];
        if (s.channels == 2) s.right[i] *= gain[i];
    }
}

bool WriteWav16(const std::string& path, const Sound& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Writes byte by byte to get the little-endian order WAV needs on any machine.
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    uint32_t ch = uint32_t(s.channels);
    uint32_t bytes = uint32_t(s.frames() * ch * 2);
    std::fwrite("RIFF", 1, 4, f);
    // 36 is what follows this field before the samples: 4 bytes of WAVE, 24 of the format chunk
    // and 8 of the data header.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(ch));
    u32(kRate);
    u32(kRate * ch * 2);
    u16(uint16_t(ch * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::vector<unsigned char> out;
    out.reserve(bytes);
    for (size_t i = 0; i < s.frames(); ++i)
        for (uint32_t c = 0; c < ch; ++c) {
            float x = std::clamp(c == 0 ? s.left[i] : s.right[i], -1.0f, 1.0f);
            // Scaling by 32767 keeps both extremes in range: -1 becomes -32767, stored as the
            // bytes 01 80.
            auto v = uint16_t(int16_t(std::lround(x * 32767.0f)));
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        }
    std::fwrite(out.data(), 1, out.size(), f);
    bool ok = std::ferror(f) == 0;
    // fclose runs whatever ok says, so the file is released. Its result counts too, because
    // buffered data may only fail to be written then. On failure a partial file can remain.
    return std::fclose(f) == 0 && ok;
}

}  // namespace synth
