/*
 * Synthesises single notes and drum hits as mono sample vectors for mixing into a Sound. The
 * pitched instruments take a MIDI note and a length in seconds, and return more than that length
 * so the release or ringing has room. The drums have fixed lengths, and those using noise draw it
 * from the caller's Rng, so repeated hits differ and the order of calls shapes the result.
 * Velocity scales the output throughout, and nothing is limited to 1 here.
 */
#include "Instruments.h"

#include <algorithm>

namespace synth {

namespace {
std::vector<float> Buffer(float seconds) {
    return std::vector<float>(Frames(seconds));
}
}  // namespace

// Frequency modulation with both sines at the note's own pitch, so the overtones stay in tune.
std::vector<float> EPiano(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 1.2f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // The second decay makes a held note die away even though the envelope has a sustain. The
        // 0.5 s release ends well within the 1.2 s tail.
        float env = Adsr(t, dur, 0.004f, 0.8f, 0.35f, 0.5f) * ExpDecay(t, 2.5f);
        // The index sets the brightness. At velocity 1 it falls from 1.9 towards 0.3, so the
        // attack is bright and the rest mellow, and a harder note is brighter as well as louder.
        float index = 1.6f * ExpDecay(t, 0.35f) * velocity + 0.3f;
        float mod = std::sin(kTwoPi * f * t);
        float tine = 0.12f * std::sin(kTwoPi * f * 7.0f * t) * ExpDecay(t, 0.05f);
        out[i] = (std::sin(kTwoPi * f * t + index * mod) + tine) * env * velocity;
    }
    return out;
}

// The bar rings at its own rate, so dur changes only how much of the ring is returned, at least 1
// s. The overtones aren't whole multiples of the pitch and fade much sooner, leaving an almost
// pure tone after the strike.
std::vector<float> Mallet(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(std::max(dur, 0.2f) + 0.8f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        float body = std::sin(kTwoPi * f * t) * ExpDecay(t, 0.45f);
        float over = 0.25f * std::sin(kTwoPi * f * 3.93f * t) * ExpDecay(t, 0.06f);
        float click = 0.15f * std::sin(kTwoPi * f * 9.2f * t) * ExpDecay(t, 0.008f);
        float attack = std::min(1.0f, t / 0.002f);
        out[i] = (body + over + click) * attack * velocity;
    }
    return out;
}

std::vector<float> Bass(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 0.15f);
    PolyBlep saw;
    Biquad lp;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // The cut-off falls from 1150 to 250 Hz, giving a short pluck. Retuning keeps the filter's
        // history, so the sweep is smooth.
        lp.LowPass(250 + 900 * ExpDecay(t, 0.08f), 0.9f);
        float env = Adsr(t, dur, 0.005f, 0.25f, 0.6f, 0.1f);
        // The sine bypasses the filter and keeps the low note solid while the saw changes colour.
        float s = std::sin(kTwoPi * f * t) * 0.8f + lp.Process(saw.Saw(f)) * 0.45f;
        out[i] = s * env * velocity;
    }
    return out;
}

std::vector<float> FunkBass(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 0.08f);
    PolyBlep saw;
    Biquad lp;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // Opens wider than in Bass, from 3000 down to 400 Hz, closes faster and has a stronger
        // resonance, which gives the snap.
        lp.LowPass(400 + 2600 * ExpDecay(t, 0.05f), 2.0f);
        float env = Adsr(t, dur, 0.002f, 0.12f, 0.5f, 0.05f);
        float s = std::sin(kTwoPi * f * t) * 0.7f + lp.Process(saw.Saw(f)) * 0.6f;
        out[i] = s * env * velocity;
    }
    return out;
}

std::vector<float> Pad(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 1.0f);
    // Different starting phases keep the three saws from jumping together at the first sample.
    PolyBlep a(0.0f), b(0.33f), c(0.66f);
    Biquad lp;
    lp.LowPass(1400, 0.6f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // With a 0.6 s attack, a shorter note doesn't reach full level and is released from where
        // it got to. The 0.9 s release fits the extra second in the buffer.
        float env = Adsr(t, dur, 0.6f, 0.4f, 0.85f, 0.9f);
        // The detuned pair beats slowly: at 440 Hz they run at 438.2 and 441.8, about 3.5 beats a
        // second. The third saw sits just above the octave.
        float s = a.Saw(f * 0.996f) + b.Saw(f * 1.004f) + 0.6f * c.Saw(f * 2.001f);
        out[i] = lp.Process(s) * 0.3f * env * velocity;
    }
    return out;
}

std::vector<float> Flute(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 0.25f);
    // The seed comes from the note and its length, so the same note repeats the same breath noise:
    // 60 for 0.5 s gives 8348.
    Rng rng(uint32_t(midi * 131 + dur * 977));
    Biquad breath;
    breath.BandPass(f * 2, 2.0f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // Vibrato grows in over the first 0.4 s, so short notes stay nearly straight. As it
        // changes the frequency, the phase is summed rather than computed from t.
        float vib = 1 + 0.006f * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t / 0.4f);
        phase += kTwoPi * f * vib / kRate;
        float env = Adsr(t, dur, 0.06f, 0.1f, 0.85f, 0.2f);
        float s = std::sin(phase) + 0.18f * std::sin(2 * phase) + 0.06f * std::sin(3 * phase);
        s += 0.25f * breath.Process(rng.Uniform());
        out[i] = s * env * velocity * 0.8f;
    }
    return out;
}

std::vector<float> SquareLead(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 0.12f);
    PolyBlep sq, sq2(0.25f);
    Biquad lp;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        lp.LowPass(1800 + 2500 * ExpDecay(t, 0.12f), 0.8f);
        float env = Adsr(t, dur, 0.004f, 0.15f, 0.7f, 0.08f);
        // The saw starts a quarter cycle on and is 0.5% sharp, so it drifts against the square and
        // thickens the tone.
        float s = 0.5f * sq.Square(f) + 0.35f * sq2.Saw(f * 1.005f);
        out[i] = lp.Process(s) * env * velocity * 0.7f;
    }
    return out;
}

std::vector<float> Clav(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 0.05f);
    PolyBlep p;
    Biquad bp;
    // Centred on the third harmonic, which a square wave has in strength. That gives the nasal
    // tone, and the plain sine added below restores the fundamental.
    bp.BandPass(f * 3, 1.2f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        float env = Adsr(t, dur, 0.001f, 0.1f, 0.3f, 0.04f);
        out[i] = (bp.Process(p.Square(f)) * 1.4f + 0.3f * std::sin(kTwoPi * f * t)) * env * velocity;
    }
    return out;
}

// Adds partials whose higher members are quieter and die sooner, so the strike is bright and the
// ring pure. dur sets only the length: at 0.3 s the lowest partial still has about 22% of its
// level at the end, which is why Reward and Dollar finish with a fade.
std::vector<float> Bell(float midi, float dur, float velocity) {
    float f = MidiToHz(midi);
    auto out = Buffer(dur + 1.5f);
    static const float kRatio[5] = {1.0f, 2.0f, 2.76f, 5.4f, 8.93f};
    static const float kAmp[5] = {1.0f, 0.5f, 0.35f, 0.18f, 0.08f};
    static const float kTau[5] = {1.2f, 0.7f, 0.45f, 0.2f, 0.08f};
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        float s = 0;
        for (int k = 0; k < 5; ++k)
            s += kAmp[k] * std::sin(kTwoPi * f * kRatio[k] * t) * ExpDecay(t, kTau[k]);
        out[i] = s * std::min(1.0f, t / 0.0015f) * velocity * 0.6f;
    }
    return out;
}

std::vector<float> Kick(float velocity) {
    auto out = Buffer(0.35f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // The pitch drops from 140 to 45 Hz, mostly within the first tenth of a second. That fall
        // is the punch, and the 1500 Hz click marks the contact.
        float f = 45 + 95 * ExpDecay(t, 0.035f);
        phase += kTwoPi * f / kRate;
        float click = 0.3f * std::sin(kTwoPi * 1500 * t) * ExpDecay(t, 0.003f);
        out[i] = (std::sin(phase) * ExpDecay(t, 0.16f) + click) * velocity;
    }
    return out;
}

std::vector<float> Snare(Rng& rng, float velocity) {
    auto out = Buffer(0.25f);
    Biquad bp;
    bp.BandPass(2500, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        float tone = std::sin(kTwoPi * 190 * t) * ExpDecay(t, 0.04f);
        // The noise outlasts the 190 Hz tone, 0.07 against 0.04, so the drum body is heard first
        // and the rattle after it.
        float noise = bp.Process(rng.Uniform()) * ExpDecay(t, 0.07f) * 1.6f;
        out[i] = (0.6f * tone + noise) * velocity;
    }
    return out;
}

std::vector<float> Rim(float velocity) {
    auto out = Buffer(0.08f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // Two tones about an octave apart, gone so quickly that they sound like a tick rather than
        // a note.
        out[i] = (std::sin(kTwoPi * 820 * t) + 0.5f * std::sin(kTwoPi * 1630 * t)) * ExpDecay(t, 0.012f) *
                 velocity;
    }
    return out;
}

std::vector<float> HiHat(Rng& rng, bool open, float velocity) {
    auto out = Buffer(open ? 0.35f : 0.07f);
    Biquad hp;
    hp.HighPass(7000, 0.7f);
    // Length and decay must change together: each buffer lasts about three to four decay times, so
    // little is cut off at its end.
    float tau = open ? 0.12f : 0.018f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        out[i] = hp.Process(rng.Uniform()) * ExpDecay(t, tau) * velocity;
    }
    return out;
}

std::vector<float> Shaker(Rng& rng, float velocity) {
    auto out = Buffer(0.09f);
    Biquad bp;
    bp.BandPass(6000, 1.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // A 20 ms rise instead of an instant attack gives the sound of grains sliding before they
        // hit.
        float env = Window(t, 0.09f, 0.02f, 0.06f);
        out[i] = bp.Process(rng.Uniform()) * env * velocity;
    }
    return out;
}

std::vector<float> Clap(Rng& rng, float velocity) {
    auto out = Buffer(0.3f);
    Biquad bp;
    bp.BandPass(1400, 1.1f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // Three quick hand hits, then the room.
        float env = 0;
        for (float h : {0.0f, 0.011f, 0.023f})
            env = std::max(env, ExpDecay(t - h, 0.006f) * (t >= h ? 1.0f : 0.0f));
        // From 30 ms a slower decay at half level takes over as the room.
        env = std::max(env, 0.5f * ExpDecay(t - 0.03f, 0.08f) * (t >= 0.03f ? 1.0f : 0.0f));
        out[i] = bp.Process(rng.Uniform()) * env * 2.2f * velocity;
    }
    return out;
}

std::vector<float> Brush(Rng& rng, float velocity) {
    auto out = Buffer(0.22f);
    Biquad bp;
    bp.BandPass(3500, 0.6f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / kRate;
        // Full level lasts only from 15 to 40 ms. The long fall after it makes a sweep rather than
        // a hit.
        float env = Window(t, 0.22f, 0.015f, 0.18f);
        out[i] = bp.Process(rng.Uniform()) * env * 0.8f * velocity;
    }
    return out;
}

}  // namespace synth
