#pragma once
// The running engine's settings store (platform/storage/Settings.h), reached as game code
// expects: PlayerPrefs::GetInt("KEY").

#include <string>

namespace platform {

// The current engine's settings store, in the style game code expects.
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void Save();
};

}  // namespace platform
