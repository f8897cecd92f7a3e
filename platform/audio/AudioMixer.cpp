/*
 * Turns a JSON description into a tree of volume groups and answers lookups and gain queries on
 * it. FromJson checks the description and builds the AudioMixerData, whose groups sit in one
 * vector and refer to their parents by index. AudioMixer is a light handle that finds the data by
 * name on first use and caches it; AudioMixerGroup does the same for a single group through Index.
 * Handles that resolve to the same data share it, so a SetFloat through one changes the Gain
 * computed through another.
 */
#include "platform/audio/AudioMixer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

namespace platform {

// The negated comparison makes NaN silent too. For example -20 dB gives 10^-1 = 0.1, 0 dB gives 1
// and 20 dB gives 10.
float DecibelsToGain(float dB) {
    if (!(dB > kMinDecibels)) return 0.0f;
    return std::pow(10.0f, dB / 20.0f);
}

namespace {
// NaN fails both comparisons and comes back unchanged, so SetFloat turns it away before calling
// this.
float ClampDecibels(float dB) {
    if (dB < kMinDecibels) return kMinDecibels;
    if (dB > kMaxDecibels) return kMaxDecibels;
    return dB;
}
}  // namespace

// An error abandons the whole mixer: the half-built object is dropped and nullptr returned. The
// first group becomes the root and each later one must name a parent already in the list, so a
// parent's index is always lower than its child's and the tree cannot contain a cycle.
std::shared_ptr<AudioMixerData> AudioMixerData::FromJson(const std::string& name, const nlohmann::json& doc,
                                                         std::string& error) {
    if (!doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty()) {
        error = "no \"groups\" list";
        return nullptr;
    }
    auto m = std::make_shared<AudioMixerData>();
    m->name = name;
    for (const auto& g : doc["groups"]) {
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) {
            error = "a group without a name";
            return nullptr;
        }
        Group grp;
        grp.name = g["name"].get<std::string>();
        // The slash separates the parts of a path, so a name containing one could not be told from
        // a nested group.
        if (grp.name.empty() || grp.name.find('/') != std::string::npos) {
            error = "bad group name '" + grp.name + "'";
            return nullptr;
        }
        std::string parent = g.value("parent", std::string());
        if (parent.empty()) {
            if (!m->groups.empty()) {
                error = "group '" + grp.name + "' has no parent; only the first group is the root";
                return nullptr;
            }
            grp.path = grp.name;
        } else {
            // The parent by path ("Master/SFX") or by its name alone when that is unique.
            grp.parent = m->FindGroup(parent);
            // With Master/Music/Loud and Master/SFX/Loud declared, the parent "Loud" is ambiguous
            // and refused, while "Master/SFX/Loud" is found by its path above.
            if (grp.parent < 0) {
                int byName = -1, count = 0;
                for (size_t i = 0; i < m->groups.size(); ++i)
                    if (m->groups[i].name == parent) byName = int(i), ++count;
                if (count == 1) grp.parent = byName;
            }
            if (grp.parent < 0) {
                error = "group '" + grp.name + "': parent '" + parent + "' is not declared before it";
                return nullptr;
            }
            grp.path = m->groups[size_t(grp.parent)].path + "/" + grp.name;
        }
        // Groups under different parents may share a name; the full path must be unique because
        // FindGroup returns the first match.
        if (m->FindGroup(grp.path) >= 0) {
            error = "group '" + grp.path + "' declared twice";
            return nullptr;
        }
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) {
                error = "group '" + grp.path + "': volume is not a number";
                return nullptr;
            }
            grp.volume = ClampDecibels(g["volume"].get<float>());
        }
        m->groups.push_back(std::move(grp));
    }
    if (doc.contains("exposed")) {
        if (!doc["exposed"].is_array()) {
            error = "\"exposed\" is not a list";
            return nullptr;
        }
        for (const auto& e : doc["exposed"]) {
            if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("group") ||
                !e["group"].is_string()) {
                error = "an exposed parameter needs a name and a group";
                return nullptr;
            }
            Exposed x;
            x.name = e["name"].get<std::string>();
            std::string group = e["group"].get<std::string>();
            x.group = m->FindGroup(group);
            if (x.group < 0) {
                error = "exposed parameter '" + x.name + "': no group '" + group + "'";
                return nullptr;
            }
            if (m->FindExposed(x.name)) {
                error = "exposed parameter '" + x.name + "' declared twice";
                return nullptr;
            }
            // Taken after clamping, so ClearFloat restores a value within range: a volume of 50 in
            // the description comes back as 20.
            x.defaultValue = m->groups[size_t(x.group)].volume;
            m->exposed.push_back(std::move(x));
        }
    }
    return m;
}

int AudioMixerData::FindGroup(const std::string& path) const {
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].path == path) return int(i);
    return -1;
}

std::vector<int> AudioMixerData::FindMatchingGroups(const std::string& subPath) const {
    std::vector<int> out;
    if (subPath.empty()) return out;
    // The character after the prefix must be a slash, so "Master/Music" takes in
    // "Master/Music/Loud" but not "Master/MusicBox".
    auto under = [](const std::string& path, const std::string& prefix) {
        return path == prefix || (path.size() > prefix.size() &&
                                  path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/');
    };
    for (size_t i = 0; i < groups.size(); ++i)
        if (under(groups[i].path, subPath)) out.push_back(int(i));
    if (out.empty() && !groups.empty()) {
        // Relative to the root: "Weather" means "Master/Weather".
        std::string rooted = groups[0].path + "/" + subPath;
        for (size_t i = 0; i < groups.size(); ++i)
            if (under(groups[i].path, rooted)) out.push_back(int(i));
    }
    return out;
}

const AudioMixerData::Exposed* AudioMixerData::FindExposed(const std::string& param) const {
    for (const auto& e : exposed)
        if (e.name == param) return &e;
    return nullptr;
}

// Multiplying gains is the same as adding decibels: a group at -6 dB under a root at -14 dB comes
// out at -20 dB, a gain of 0.1. One group at the floor makes the product 0 for those below it. The
// walk ends at the root, whose parent is -1, and an index outside the list gives 1.
float AudioMixerData::GroupGain(int group) const {
    float gain = 1.0f;
    for (int g = group; g >= 0 && size_t(g) < groups.size(); g = groups[size_t(g)].parent)
        gain *= DecibelsToGain(groups[size_t(g)].volume);
    return gain;
}

// Marks the lookup as already done, so Data hands back the given object instead of searching the
// engine by name.
AudioMixer::AudioMixer(std::shared_ptr<AudioMixerData> data) : data_(std::move(data)) {
    if (data_) name_ = data_->name;
    resolvedName_ = name_;
    tried_ = true;
}

AudioMixer AudioMixer::Load(const std::string& name) {
    AudioMixer m(name);
    if (!m.Data()) return AudioMixer();
    return m;
}

// The result, null included, is kept until name_ differs from the name it was looked up for, so a
// failed lookup is not repeated on each call. Comparing the names also catches a name_ rewritten
// through Fields.
const std::shared_ptr<AudioMixerData>& AudioMixer::Data() const {
    if (tried_ && resolvedName_ == name_) return data_;
    tried_ = true;
    resolvedName_ = name_;
    data_.reset();
    if (name_.empty()) return data_;
    if (AudioSystem* sys = AudioSystem::Find())
        data_ = sys->FindMixerData(name_);
    else
        Log::Error("audio: mixer '" + name_ + "' asked for with no engine running");
    return data_;
}

bool AudioMixer::SetFloat(const std::string& param, float dB) {
    auto& d = Data();
    if (!d) {
        Log::Warning("audio: cannot set '" + param + "': mixer '" + name_ + "' is not loaded");
        return false;
    }
    if (std::isnan(dB)) {
        Log::Warning("audio: mixer '" + name_ + "': '" + param +
                     "' set to a value that is not a number; ignored");
        return false;
    }
    for (auto& e : d->exposed)
        if (e.name == param) {
            // The value lives in the group, not in the parameter, so two parameters exposing the
            // same group overwrite each other and GetFloat on either reads the last value set.
            d->groups[size_t(e.group)].volume = ClampDecibels(dB);
            return true;
        }
    Log::Warning("audio: mixer '" + name_ + "' has no exposed parameter '" + param + "'");
    return false;
}

// On false, dB keeps whatever the caller put in it.
bool AudioMixer::GetFloat(const std::string& param, float& dB) const {
    auto& d = Data();
    if (!d) return false;
    if (const auto* e = d->FindExposed(param)) {
        dB = d->groups[size_t(e->group)].volume;
        return true;
    }
    return false;
}

bool AudioMixer::ClearFloat(const std::string& param) {
    auto& d = Data();
    if (!d) return false;
    for (auto& e : d->exposed)
        if (e.name == param) {
            d->groups[size_t(e.group)].volume = e.defaultValue;
            return true;
        }
    return false;
}

std::vector<AudioMixerGroup> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<AudioMixerGroup> out;
    auto& d = Data();
    if (!d) return out;
    for (int i : d->FindMatchingGroups(subPath)) {
        AudioMixerGroup g(name_, d->groups[size_t(i)].path);
        // Fills the group's cache in advance, with the key in the form Index builds, so Index
        // keeps this very data. Otherwise a mixer built directly from data would be looked up
        // again by name.
        g.mixerRef_ = *this;
        g.resolvedFor_ = name_ + "\n" + g.path_;
        g.index_ = i;
        out.push_back(std::move(g));
    }
    return out;
}

bool AudioMixer::operator==(const AudioMixer& o) const {
    return Data() == o.Data() && name_ == o.name_;
}

void AudioMixer::Fields(FieldVisitor& v) {
    v("name", name_);
}

std::string AudioMixerGroup::name() const {
    auto slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

// The cache is keyed on mixer and path together, so changing either one resolves again. A miss is
// cached as -1, which keeps the warning to one per key for this object.
int AudioMixerGroup::Index() const {
    std::string key = mixer_ + "\n" + path_;
    if (resolvedFor_ != key) {
        resolvedFor_ = key;
        mixerRef_ = AudioMixer(mixer_);
        index_ = -1;
        if (path_.empty() || mixer_.empty()) return index_;
        if (auto& d = mixerRef_.Data()) {
            index_ = d->FindGroup(path_);
            if (index_ < 0) Log::Warning("audio: mixer '" + mixer_ + "' has no group '" + path_ + "'");
        }
    }
    return index_;
}

AudioMixer AudioMixerGroup::audioMixer() const {
    // Called for its side effect: it brings mixerRef_ up to date with mixer_.
    Index();
    return mixerRef_;
}

float AudioMixerGroup::Gain() const {
    int i = Index();
    if (i < 0) return 1.0f;
    // Data is not null here, because an index of 0 or more is stored only when the mixer's data
    // was found.
    return mixerRef_.Data()->GroupGain(i);
}

float AudioMixerGroup::Volume() const {
    int i = Index();
    if (i < 0) return 0.0f;
    return mixerRef_.Data()->groups[size_t(i)].volume;
}

void AudioMixerGroup::Fields(FieldVisitor& v) {
    v("mixer", mixer_);
    v("group", path_);
}

}  // namespace platform
