#include "platform/storage/Settings.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

// File format: {"ints": {...}, "floats": {...}, "strings": {...}} so each value
// keeps its kind across runs.
Settings::Settings(std::string file) : file_(std::move(file)) { Load(); }

// Writes directly, without the save writer, and does nothing when no change is waiting.
Settings::~Settings() { Flush(); }

namespace {

double SteadySeconds() {
    // The steady clock does not jump when the system time is changed, so the pause between read
    // checks holds.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A value quoted in a log line: short, whatever the file holds.
std::string Quote(const nlohmann::json& v) {
    std::string text = v.dump();
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// The values of a settings document. A value that does not fit its key's kind (an int of
// 1e20, a float of 1e39 that would read as infinity, a text among the numbers) is left
// out, so that key alone reads as its default; `faults` lists them, each naming its key.
// Only a file that is no JSON object at all throws: then nothing in it can be trusted.
std::map<std::string, std::variant<int, float, std::string>> ParseValues(const std::string& text,
                                                                       std::vector<std::string>& faults) {
    using Value = std::variant<int, float, std::string>;
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    std::map<std::string, Value> loaded;
    auto section = [&](const char* name) -> const nlohmann::json* {
        if (!j.contains(name)) return nullptr;
        const auto& s = j.at(name);
        if (!s.is_object()) {
            faults.push_back(std::string(name) + " = " + Quote(s) + " is not a list of keys");
            return nullptr;
        }
        return &s;
    };
    if (auto* s = section("ints"))
        for (auto& [k, v] : s->items()) {
            if (!v.is_number()) {
                faults.push_back("ints." + k + " = " + Quote(v) + " is not a number");
                continue;
            }
            double d = v.is_number_float() ? v.get<double>() : 0;
            bool fits = v.is_number_integer() && !v.is_number_unsigned()
                            ? v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX
                        : v.is_number_unsigned() ? v.get<uint64_t>() <= uint64_t(INT32_MAX)
                                                 : std::isfinite(d) && d == std::floor(d) &&
                                                       d >= double(INT32_MIN) && d <= double(INT32_MAX);
            if (!fits) {
                faults.push_back("ints." + k + " = " + Quote(v) + " is out of range");
                continue;
            }
            loaded[k] = v.is_number_float() ? int(d) : v.get<int>();
        }
    if (auto* s = section("floats"))
        for (auto& [k, v] : s->items()) {
            if (!v.is_number()) {
                faults.push_back("floats." + k + " = " + Quote(v) + " is not a number");
                continue;
            }
            double d = v.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) {
                faults.push_back("floats." + k + " = " + Quote(v) + " is out of range");
                continue;
            }
            loaded[k] = float(d);
        }
    if (auto* s = section("strings"))
        for (auto& [k, v] : s->items()) {
            if (!v.is_string()) {
                faults.push_back("strings." + k + " = " + Quote(v) + " is not a text");
                continue;
            }
            loaded[k] = v.get<std::string>();
        }
    return loaded;
}

}  // namespace

bool Settings::Load() {
    if (file_.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return true;  // a first start
    std::string text;
    if (!ReadFile(file_, text)) {
        int err = errno;
        // A link to a file not made yet holds nothing: a first start, written through the link.
        if (err == ENOENT) return true;
        foundFile_ = true;
        if (!unreadable_) {
            Log::Error("cannot read the settings file " + file_ + " (" + std::strerror(err) +
                       "); playing on defaults, and the file is left as it is until it can be read");
            problem_ = "Settings cannot be read: playing on defaults";
            ++problemEpisode_;
        }
        unreadable_ = true;
        nextReadCheck_ = SteadySeconds() + 1.0;
        return false;
    }
    foundFile_ = true;
    try {
        std::vector<std::string> faults;
        values_ = ParseValues(text, faults);
        if (!faults.empty()) {
            for (auto& f : faults) Log::Warning("settings file " + file_ + ": " + f + "; using the default");
            // Dated, so the copy of an earlier start is never replaced.
            std::string why, bad = KeepDatedCopy(file_, why);
            if (bad.empty())
                Log::Error("could not keep the settings file " + file_ + " as it was: " + why);
            else
                Log::Warning("kept the settings file as it was as " + bad);
        }
    } catch (const std::exception& e) {
        std::string why, bad = KeepDatedCopy(file_, why, true);
        Log::Error("settings file " + file_ + " is damaged (" + e.what() + "); " +
                   (bad.empty() ? "could not keep it (" + why + ")" : "kept as " + bad) +
                   ", starting with defaults");
        values_.clear();
    }
    return true;
}

// True means the file may be written. TakeSnapshot and Flush ask this before they produce any
// text.
bool Settings::CheckReadableAgain() {
    if (!unreadable_) return true;
    double now = SteadySeconds();
    // Saves may be asked for every frame; this limits the disk checks to about one a second.
    if (now < nextReadCheck_) return false;
    nextReadCheck_ = now + 1.0;
    std::string text;
    if (!ReadFile(file_, text)) {
        std::error_code ec;
        // Gone altogether: nothing of the player's is left to protect.
        if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return false;
    }
    // Readable again: the file's values come back (the player's own, over this session's
    // defaults); keys only this session set stay.
    auto session = std::move(values_);
    values_.clear();
    // Cleared before Load, which sets it again if the read fails after all.
    unreadable_ = false;
    Load();
    if (unreadable_) return false;
    // try_emplace leaves existing keys alone: a file with volume 3 and a session with volume 5 and
    // language "en" give volume 3 and language "en".
    for (auto& [k, v] : session) values_.try_emplace(k, v);
    problem_.clear();
    // The merged values differ from the file when the session added keys, so they have to be
    // written.
    dirty_ = true;
    Log::Warning("the settings file " + file_ + " can be read again; its values are back");
    return true;
}

std::string Settings::Serialize() const {
    // Written key by key, in the layout of a two-space indented document: building one
    // ordered document first costs a search per key, which a file of a million keys (made
    // up or damaged) turns into hours.
    std::string ints, floats, strings;
    auto add = [](std::string& out, const std::string& key, const nlohmann::json& value) {
        auto text = [](const nlohmann::json& j) {
            return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        out += out.empty() ? "\n    " : ",\n    ";
        out += text(key) + ": " + text(value);
    };
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            add(ints, k, *i);
        else if (auto* f = std::get_if<float>(&v))
            add(floats, k, std::isfinite(*f) ? *f : 0.0f);
        else
            add(strings, k, std::get<std::string>(v));
    }
    auto section = [](const std::string& body) {
        return body.empty() ? std::string("{}") : "{" + body + "\n  }";
    };
    return "{\n  \"ints\": " + section(ints) + ",\n  \"floats\": " + section(floats) +
           ",\n  \"strings\": " + section(strings) + "\n}\n";
}

bool Settings::TakeSnapshot(std::string& text) {
    if (!dirty_ || file_.empty()) return false;
    if (unreadable_ && !CheckReadableAgain()) return false;
    text = Serialize();
    // Cleared when the text is handed over, not when it reaches the disk; from here the caller is
    // responsible for writing it.
    dirty_ = false;
    return true;
}

bool Settings::Flush() {
    if (!dirty_ || file_.empty()) return true;
    if (unreadable_ && !CheckReadableAgain()) return false;
    // The changes stay marked as unsaved after a failed write, so a later call tries again.
    if (!WriteFileAtomically(file_, Serialize())) return false;
    dirty_ = false;
    return true;
}

int Settings::GetInt(const std::string& key, int d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return d;
}
float Settings::GetFloat(const std::string& key, float d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return d;
}
std::string Settings::GetString(const std::string& key, const std::string& d) const {
    auto it = values_.find(key);
    if (it == values_.end()) return d;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return d;
}
void Settings::SetInt(const std::string& key, int v) {
    values_[key] = v;
    dirty_ = true;
}
void Settings::SetFloat(const std::string& key, float v) {
    values_[key] = v;
    dirty_ = true;
}
void Settings::SetString(const std::string& key, const std::string& v) {
    values_[key] = v;
    dirty_ = true;
}
bool Settings::HasKey(const std::string& key) const { return values_.count(key) != 0; }
std::vector<std::string> Settings::Keys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : values_) keys.push_back(k);
    return keys;
}
void Settings::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void Settings::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

}  // namespace platform
