#include "platform/storage/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

// File format: {"ints": {...}, "floats": {...}, "strings": {...}} so each value
// keeps its kind across runs.
Settings::Settings(std::string file) : file_(std::move(file)) { Load(); }

Settings::~Settings() { Flush(); }

void Settings::Load() {
    if (file_.empty() || !FileExists(file_)) return;
    std::string text;
    if (!ReadFile(file_, text)) {
        Log::Error("cannot read settings file " + file_ + "; starting with defaults");
        return;
    }
    try {
        auto j = nlohmann::json::parse(text);
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        std::map<std::string, Value> loaded;
        auto read = [&](const char* section, auto pick) {
            if (!j.contains(section)) return;
            const auto& s = j.at(section);
            if (!s.is_object()) throw std::runtime_error(std::string(section) + " is not an object");
            for (auto& [k, v] : s.items()) loaded[k] = pick(v);
        };
        read("ints", [](const nlohmann::json& v) -> Value { return v.get<int>(); });
        read("floats", [](const nlohmann::json& v) -> Value { return v.get<float>(); });
        read("strings", [](const nlohmann::json& v) -> Value { return v.get<std::string>(); });
        values_ = std::move(loaded);
    } catch (const std::exception& e) {
        std::string bad = file_ + ".bad";
        std::error_code ec;
        std::filesystem::rename(file_, bad, ec);
        Log::Error("settings file " + file_ + " is damaged (" + e.what() + "); kept as " + bad +
                   ", starting with defaults");
        values_.clear();
    }
}

bool Settings::Flush() {
    if (!dirty_ || file_.empty()) return true;
    nlohmann::ordered_json j;
    j["ints"] = nlohmann::ordered_json::object();
    j["floats"] = nlohmann::ordered_json::object();
    j["strings"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) j["ints"][k] = *i;
        else if (auto* f = std::get_if<float>(&v)) j["floats"][k] = std::isfinite(*f) ? *f : 0.0f;
        else j["strings"][k] = std::get<std::string>(v);
    }
    if (!WriteFileAtomically(file_, j.dump(2) + "\n")) return false;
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
void Settings::DeleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void Settings::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

int PlayerPrefs::GetInt(const std::string& k, int d) { return Engine::Current().settings().GetInt(k, d); }
float PlayerPrefs::GetFloat(const std::string& k, float d) { return Engine::Current().settings().GetFloat(k, d); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) {
    return Engine::Current().settings().GetString(k, d);
}
void PlayerPrefs::SetInt(const std::string& k, int v) { Engine::Current().settings().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { Engine::Current().settings().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) {
    Engine::Current().settings().SetString(k, v);
}
bool PlayerPrefs::HasKey(const std::string& k) { return Engine::Current().settings().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { Engine::Current().settings().DeleteKey(k); }
void PlayerPrefs::Save() { Engine::Current().settings().Flush(); }

std::string Application::persistentDataPath() { return Engine::Current().dataDir(); }
std::string Application::contentPath() { return Engine::Current().contentDir(); }
void Application::Quit() { Engine::Current().RequestQuit(); }
void Application::OpenURL(const std::string& url) {
    // Only web links, and never through a shell: the address is one argument.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Warning("not opening link that is not a web address: " + url);
        return;
    }
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) {
            Log::Warning("not opening link with spaces or control characters: " + url);
            return;
        }
    if (Engine::Current().config().headless) {
        Log::Debug("headless: not opening " + url);
        return;
    }
    // Fork twice: the browser's parent exits at once and is reaped here, so the
    // browser itself belongs to init and no zombie is left behind whatever it does.
    pid_t pid = fork();
    if (pid < 0) {
        Log::Warning(std::string("cannot open link: ") + std::strerror(errno));
        return;
    }
    if (pid == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
