#pragma once
// The settings store: int, float and text values by key, persisted as settings.json in
// the config folder. In the game the engine hands its text to the save writer at the end
// of each frame that changed it, in the same commit as that frame's save files, so a sale
// (money and progress) or a shelf purchase (bought spot, money and shelves) is all-or-nothing.
// A settings file that exists but cannot be read is never overwritten: the game plays on
// defaults and writes nothing until the file reads again (then its values come back).
// A value that does not fit its kind costs its own key (which reads as its default); the
// file as it was is kept beside as settings.json.bad-<date>-<time>.

#include <map>
#include <string>
#include <variant>
#include <vector>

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
    // Every key stored, in order.
    std::vector<std::string> Keys() const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes if anything changed since the last write (a store used without an engine).
    bool Flush();
    bool Dirty() const { return dirty_; }
    const std::string& File() const { return file_; }
    // The file's text for the save writer when something changed and the file may be
    // written; marks the store clean. False: nothing to write.
    bool TakeSnapshot(std::string& text);
    // The file exists but could not be read: nothing is written until it reads again.
    bool Unreadable() const { return unreadable_; }
    // Whether a settings file was there at start-up, readable or not (false: a first run).
    bool FoundFile() const { return foundFile_; }
    // What the player is told about the settings file, empty when all is well; `episode`
    // grows with each new problem so the HUD says it once.
    std::string Problem() const { return problem_; }
    unsigned ProblemEpisode() const { return problemEpisode_; }

private:
    // False when the file exists but cannot be read (it is then left alone).
    bool Load();
    // While unreadable: whether the file has become readable (then it is loaded).
    bool CheckReadableAgain();
    std::string Serialize() const;
    using Value = std::variant<int, float, std::string>;
    std::string file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool unreadable_ = false;
    bool foundFile_ = false;
    double nextReadCheck_ = 0;
    std::string problem_;
    unsigned problemEpisode_ = 0;
};

}  // namespace platform
