// The effects, the weather beds and the screams.
#include <algorithm>

#include "Instruments.h"
#include "Sounds.h"

namespace synth {

namespace {

Sound Mono(float seconds) {
    return Sound(1, Frames(seconds));
}

// Calls f once per frame in time order, with the time in seconds, and stores what it returns
// unscaled.
template <class F>
Sound Render(float seconds, F&& f) {
    Sound s = Mono(seconds);
    for (size_t i = 0; i < s.frames(); ++i) s.left[i] = f(float(i) / kRate);
    return s;
}

// A sine blip with a pitch glide from f0 to f1.
Sound Blip(float seconds, float f0, float f1, float tau, float harmonics = 0.2f) {
    Sound s = Mono(seconds);
    float phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        float k = t / seconds;
        // The glide is even in pitch rather than in Hz: from 420 to 950 the halfway point is about
        // 632, not 685. Both ends must be above 0.
        float f = f0 * std::pow(f1 / f0, k);
        // The phase is summed step by step because the frequency changes. Using sin of frequency
        // times t would bend the pitch wrongly.
        phase += kTwoPi * f / kRate;
        // The 1.5 ms ramp starts the blip at 0, which avoids a click.
        float env = std::min(1.0f, t / 0.0015f) * ExpDecay(t, tau);
        s.left[i] = (std::sin(phase) + harmonics * std::sin(2 * phase)) * env;
    }
    return s;
}

// Reads only the left channel of add, so it is meant for mono parts. A part running past the end
// lengthens into.
void Mix(Sound& into, const Sound& add, float at, float gain = 1) {
    into.Add(add.left, Frames(at), gain);
}

// Band-passed noise with its centre moving from f0 through fMid to f1 and a swell.
Sound Swish(float seconds, float f0, float fMid, float f1, float q, uint32_t seed) {
    Sound s = Mono(seconds);
    Rng rng(seed);
    Biquad bp, bp2;
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        float k = t / seconds;
        float f = k < 0.5f ? f0 + (fMid - f0) * (k * 2) : fMid + (f1 - fMid) * ((k - 0.5f) * 2);
        // Retuned at each sample so the sweep has no steps. The second filter, half as loud and at
        // 1.5 times the centre, gets the same noise and widens the band.
        bp.BandPass(f, q);
        bp2.BandPass(f * 1.5f, q);
        // The power of 0.7 moves the peak of the swell forward to about 37% of the length, before
        // the centre reaches fMid at half. It is squared below for softer ends.
        float env = std::sin(kPi * std::pow(k, 0.7f));
        float n = rng.Uniform();
        s.left[i] = (bp.Process(n) + 0.5f * bp2.Process(n)) * env * env;
    }
    return s;
}

// A knock of cardboard or wood: low resonant body plus a noise slap.
Sound Knock(float seconds, float body, float tau, float noiseCut, uint32_t seed) {
    Sound s = Mono(seconds);
    Rng rng(seed);
    Biquad lp;
    lp.LowPass(noiseCut, 0.8f);
    float phase = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        // The pitch starts at 1.6 times body and settles within a few hundredths of a second,
        // which gives the hit its thump.
        float f = body * (1 + 0.6f * ExpDecay(t, 0.01f));
        phase += kTwoPi * f / kRate;
        float tone = std::sin(phase) * ExpDecay(t, tau);
        // The slap dies in 0.4 of the tone's time, so noise marks the contact and the body rings
        // on.
        float slap = lp.Process(rng.Uniform()) * ExpDecay(t, tau * 0.4f) * 2.5f;
        s.left[i] = (tone + slap) * std::min(1.0f, t / 0.001f);
    }
    return s;
}

}  // namespace

// The knock is shorter than the blip, so mixing it in keeps the length at 0.09 s.
Sound ButtonClick1() {
    Sound s = Blip(0.09f, 1900, 1500, 0.018f, 0.3f);
    Mix(s, Knock(0.05f, 600, 0.006f, 4000, 11), 0, 0.25f);
    return s;
}

Sound ButtonClick2() {
    return Blip(0.06f, 2700, 2500, 0.012f, 0.1f);
}

Sound BackButtonClick() {
    Sound s = Mono(0.16f);
    Mix(s, Blip(0.07f, 1000, 950, 0.02f), 0);
    // Starts 10 ms before the first blip ends, and ends at 0.15 s, inside the buffer. The lower
    // second note makes the step back.
    Mix(s, Blip(0.09f, 680, 620, 0.03f), 0.06f);
    return s;
}

// Builds the arpeggio in mono, runs it through a stereo reverb and folds the result back to mono.
Sound Reward() {
    Sound s(1, Frames(1.8f));
    const float notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        s.Add(Bell(notes[i], 0.4f, 1.0f - 0.1f * float(i)), Frames(0.08f * float(i)), 0.4f);
    // Each bell lasts 1.9 s and the last begins at 0.24 s, so Add has stretched the buffer to 2.14
    // s. This cuts it back, and the FadeOut at the end hides the cut.
    s.Resize(Frames(1.8f));
    Sound st(2, s.frames());
    st.Add(s.left, 0);
    Reverb(0.6f, 0.4f).Process(st, 0.25f);
    Sound out = Mono(float(st.frames()) / kRate);
    // The dry part is the same on both sides, so averaging keeps its level while blending the two
    // different reverb tails.
    for (size_t i = 0; i < out.frames(); ++i) out.left[i] = 0.5f * (st.left[i] + st.right[i]);
    FadeOut(out, 0.3f);
    return out;
}

Sound Select() {
    return Blip(0.16f, 420, 950, 0.06f, 0.15f);
}
// The same blip as Select with its pitch ends swapped, so the two form a pair. Change them
// together.
Sound Leave() {
    return Blip(0.16f, 950, 420, 0.06f, 0.15f);
}

Sound Dollar() {
    // "Ka-ching": a drawer's metallic rattle, then two bright bell strikes.
    Sound s = Mono(0.9f);
    Rng rng(66);
    Biquad bp;
    bp.BandPass(5200, 3.0f);
    // Only the first 90 ms hold the rattle. The rest of the buffer is left for the bells.
    for (size_t i = 0; i < Frames(0.09f); ++i) {
        float t = float(i) / kRate;
        s.left[i] += bp.Process(rng.Uniform()) * ExpDecay(t, 0.03f) * 1.5f;
    }
    s.Add(Bell(93, 0.3f), Frames(0.08f), 0.45f);
    s.Add(Bell(100, 0.3f), Frames(0.16f), 0.35f);
    // The bells last 1.8 s each and have pushed the end past 0.9 s. The cut falls while they still
    // ring, hence the fade after it.
    s.Resize(Frames(0.9f));
    FadeOut(s, 0.2f);
    return s;
}

Sound Select1() {
    Sound s = Mono(0.14f);
    Mix(s, Blip(0.05f, 1250, 1250, 0.012f), 0);
    // Both blips hold a steady pitch, since their start and end frequencies match. A gap of 5 ms
    // separates them.
    Mix(s, Blip(0.07f, 1680, 1680, 0.015f), 0.055f);
    return s;
}

Sound PlaceShelf() {
    Sound s = Knock(0.5f, 70, 0.12f, 900, 88);
    // The lighter knock comes 4 ms after the heavy one, so the ear takes the two as one impact.
    Mix(s, Knock(0.12f, 180, 0.03f, 2500, 89), 0.004f, 0.5f);
    // A short rattle of the shelf's boards settling.
    Mix(s, Knock(0.1f, 320, 0.02f, 3000, 90), 0.09f, 0.25f);
    FadeOut(s, 0.1f);
    return s;
}

Sound ClickProduct() {
    // The scanner's beep: a clean square tone, softened.
    Sound s = Mono(0.14f);
    PolyBlep sq;
    Biquad lp;
    lp.LowPass(4500, 0.7f);
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        // The window is as long as the buffer, so the beep begins and ends near 0 without a click.
        s.left[i] = lp.Process(sq.Square(1975)) * Window(t, 0.14f, 0.004f, 0.02f) * 0.6f;
    }
    return s;
}

Sound PickShelf() {
    // Lifting a shelf: a scrape that rises, over a low bump.
    Sound s = Swish(0.4f, 500, 1400, 2200, 4.0f, 101);
    Mix(s, Knock(0.25f, 90, 0.06f, 700, 102), 0, 0.6f);
    return s;
}

Sound Woosh1() {
    return Swish(0.36f, 300, 2000, 600, 1.6f, 111);
}

// A knock, a rustle and a second knock, each starting before the previous one has ended. The last
// is over by 0.35 s, which leaves a short silence.
Sound BoxOpen() {
    Sound s = Mono(0.45f);
    Mix(s, Knock(0.15f, 150, 0.03f, 1800, 121), 0, 0.8f);
    Mix(s, Swish(0.18f, 900, 1600, 800, 1.2f, 122), 0.05f, 0.5f);
    Mix(s, Knock(0.15f, 170, 0.025f, 2000, 123), 0.2f, 0.6f);
    return s;
}

Sound BoxClose() {
    Sound s = Mono(0.32f);
    Mix(s, Swish(0.12f, 700, 1200, 500, 1.2f, 131), 0, 0.4f);
    // The knock is the loudest part and comes in 30 ms before the swish ends, so the movement
    // seems to lead into the impact.
    Mix(s, Knock(0.2f, 120, 0.045f, 1500, 132), 0.09f, 1.0f);
    return s;
}

Sound Trash() {
    // Things tumbling into a bin: a few hollow hits with a metal ring.
    Sound s = Mono(0.7f);
    Rng rng(141);
    float at = 0;
    for (int i = 0; i < 5; ++i) {
        Mix(s, Knock(0.18f, rng.Uniform(140, 320), 0.03f, 2500, uint32_t(142 + i)), at,
            1.0f - 0.12f * float(i));
        // Gaps of 40 to 90 ms put the fifth hit at 0.36 s at the latest. With its 0.18 s it ends
        // by 0.54 s, so the buffer doesn't grow.
        at += rng.Uniform(0.04f, 0.09f);
    }
    // The two frequencies aren't in a whole-number ratio, which is what makes the ring sound
    // metallic.
    Sound ring = Render(0.5f, [](float t) {
        return (std::sin(kTwoPi * 610 * t) + 0.6f * std::sin(kTwoPi * 1433 * t)) * ExpDecay(t, 0.12f) * 0.25f;
    });
    Mix(s, ring, 0.01f);
    FadeOut(s, 0.15f);
    return s;
}

Sound BoxThrow() {
    return Swish(0.28f, 250, 1200, 350, 1.3f, 151);
}

// Makes 24 s and gives 2 s to the cross-fade, so the loop returned lasts 22 s. WeatherThunder
// builds on this result.
Sound WeatherRain() {
    const float seconds = 22;
    Sound s(2, Frames(seconds + 2));
    Rng rng(201);
    // Each side has its own noise and slightly different cut-offs, so the rain sounds wide instead
    // of coming from the middle.
    PinkNoise pl(202), pr(203);
    Biquad lpl, lpr, hpl, hpr;
    lpl.LowPass(5500);
    lpr.LowPass(5200);
    hpl.HighPass(350);
    hpr.HighPass(380);
    for (size_t i = 0; i < s.frames(); ++i) {
        s.left[i] = hpl.Process(lpl.Process(pl.Next())) * 0.7f;
        s.right[i] = hpr.Process(lpr.Process(pr.Next())) * 0.7f;
    }
    // Single drops on leaves and the roof.
    for (int d = 0; d < 900; ++d) {
        // The latest drop ends at 23.82 s, so none lengthens the buffer, and the drops reach into
        // the stretch that is faded over the start.
        float at = rng.Uniform(0, seconds + 1.8f);
        float f = rng.Uniform(1800, 6000);
        std::vector<float> drop(Frames(0.02f));
        Biquad bp;
        bp.BandPass(f, 6);
        for (size_t i = 0; i < drop.size(); ++i)
            drop[i] = bp.Process(rng.Uniform()) * ExpDecay(float(i) / kRate, 0.004f);
        s.Add(drop, Frames(at), rng.Uniform(0.3f, 1.2f), rng.Uniform(-0.9f, 0.9f));
    }
    s.Resize(Frames(seconds + 2));
    CrossfadeLoop(s, 2);
    return s;
}

// One slow gust curve drives level and filter tuning together, so the wind gets brighter as it
// gets louder. The 27 s made here become a 24 s loop.
Sound WeatherWind() {
    const float seconds = 24;
    Sound s(2, Frames(seconds + 3));
    BrownNoise bl(211), br(212);
    PinkNoise whistle(213);
    Biquad bpl, bpr, bw;
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        // Stays between 0.1 and 1, so the wind drops but doesn't stop.
        float gust = 0.55f + 0.3f * std::sin(kTwoPi * 0.07f * t) + 0.15f * std::sin(kTwoPi * 0.19f * t + 1);
        // Retuning every 32 frames, about 0.7 ms, saves work and is too fine to hear on so slow a
        // curve. Frame 0 qualifies, so the filters are set before their first use.
        if (i % 32 == 0) {
            bpl.BandPass(350 + 250 * gust, 0.8f);
            bpr.BandPass(330 + 270 * gust, 0.8f);
            bw.BandPass(900 + 500 * gust, 8);
        }
        // With the factor applied below, the whistle follows the cube of the gust: at 0.5 it falls
        // to 0.125 while the rumble is at 0.5. It stands out only in strong gusts. Both sides
        // share it, unlike the rumble.
        float w = bw.Process(whistle.Next()) * 0.6f * gust * gust;
        s.left[i] = (bpl.Process(bl.Next()) * 1.2f + w) * gust;
        s.right[i] = (bpr.Process(br.Next()) * 1.2f + w * 0.8f) * gust;
    }
    CrossfadeLoop(s, 3);
    return s;
}

Sound WeatherThunder() {
    const float seconds = 30;
    Sound s = WeatherRain();
    // Rain is 22 s; lay it twice, then two thunder rolls over it.
    Sound bed(2, Frames(seconds + 3));
    // Hard panning puts each rain channel back on its own side, at 0.6 * 1.414 = 0.85 of its
    // level.
    bed.Add(s.left, 0, 0.6f, -1);
    bed.Add(s.right, 0, 0.6f, 1);
    // The rain already loops cleanly, so the second copy joins the first without a seam.
    bed.Add(s.left, s.frames(), 0.6f, -1);
    bed.Add(s.right, s.frames(), 0.6f, 1);
    // Two copies make 44 s. Cutting to 33 s leaves 30 s after the 3 s cross-fade.
    bed.Resize(Frames(seconds + 3));
    Rng rng(221);
    // The rolls cover 3 to 9 s and 17.5 to 23.5 s. Keep them out of the first and last 3 s, which
    // the cross-fade blends together.
    for (float at : {3.0f, 17.5f}) {
        std::vector<float> roll(Frames(6));
        // The start time also serves as the seed, 300 and 1750, so the two rumbles differ.
        BrownNoise bn(uint32_t(at * 100));
        Biquad lp;
        lp.LowPass(300, 0.9f);
        Biquad crackBp;
        crackBp.BandPass(2500, 0.7f);
        for (size_t i = 0; i < roll.size(); ++i) {
            float t = float(i) / kRate;
            // A sharp crack, then rumbles that swell and fade.
            float crack = crackBp.Process(rng.Uniform()) * ExpDecay(t, 0.08f) * 1.2f;
            // The rumble swells in while the crack is dying, then fades slowly with a 1.3 Hz
            // throb.
            float rumble = lp.Process(bn.Next()) * (1 - ExpDecay(t, 0.15f)) * ExpDecay(t, 1.6f) *
                           (0.7f + 0.3f * std::sin(kTwoPi * 1.3f * t));
            roll[i] = crack + rumble * 2.5f;
        }
        bed.Add(roll, Frames(at), 1.4f, rng.Uniform(-0.3f, 0.3f));
    }
    bed.Resize(Frames(seconds + 3));
    CrossfadeLoop(bed, 3);
    return bed;
}

namespace {
std::vector<float> Chirp(Rng& rng) {
    // One bird call: a few quick falling whistles.
    int notes = rng.Int(2, 5);
    float base = rng.Uniform(2600, 4200);
    // The last note starts 0.09 s before notes * 0.09 and lasts at most 0.07 s, so the direct
    // writes below stay inside the buffer. Longer notes would need more room here.
    std::vector<float> out(Frames(0.09f * float(notes) + 0.1f));
    float phase = 0;
    for (int n = 0; n < notes; ++n) {
        size_t start = Frames(0.09f * float(n));
        float len = rng.Uniform(0.04f, 0.07f);
        float f0 = base * rng.Uniform(1.0f, 1.25f), f1 = base * rng.Uniform(0.7f, 0.9f);
        for (size_t i = 0; i < Frames(len); ++i) {
            float t = float(i) / kRate, k = t / len;
            float f = f0 + (f1 - f0) * k;
            // A 2% wobble at 60 Hz roughens the whistle. The phase carries over between notes,
            // which is harmless since each one starts and ends at 0.
            phase += kTwoPi * f * (1 + 0.02f * std::sin(kTwoPi * 60 * t)) / kRate;
            out[start + i] += std::sin(phase) * std::sin(kPi * k);
        }
    }
    return out;
}
}  // namespace

Sound WeatherAmbience() {
    const float seconds = 24;
    Sound s(2, Frames(seconds + 2));
    PinkNoise pl(231), pr(232);
    Biquad lpl, lpr;
    lpl.LowPass(700);
    lpr.LowPass(650);
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate;
        float breeze = 0.8f + 0.2f * std::sin(kTwoPi * 0.05f * t);
        s.left[i] = lpl.Process(pl.Next()) * 0.8f * breeze;
        s.right[i] = lpr.Process(pr.Next()) * 0.8f * breeze;
    }
    Rng rng(233);
    // Calls start before 24 s, and one still sounding then runs on into the 2 s that CrossfadeLoop
    // lays over the start, so it isn't cut at the seam.
    for (float at = 0.5f; at < seconds; at += rng.Uniform(0.8f, 2.6f))
        s.Add(Chirp(rng), Frames(at), rng.Uniform(0.05f, 0.12f), rng.Uniform(-0.8f, 0.8f));
    s.Resize(Frames(seconds + 2));
    CrossfadeLoop(s, 2);
    return s;
}

Sound WeatherNight() {
    const float seconds = 24;
    Sound s(2, Frames(seconds + 2));
    PinkNoise pl(241), pr(242);
    Biquad lpl, lpr;
    lpl.LowPass(400);
    lpr.LowPass(380);
    for (size_t i = 0; i < s.frames(); ++i) {
        s.left[i] = lpl.Process(pl.Next()) * 0.7f;
        s.right[i] = lpr.Process(pr.Next()) * 0.7f;
    }
    // Crickets: trains of short 4.6 kHz pulses.
    Rng rng(243);
    for (int cricket = 0; cricket < 3; ++cricket) {
        // The crickets sit at 4300, 4600 and 4900 Hz, panned to -0.7, 0 and 0.7, so they can be
        // told apart.
        float f = 4300 + 300 * float(cricket);
        float pan = -0.7f + 0.7f * float(cricket);
        // The last train starts before 25.5 s and lasts 0.2 s, so it stays within the 26 s buffer.
        for (float at = rng.Uniform(0, 1); at < seconds + 1.5f; at += rng.Uniform(0.6f, 1.1f)) {
            std::vector<float> train(Frames(0.2f));
            for (int p = 0; p < 4; ++p)
                for (size_t i = 0; i < Frames(0.025f); ++i) {
                    float t = float(i) / kRate;
                    // Pulses of 25 ms start every 45 ms, and the fourth ends at 0.16 s, inside the
                    // 0.2 s train. The half-sine shape keeps each one free of clicks.
                    train[Frames(0.045f * float(p)) + i] +=
                        std::sin(kTwoPi * f * t) * std::sin(kPi * t / 0.025f);
                }
            s.Add(train, Frames(at), 0.05f, pan);
        }
    }
    s.Resize(Frames(seconds + 2));
    CrossfadeLoop(s, 2);
    return s;
}

Sound DeathScream(int which) {
    // A voiced "aah" (or "eee"): a glottal buzz through three formant filters,
    // with the pitch rising in panic and falling away.
    struct Voice {
        // Pitches and formant centres are in Hz. The filters declared further down reuse the names
        // f1 to f3, so v.f1 is a frequency and f1 a filter.
        float f0Start, f0Peak, f0End, seconds, f1, f2, f3;
    };
    static const Voice kVoices[3] = {
        {420, 720, 300, 1.3f, 850, 1250, 2700},  // high "aah"
        {200, 360, 140, 1.4f, 700, 1100, 2500},  // low "aargh"
        {560, 880, 420, 1.1f, 330, 2300, 3100},  // shrill "eee"
    };
    // An out-of-range number gets the nearest voice. The seed below uses the number as given, so 5
    // has the third voice but other noise.
    const Voice& v = kVoices[std::clamp(which, 0, 2)];
    Sound s = Mono(v.seconds);
    Rng rng(uint32_t(300 + which));
    PolyBlep glottis;
    Biquad f1, f2, f3, breath;
    f1.BandPass(v.f1, 6);
    f2.BandPass(v.f2, 8);
    f3.BandPass(v.f3, 10);
    breath.HighPass(1500);
    float jitter = 0;
    for (size_t i = 0; i < s.frames(); ++i) {
        float t = float(i) / kRate, k = t / v.seconds;
        // Rises in a straight line over the first quarter, then falls slowly at first and faster
        // later. For the first voice at k = 0.625 the squared part is 0.25, giving 720 - 420 *
        // 0.25 = 615 Hz.
        float f0 = k < 0.25f
                       ? v.f0Start + (v.f0Peak - v.f0Start) * (k / 0.25f)
                       : v.f0Peak + (v.f0End - v.f0Peak) * ((k - 0.25f) / 0.75f) * ((k - 0.25f) / 0.75f);
        // Smoothed noise drifts instead of jumping, so the pitch wavers by well under 2% without
        // turning into hiss.
        jitter += (rng.Uniform() * 0.02f - jitter) * 0.01f;
        f0 *= 1 + 0.025f * std::sin(kTwoPi * 6.5f * t) + jitter;
        float src = glottis.Saw(f0);
        // The higher formants are mixed in more quietly. Their centres stay fixed while the pitch
        // moves, which is what keeps the vowel recognisable.
        float voiced = f1.Process(src) + 0.6f * f2.Process(src) + 0.3f * f3.Process(src);
        float air = breath.Process(rng.Uniform()) * 0.08f;
        // The fade-out fills the second half, so the voice weakens as its pitch falls.
        float env = Window(t, v.seconds, 0.05f, v.seconds * 0.5f);
        s.left[i] = (voiced * 2.0f + air) * env;
    }
    return s;
}

}  // namespace synth
