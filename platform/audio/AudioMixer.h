#pragma once
// Audio mixers: a hierarchy of groups, each with an attenuation in decibels, and
// exposed parameters that set a group's attenuation by name. A mixer is loaded
// by name from content/audio/mixers/NAME.json:
//
//   { "groups": [ {"name": "Master"},
//                 {"name": "Music", "parent": "Master", "volume": 0} ],
//     "exposed": [ {"name": "music", "group": "Master/Music"} ] }
//
// A parent is named by its path or, when unique, its name. Groups are
// addressed by path from the root ("Master/Music"). The level a
// source plays at is its own volume times the gain 10^(dB/20) of its group and
// of every group above it. Each engine holds one copy of each mixer, so every
// field naming the same mixer sees the same parameter values.
//
// In a scene file a mixer is {"name": "MainMixer"} and a group
// {"mixer": "MainMixer", "group": "Master/Music"}.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class FieldVisitor;
class AudioMixerGroup;

// Attenuations are kept in [kMinDecibels, kMaxDecibels]; at the floor a group is silent.
constexpr float kMinDecibels = -144.0f;
constexpr float kMaxDecibels = 20.0f;
// 10^(dB/20), and 0 at or below the floor.
float DecibelsToGain(float dB);

// The live state of one loaded mixer.
class AudioMixerData {
public:
    struct Group {
        std::string name;
        std::string path;  // "Master/Music"
        int parent = -1;
        float volume = 0;  // attenuation in dB
    };
    struct Exposed {
        std::string name;
        int group = -1;
        float defaultValue = 0;
    };

    // Builds a mixer from its JSON description; nullptr with `error` set when it is unusable.
    static std::shared_ptr<AudioMixerData> FromJson(const std::string& name, const nlohmann::json& doc,
                                                    std::string& error);

    std::string name;
    std::vector<Group> groups;
    std::vector<Exposed> exposed;

    int FindGroup(const std::string& path) const;
    // Groups whose path is `subPath` or lies below it, in declaration order. A
    // path not starting at the root also matches ("Weather" finds "Master/Weather").
    std::vector<int> FindMatchingGroups(const std::string& subPath) const;
    const Exposed* FindExposed(const std::string& param) const;
    // The group's gain including every group above it.
    float GroupGain(int group) const;
};

class AudioMixer {
public:
    AudioMixer() = default;
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    explicit AudioMixer(std::shared_ptr<AudioMixerData> data);

    // The mixer of that name from content/audio/mixers/; empty (and the reason
    // logged) when there is no such mixer or its file is unusable.
    static AudioMixer Load(const std::string& name);

    const std::string& name() const { return name_; }
    explicit operator bool() const { return !name_.empty() || data_; }
    bool IsLoaded() const { return Data() != nullptr; }
    const std::shared_ptr<AudioMixerData>& Data() const;

    // Exposed parameters in decibels. False (and a log line) for an unknown
    // parameter, a missing mixer or a value that is not a number.
    bool SetFloat(const std::string& param, float dB);
    bool GetFloat(const std::string& param, float& dB) const;
    // Back to the value the mixer file gives.
    bool ClearFloat(const std::string& param);

    std::vector<AudioMixerGroup> FindMatchingGroups(const std::string& subPath) const;

    bool operator==(const AudioMixer& o) const;
    void Fields(FieldVisitor& v);

private:
    std::string name_;
    mutable std::shared_ptr<AudioMixerData> data_;
    mutable std::string resolvedName_;
    mutable bool tried_ = false;
};

class AudioMixerGroup {
public:
    AudioMixerGroup() = default;
    AudioMixerGroup(std::string mixer, std::string path) : mixer_(std::move(mixer)), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const std::string& mixerName() const { return mixer_; }
    // The group's own name (last part of its path).
    std::string name() const;
    explicit operator bool() const { return !path_.empty(); }
    bool IsValid() const { return Index() >= 0; }

    AudioMixer audioMixer() const;
    // Gain of this group and all above it; 1 when the group cannot be found.
    float Gain() const;
    // The group's own attenuation in dB (0 when it cannot be found).
    float Volume() const;

    bool operator==(const AudioMixerGroup& o) const { return mixer_ == o.mixer_ && path_ == o.path_; }
    void Fields(FieldVisitor& v);

private:
    friend class AudioMixer;
    int Index() const;
    std::string mixer_;
    std::string path_;
    mutable AudioMixer mixerRef_;
    mutable std::string resolvedFor_;
    mutable int index_ = -1;
};

}  // namespace platform
