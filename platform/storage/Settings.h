#pragma once
// The settings store: int, float and text values by key, persisted on its own
// as settings.json in the config folder, always by atomic replace.

#include <map>
#include <string>
#include <variant>

namespace platform {

class Settings {
public:
    // file: full path of settings.json; empty keeps the values in memory only.
    explicit Settings(std::string file = {});
    ~Settings();  // writes pending changes

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes if anything changed since the last write. The engine calls this at
    // the end of every frame that changed a value and at exit.
    bool Flush();
    bool Dirty() const { return dirty_; }
    const std::string& File() const { return file_; }

private:
    void Load();
    using Value = std::variant<int, float, std::string>;
    std::string file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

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

// Folders of the running engine.
class Application {
public:
    // $XDG_DATA_HOME/minimart, or --data-dir. Save files live here.
    static std::string persistentDataPath();
    static std::string contentPath();
    static void OpenURL(const std::string& url);
    static void Quit();
};

}  // namespace platform
