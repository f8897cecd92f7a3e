// The music: two shop tracks and two dance tunes, each a seamless loop.
#include <functional>

#include "Instruments.h"
#include "Sounds.h"

namespace synth {

namespace {

using Chord = std::vector<float>;

// Collects the notes of one tune in a stereo mix. Callers place notes with Put in beats, in
// whatever order they like since voices are added, then call Finish once.
struct Song {
    float bpm;
    int bars;
    Sound mix{2};
    Song(float b, int n) : bpm(b), bars(n) {}
    // Length of one beat in seconds: 60 / 96 = 0.625 s at 96 beats a minute.
    float BeatSeconds() const { return 60.0f / bpm; }
    // Start frame of a beat, with bars and beats counted from zero and four beats to a bar. At 96
    // beats a minute, bar 1 beat 2.5 is 6.5 beats in, or 4.0625 s. Fractions are allowed, which is
    // how swing and sixteenths are placed.
    size_t At(int bar, float beat) const { return Frames((float(bar) * 4 + beat) * BeatSeconds()); }
    // Turns a length in beats into the seconds the instrument voices take, so note lengths follow
    // the tempo.
    float Beats(float b) const { return b * BeatSeconds(); }
    // Adds a mono voice to the mix at a musical position. The voice may ring on past the last bar,
    // because Finish deals with whatever lies beyond the loop length.
    void Put(const std::vector<float>& v, int bar, float beat, float gain, float pan = 0) {
        mix.Add(v, At(bar, beat), gain, pan);
    }
    // Reverb has to run before the fold, so that its ringing past the last bar goes through
    // FoldTail together with the note tails. The loop length is the start of the bar after the
    // last one: 32 bars at 96 beats a minute give 80 s. The mix is moved out, so the Song must not
    // be used afterwards.
    Sound Finish(float reverbWet, float room) {
        Reverb rv(room, 0.5f);
        rv.Process(mix, reverbWet);
        FoldTail(mix, At(bars, 0));
        return std::move(mix);
    }
};

// One melody note: a MIDI note number (60 is middle C), its start and its length, both in beats.
// The start normally counts from the note's own bar; the lead of DanceFunk counts it across two
// bars.
struct Line {
    float midi, beat, len;
};

}  // namespace

// C major at 96 beats a minute: electric piano, flute, soft kit. 32 bars, 80 s.
Sound AisleStroll() {
    // The bar count must match the length of form below, which is indexed by bar without a check:
    // 4 + 8 + 8 + 8 + 4 = 32.
    Song s(96, 32);
    // The constant seed fixes the starting state. Every hi-hat takes the same generator by
    // reference, so adding or removing a hit can change the noise of the later ones.
    Rng rng(1001);
    const Chord C{60, 64, 67}, Am{57, 60, 64}, F{57, 60, 65}, G{59, 62, 67}, Em{59, 64, 67};
    const float rC = 48, rA = 45, rF = 41, rG = 43, rE = 40;
    struct Bar {
        Chord chord;
        float root;
    };
    std::vector<Bar> intro{{C, rC}, {Am, rA}, {F, rF}, {G, rG}};
    std::vector<Bar> a{{C, rC}, {Am, rA}, {F, rF}, {G, rG}, {C, rC}, {Am, rA}, {F, rF}, {C, rC}};
    std::vector<Bar> b{{F, rF}, {G, rG}, {Em, rE}, {Am, rA}, {F, rF}, {G, rG}, {C, rC}, {C, rC}};
    // The sections lie end to end: intro in bars 0 to 3, theme in 4 to 11, middle part in 12 to
    // 19, theme again in 20 to 27, and the intro chords as outro in 28 to 31. The bar tests in the
    // loop repeat these borders and must move with them.
    std::vector<Bar> form;
    for (auto* part : {&intro, &a, &b, &a, &intro})
        for (auto& x : *part) form.push_back(x);

    // One inner list per bar of the eight-bar section, in step with the chords in a. An empty
    // list, as at the end of melodyB, is a bar of rest.
    const std::vector<std::vector<Line>> melodyA{
        {{76, 0, 1}, {79, 1, 1}, {81, 2, 0.5f}, {79, 2.5f, 0.5f}, {76, 3, 1}},
        {{72, 0, 1}, {76, 1, 1}, {74, 2, 2}},
        {{77, 0, 1}, {81, 1, 1}, {84, 2, 0.5f}, {81, 2.5f, 0.5f}, {79, 3, 1}},
        {{79, 0, 1.5f}, {77, 1.5f, 0.5f}, {76, 2, 1}, {74, 3, 1}},
        {{76, 0, 1}, {79, 1, 1}, {84, 2, 1}, {83, 3, 0.5f}, {81, 3.5f, 0.5f}},
        {{81, 0, 1}, {79, 1, 1}, {76, 2, 2}},
        {{77, 0, 1}, {76, 1, 0.5f}, {74, 1.5f, 0.5f}, {74, 2, 1}, {71, 3, 1}},
        {{72, 0, 3}},
    };
    const std::vector<std::vector<Line>> melodyB{
        {{81, 0, 2}, {79, 2, 1}, {77, 3, 1}},
        {{79, 0, 2}, {74, 2, 1}, {79, 3, 1}},
        {{76, 0, 1}, {79, 1, 1}, {83, 2, 1}, {79, 3, 1}},
        {{81, 0, 3}, {76, 3, 1}},
        {{77, 0, 1}, {81, 1, 1}, {84, 1.99f, 1}, {81, 3, 1}},
        {{83, 0, 1}, {81, 1, 0.5f}, {79, 1.5f, 0.5f}, {74, 2, 2}},
        {{76, 0, 1}, {79, 1, 1}, {84, 2, 2}},
        {},
    };

    for (int bar = 0; bar < s.bars; ++bar) {
        const Bar& x = form[size_t(bar)];
        bool introOrOutro = bar < 4 || bar >= 28;
        bool inB = bar >= 12 && bar < 20;
        // Chords: a long voicing on the one, a lighter push on the "and" of two.
        for (float n : x.chord) {
            s.Put(EPiano(n, s.Beats(1.5f), 0.55f), bar, 0, 0.16f, -0.25f);
            s.Put(EPiano(n, s.Beats(1.2f), 0.4f), bar, 2.5f, 0.12f, -0.25f);
        }
        if (inB)
            for (float n : x.chord) s.Put(Pad(n + 12, s.Beats(4), 0.8f), bar, 0, 0.07f, 0.3f);
        // Bass: root, fifth, and a step back to the root.
        s.Put(Bass(x.root, s.Beats(1.4f)), bar, 0, 0.32f);
        s.Put(Bass(x.root + 7, s.Beats(0.9f)), bar, 2, 0.26f);
        // Twelve semitones up is the root an octave higher: 48 becomes 60. It starts on 3.5 and is
        // asked to last 0.4 beats, so it leads into the next bar's low root.
        s.Put(Bass(x.root + 12, s.Beats(0.4f), 0.7f), bar, 3.5f, 0.2f);
        // Kit: lighter in the intro and the outro.
        if (!(bar < 2)) {
            s.Put(Kick(), bar, 0, 0.36f);
            s.Put(Kick(0.8f), bar, 2, 0.3f);
        }
        // The rim taps wait for the theme and stop for the outro, while the kick already enters at
        // bar 2 and plays to the end.
        if (!introOrOutro) {
            s.Put(Rim(0.7f), bar, 1, 0.13f, 0.2f);
            s.Put(Rim(0.7f), bar, 3, 0.13f, 0.2f);
        }
        for (int e = 0; e < 8; ++e) {
            // Off-beat hats come 0.08 beats late, which is 0.05 s at this tempo: the second hat
            // falls on 0.58 instead of 0.5. They are also softer than the hats on the beat.
            float swing = (e % 2) ? 0.08f : 0;
            s.Put(HiHat(rng, false, e % 2 ? 0.45f : 0.7f), bar, float(e) * 0.5f + swing, 0.1f, 0.35f);
        }
        // Melody.
        const std::vector<Line>* m = nullptr;
        // The section's first bar is subtracted to get the index, so bar 20 starts melodyA again
        // at 0. The ranges do not overlap, and m stays null in the intro and outro.
        if (bar >= 4 && bar < 12) m = &melodyA[size_t(bar - 4)];
        if (inB) m = &melodyB[size_t(bar - 12)];
        if (bar >= 20 && bar < 28) m = &melodyA[size_t(bar - 20)];
        if (m)
            for (const Line& l : *m) {
                // Sounding for 95% of the written length leaves a small gap before the next note:
                // one beat is 0.625 s, the flute gets about 0.594 s.
                s.Put(Flute(l.midi, s.Beats(l.len) * 0.95f), bar, l.beat, 0.2f, 0.1f);
                // The repeat of the theme gets a soft bell on top.
                if (bar >= 20) s.Put(Bell(l.midi + 12, s.Beats(l.len), 0.5f), bar, l.beat, 0.05f, -0.3f);
            }
    }
    return s.Finish(0.22f, 0.6f);
}

// F major at 84 beats a minute: marimba arpeggios, flute, pad, brushes. 28 bars, 80 s.
Sound CheckoutBreeze() {
    // 28 bars of four beats are 112 beats, and 112 * 60 / 84 = 80 s. As in AisleStroll, form must
    // hold one entry per bar.
    Song s(84, 28);
    Rng rng(2002);
    // Four-note voicings (arpeggiated) and roots.
    const Chord Fmaj7{65, 69, 72, 76}, Dm7{62, 65, 69, 72}, Bbmaj7{62, 65, 69, 70}, C7{64, 67, 70, 72},
        Gm7{62, 65, 67, 70}, Am7{60, 64, 67, 69};
    struct Bar {
        Chord chord;
        float root;
    };
    std::vector<Bar> a{{Fmaj7, 41}, {Dm7, 38}, {Bbmaj7, 46}, {C7, 48},
                       {Fmaj7, 41}, {Dm7, 38}, {Bbmaj7, 46}, {C7, 48}};
    std::vector<Bar> b{{Gm7, 43}, {C7, 48}, {Am7, 45},   {Dm7, 38},
                       {Gm7, 43}, {C7, 48}, {Fmaj7, 41}, {Fmaj7, 41}};
    // a, b and a fill bars 0 to 23, and the first four chords of a close the loop in bars 24 to
    // 27, where no flute plays.
    std::vector<Bar> form;
    for (auto* part : {&a, &b, &a}) form.insert(form.end(), part->begin(), part->end());
    form.insert(form.end(), a.begin(), a.begin() + 4);

    const std::vector<std::vector<Line>> leadA{
        {{81, 0, 2}, {79, 2, 1}, {77, 3, 1}},
        {{77, 0, 3}, {74, 3, 1}},
        {{74, 0, 2}, {77, 2, 2}},
        {{76, 0, 3}, {79, 3, 1}},
        {{81, 0, 2}, {84, 2, 2}},
        {{81, 0, 2}, {77, 2, 2}},
        {{79, 0, 1.5f}, {77, 1.5f, 0.5f}, {74, 2, 2}},
        {{72, 0, 2}, {76, 2, 2}},
    };
    const std::vector<std::vector<Line>> leadB{
        {{79, 0, 2}, {82, 2, 2}},
        {{81, 0, 1}, {79, 1, 1}, {76, 2, 2}},
        {{76, 0, 2}, {79, 2, 2}},
        {{77, 0, 4}},
        {{74, 0, 2}, {77, 2, 2}},
        {{79, 0, 2}, {76, 2, 2}},
        {{77, 0, 4}},
        {},
    };
    // Positions within the chord for the eight half-beats, up and back down. Fmaj7 gives 65, 69,
    // 72, 76, 72, 69, 65, 72. Index 3 is used, so every chord here needs at least four notes.
    const int arp[8] = {0, 1, 2, 3, 2, 1, 0, 2};
    for (int bar = 0; bar < s.bars; ++bar) {
        const Bar& x = form[size_t(bar)];
        bool tail = bar >= 24;
        for (int e = 0; e < 8; ++e) {
            float n = x.chord[size_t(arp[e])];
            // Notes on the beat are louder and sit on the opposite side from the off-beat ones, so
            // the arpeggio swings between the speakers.
            float vel = e % 2 ? 0.6f : 0.85f;
            s.Put(Mallet(n, s.Beats(0.5f), vel), bar, float(e) * 0.5f, 0.2f, e % 2 ? 0.35f : -0.35f);
        }
        for (float n : x.chord) s.Put(Pad(n - 12, s.Beats(4), 0.7f), bar, 0, 0.05f);
        s.Put(Bass(x.root, s.Beats(1.4f)), bar, 0, 0.34f);
        s.Put(Bass(x.root + 7, s.Beats(0.9f)), bar, 2, 0.26f);
        s.Put(Bass(x.root + 12, s.Beats(0.9f), 0.7f), bar, 3, 0.2f);
        s.Put(Kick(0.8f), bar, 0, 0.3f);
        s.Put(Kick(0.6f), bar, 2.5f, 0.22f);
        s.Put(Brush(rng), bar, 1, 0.22f, 0.15f);
        s.Put(Brush(rng), bar, 3, 0.22f, 0.15f);
        // Sixteenths, with the accent on the third of each group of four, halfway through the
        // beat: q = 2 lands on 0.5.
        for (int q = 0; q < 16; ++q)
            s.Put(Shaker(rng, q % 4 == 2 ? 0.8f : 0.45f), bar, float(q) * 0.25f, 0.08f, 0.4f);
        const std::vector<Line>* m = nullptr;
        if (bar < 8)
            m = &leadA[size_t(bar)];
        else if (bar < 16)
            m = &leadB[size_t(bar - 8)];
        else if (bar < 24)
            m = &leadA[size_t(bar - 16)];
        if (m && !tail)
            for (const Line& l : *m) s.Put(Flute(l.midi, s.Beats(l.len) * 0.95f), bar, l.beat, 0.19f, -0.1f);
    }
    return s.Finish(0.25f, 0.7f);
}

// E minor funk at 112 beats a minute, 16 bars.
Sound DanceFunk() {
    Song s(112, 16);
    Rng rng(3003);
    const Chord Em7{64, 67, 74}, A7{61, 67, 69};
    // Written for the E minor bars; the loop transposes it for the A bars.
    const std::vector<Line> riff{{40, 0, 0.6f},  {52, 0.75f, 0.2f}, {43, 1.5f, 0.2f},
                                 {45, 2, 0.45f}, {47, 2.75f, 0.2f}, {50, 3.5f, 0.2f}};
    // A two-bar phrase with starts from 0 up to 7.5 beats, split into bar and beat when it is
    // placed.
    const std::vector<Line> lead{{76, 0, 0.5f},    {79, 0.5f, 0.5f}, {81, 1, 0.25f},  {83, 1.5f, 0.5f},
                                 {81, 2.5f, 0.5f}, {79, 3, 1},       {76, 4, 0.5f},   {74, 4.5f, 0.5f},
                                 {76, 5, 1.5f},    {79, 7, 0.5f},    {81, 7.5f, 0.5f}};
    for (int bar = 0; bar < s.bars; ++bar) {
        // The harmony changes every two bars: 0 and 1 are Em7, 2 and 3 are A7, then it repeats.
        // The bass riff moves up five semitones to follow, 40 to 45, while the chord stabs use
        // their own voicing and the lead keeps its pitches.
        bool onA = (bar / 2) % 2 == 1;
        const Chord& ch = onA ? A7 : Em7;
        float shift = onA ? 5 : 0;
        for (const Line& l : riff) s.Put(FunkBass(l.midi + shift, s.Beats(l.len)), bar, l.beat, 0.36f);
        for (float pos : {0.5f, 1.25f, 2.5f, 3.25f})
            for (float n : ch) s.Put(Clav(n, s.Beats(0.2f), 0.8f), bar, pos, 0.1f, -0.3f);
        s.Put(Kick(), bar, 0, 0.42f);
        s.Put(Kick(0.7f), bar, 1.75f, 0.3f);
        s.Put(Kick(0.9f), bar, 2, 0.38f);
        s.Put(Kick(0.6f), bar, 2.5f, 0.28f);
        s.Put(Snare(rng), bar, 1, 0.3f, 0.1f);
        s.Put(Snare(rng), bar, 3, 0.3f, 0.1f);
        // Step 14 falls on beat 3.5, where the open hat plays instead of a closed one.
        for (int q = 0; q < 16; ++q)
            if (q != 14) s.Put(HiHat(rng, false, q % 2 ? 0.4f : 0.75f), bar, float(q) * 0.25f, 0.09f, 0.35f);
        s.Put(HiHat(rng, true, 0.7f), bar, 3.5f, 0.08f, 0.35f);
        // The phrase spans two bars, so it starts on even bars only: 8, 10, 12 and 14. The last
        // one ends with bar 15, inside the loop.
        if (bar >= 8 && bar % 2 == 0)
            for (const Line& l : lead) {
                // Whole bars are taken out of the beat: 7.5 gives one bar further on and beat 3.5
                // there.
                int b = bar + int(l.beat) / 4;
                s.Put(SquareLead(l.midi, s.Beats(l.len)), b, l.beat - float(int(l.beat) / 4 * 4), 0.16f,
                      0.2f);
            }
    }
    return s.Finish(0.15f, 0.4f);
}

// A minor disco at 124 beats a minute, 16 bars.
Sound DanceDisco() {
    Song s(124, 16);
    Rng rng(4004);
    const Chord Am{57, 60, 64, 69}, F{57, 60, 65, 69}, C{55, 60, 64, 67}, G{55, 59, 62, 67};
    // Chords and roots share the index k, so both arrays must keep the same order.
    const Chord* chords[4] = {&Am, &F, &C, &G};
    const float roots[4] = {45, 41, 48, 43};
    const std::vector<Line> tune{
        {76, 0, 1}, {79, 1, 0.5f}, {81, 1.5f, 1.5f}, {79, 3, 0.5f}, {76, 3.5f, 0.5f}};
    for (int bar = 0; bar < s.bars; ++bar) {
        int k = bar % 4;
        const Chord& ch = *chords[k];
        for (int e = 0; e < 8; ++e) {
            // Octave bass: the low root on the beat and the note twelve semitones up between
            // beats, 45 and 57 for A minor.
            float n = roots[k] + (e % 2 ? 12.0f : 0.0f);
            s.Put(FunkBass(n, s.Beats(0.4f), 0.9f), bar, float(e) * 0.5f, 0.28f);
        }
        for (float n : ch) s.Put(Pad(n, s.Beats(3.8f), 0.9f), bar, 0, 0.06f, 0.25f);
        for (int q = 0; q < 4; ++q) {
            s.Put(Kick(), bar, float(q), 0.4f);
            s.Put(HiHat(rng, true, 0.6f), bar, float(q) + 0.5f, 0.07f, 0.3f);
        }
        s.Put(Clap(rng), bar, 1, 0.26f, -0.1f);
        s.Put(Clap(rng), bar, 3, 0.26f, -0.1f);
        for (int q = 0; q < 16; ++q) s.Put(HiHat(rng, false, 0.4f), bar, float(q) * 0.25f, 0.06f, 0.4f);
        // The square arpeggio and the bell tune take turns: arpeggio in bars 4 to 7 and 12 to 15,
        // bells in 8 to 11.
        bool arpBars = (bar >= 4 && bar < 8) || bar >= 12;
        if (arpBars)
            for (int q = 0; q < 16; ++q) {
                // The four chord notes run once per beat, and every second beat is an octave
                // higher. For A minor, q = 5 takes note 1, 60, and adds 24 to give 84. The chords
                // must have four notes for this.
                float n = ch[size_t(q % 4)] + (q / 4 % 2 ? 24.0f : 12.0f);
                s.Put(SquareLead(n, s.Beats(0.2f), 0.7f), bar, float(q) * 0.25f, 0.08f, q % 2 ? 0.4f : -0.4f);
            }
        if (bar >= 8 && bar < 12)
            for (const Line& l : tune)
                s.Put(Bell(l.midi + (k == 3 ? -2.0f : 0.0f), s.Beats(l.len)), bar, l.beat, 0.12f);
    }
    return s.Finish(0.18f, 0.5f);
}

}  // namespace synth
