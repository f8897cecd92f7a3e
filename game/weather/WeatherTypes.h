#pragma once
// Which source gives the store its look (the platform's own weather, or the game's
// presets), and the weathers the presets know.

enum class WeatherType { Dynamic = 0, custom = 1 };

enum class CustomWeatherType { SunRise = 0, Day = 1, Night = 2, Thunder = 3, Rain = 4, SunSet = 5, DusStorm = 6, Cloudy = 7 };

inline constexpr int kCustomWeatherTypeCount = 8;

inline const char* CustomWeatherTypeName(CustomWeatherType t) {
    switch (t) {
        case CustomWeatherType::SunRise: return "SunRise";
        case CustomWeatherType::Day: return "Day";
        case CustomWeatherType::Night: return "Night";
        case CustomWeatherType::Thunder: return "Thunder";
        case CustomWeatherType::Rain: return "Rain";
        case CustomWeatherType::SunSet: return "SunSet";
        case CustomWeatherType::DusStorm: return "DusStorm";
        case CustomWeatherType::Cloudy: return "Cloudy";
    }
    return "Unknown";
}
