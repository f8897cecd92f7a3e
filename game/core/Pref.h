#pragma once
// The money balance and other float values in the settings store.

#include <string>

namespace Prefs {

class Pref {
public:
    static inline const std::string PREF_MONEY_COUNT = "PREF_MONEY_COUNT";
    // Suffix of the per-product selling-price keys.
    static inline const std::string PREF_PICKED_PRICE = "PREF_PICKED_PRICE";
    // Name the cost and market price; never used as keys (they come from the catalogue).
    static inline const std::string PREF_ORIGNAL_PRICE = "PREF_ORIGNAL_PRICE";
    static inline const std::string PREF_MARKET_PRICE = "PREF_MARKET_PRICE";

    // Stores `value` under `hash` only when the key is absent.
    static void InisializePrefFloat(const std::string& hash, float value);
    // The stored float, 0 when absent.
    static float GetPrefsFloat(const std::string& hash);
    static void IncreaseFloatPref(const std::string& hash, float amount);
    static void DecreaseFloatPref(const std::string& hash, float amount);
};

}  // namespace Prefs
