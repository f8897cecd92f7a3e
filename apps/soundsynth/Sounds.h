#pragma once
// Every sound the game ships, one function each.

#include "Dsp.h"

namespace synth {

// Effects, in the order of the game's effect numbers.
Sound ButtonClick1();
Sound ButtonClick2();
Sound BackButtonClick();
Sound Reward();
Sound Select();
Sound Leave();
Sound Dollar();
Sound Select1();
Sound PlaceShelf();
Sound ClickProduct();
Sound PickShelf();
Sound Woosh1();
Sound BoxOpen();
Sound BoxClose();
Sound Trash();
Sound BoxThrow();

// Music.
Sound AisleStroll();
Sound CheckoutBreeze();
Sound DanceFunk();
Sound DanceDisco();

// Weather loops.
Sound WeatherRain();
Sound WeatherWind();
Sound WeatherThunder();
Sound WeatherAmbience();
Sound WeatherNight();

// Screams of a fallen customer.
Sound DeathScream(int which);

}  // namespace synth
