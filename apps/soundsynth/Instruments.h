#pragma once
// Note voices for the music: each renders one note as a mono signal.

#include <vector>

#include "Dsp.h"

namespace synth {

// Electric piano (two-operator FM with a bell-like tine).
std::vector<float> EPiano(float midi, float dur, float velocity = 1);
// Marimba-like mallet.
std::vector<float> Mallet(float midi, float dur, float velocity = 1);
// Plucked round bass.
std::vector<float> Bass(float midi, float dur, float velocity = 1);
// Slap-ish funk bass with a brighter attack.
std::vector<float> FunkBass(float midi, float dur, float velocity = 1);
// Soft string-like pad (detuned saws through a low-pass).
std::vector<float> Pad(float midi, float dur, float velocity = 1);
// Breathy flute-like lead with vibrato.
std::vector<float> Flute(float midi, float dur, float velocity = 1);
// Bright square lead for the dance tunes.
std::vector<float> SquareLead(float midi, float dur, float velocity = 1);
// Short chord stab (clavinet-like).
std::vector<float> Clav(float midi, float dur, float velocity = 1);
// Bell (inharmonic partials).
std::vector<float> Bell(float midi, float dur, float velocity = 1);

// Drums.
std::vector<float> Kick(float velocity = 1);
std::vector<float> Snare(Rng& rng, float velocity = 1);
std::vector<float> Rim(float velocity = 1);
std::vector<float> HiHat(Rng& rng, bool open, float velocity = 1);
std::vector<float> Shaker(Rng& rng, float velocity = 1);
std::vector<float> Clap(Rng& rng, float velocity = 1);
std::vector<float> Brush(Rng& rng, float velocity = 1);

}  // namespace synth
