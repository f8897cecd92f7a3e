#pragma once
// One entry of the voice table. The record needs SoundManager::DialogsVoices,
// so it is declared with SoundManager.
#include "game/sound/SoundManager.h"
