/*
 * Reads and changes single floats in PlayerPrefs by key, where an absent key counts as 0, so
 * raising or lowering one that was never stored starts from zero and leaves it stored.
 */
#include "game/core/Pref.h"

#include "platform/core/PlayerPrefs.h"

namespace Prefs {

using platform::PlayerPrefs;

void Pref::InisializePrefFloat(const std::string& hash, float value) {
    if (!PlayerPrefs::HasKey(hash)) PlayerPrefs::SetFloat(hash, value);
}

float Pref::GetPrefsFloat(const std::string& hash) { return PlayerPrefs::GetFloat(hash, 0.0f); }

void Pref::IncreaseFloatPref(const std::string& hash, float amount) {
    PlayerPrefs::SetFloat(hash, PlayerPrefs::GetFloat(hash, 0.0f) + amount);
}

void Pref::DecreaseFloatPref(const std::string& hash, float amount) {
    PlayerPrefs::SetFloat(hash, PlayerPrefs::GetFloat(hash, 0.0f) - amount);
}

}  // namespace Prefs
