#pragma once
// The store as a whole on disk, for the menu: whether one exists, what it has come to (day,
// balance, level), and starting a fresh one. A fresh store never deletes the old: its save
// files and books move to a dated folder in the data folder (old-stores/YYYYMMDD-HHMMSS),
// with a copy of the settings file; the store's own keys (money, prices, bought shelf spots,
// the played-before flag) then leave the settings, and the player's (volumes, controls,
// advertising) stay.

#include <string>

class StoreArchive {
public:
    struct Summary {
        int day = 0;    // 0: the books give none
        int level = 0;  // 0: the progress file gives none
        float balance = 0;
    };

    // A save file or the books are in the data folder.
    static bool Exists();
    static Summary Read();
    // "Day 3  -  1234.50$  -  Level 2"
    static std::string Describe(const Summary& s);
    // Moves the store aside and clears its keys; returns the folder it went to (empty on failure,
    // when nothing was moved or cleared).
    static std::string StartNew();

    // The files of a store, in the data folder.
    static const char* const kFiles[4];
};
