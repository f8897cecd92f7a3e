#pragma once
// The numbered sound effects. A value is the entry's position in SoundManager::sfxclips.

enum class Clip : int {
    ButtonClick1 = 0,
    ButtonClick2 = 1,
    BackButtonClick = 2,
    Reward = 3,
    Select = 4,
    leave = 5,
    dollar = 6,
    Select1 = 7,
    placeShelf = 8,
    ClickProduct = 9,
    PickShelf = 10,
    woosh1 = 11,
    boxOpen = 12,
    boxClose = 13,
    trash = 14,
    boxthrow = 15,
};

constexpr int kClipCount = 16;
