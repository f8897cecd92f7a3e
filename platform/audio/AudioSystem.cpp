/*
 * Owns the sound backend and the lists of sources and listeners, and turns clip and mixer names
 * into loaded data. Names resolve through caches that also remember failures; clips go through an
 * index of file stems built from the search folders on first use. Each frame, OnPreUpdate advances
 * the backend by real time, then OnLateUpdate places the listener and ticks the sources, which
 * push their own state back into the backend. Sources reach this object through Find, so it
 * detaches them before it goes away.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#ifndef MINIMART_GENERATED_AUDIO_DIR
#define MINIMART_GENERATED_AUDIO_DIR ""
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

// A headless run is silent whatever the environment says; otherwise only the exact value "silent"
// turns sound off.
bool WantsSilence(const Engine& e) {
    if (e.config().headless) return true;
    const char* env = std::getenv("MINIMART_AUDIO");
    return env && std::string(env) == "silent";
}

// Splits on colons and drops empty parts, so "a::b:" gives "a" and "b". The last part is handled
// by treating the end of the string as a colon, after which start passes the size and the loop
// ends.
std::vector<std::string> SplitFolders(const char* list) {
    std::vector<std::string> out;
    if (!list) return out;
    std::string s(list);
    size_t start = 0;
    while (start <= s.size()) {
        size_t colon = s.find(':', start);
        if (colon == std::string::npos) colon = s.size();
        if (colon > start) out.push_back(s.substr(start, colon - start));
        start = colon + 1;
    }
    return out;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    if (!WantsSilence(engine)) {
        std::string error;
        backend_ = MakeOpenALAudioBackend(error);
        if (!backend_) Log::Warning("audio: " + error + "; the game runs without sound");
    }
    // Covers both a wish for silence and a failed device, so backend_ is set to one or the other
    // before a source uses it.
    if (!backend_) backend_ = MakeSilentAudioBackend();
    // Folder order is priority, as BuildIndex keeps the first file found for a name: folders from
    // the environment come before the game's own content.
    for (auto& f : SplitFolders(std::getenv("MINIMART_AUDIO_PATH"))) folders_.push_back(f);
    if (!engine.contentDir().empty()) folders_.push_back(engine.contentDir() + "/audio");
    // An installed game carries the synthesised sounds in its own content folder; only a run
    // from the build tree reads them from where the build made them.
    std::error_code ec;
    bool ownSounds = !engine.contentDir().empty() && fs::is_directory(engine.contentDir() + "/audio/sfx", ec);
    if (std::string(MINIMART_GENERATED_AUDIO_DIR).size() && !ownSounds)
        folders_.push_back(MINIMART_GENERATED_AUDIO_DIR);
}

// Voices are stopped while the backend still exists. Detach then keeps sources and listeners that
// outlive the system from calling Unregister on it; StopAll leaves sources_ untouched, so the loop
// stays valid.
AudioSystem::~AudioSystem() {
    for (AudioSource* s : sources_) {
        s->StopAll();
        s->Detach();
    }
    for (AudioListener* l : listeners_) l->Detach();
}

AudioSystem* AudioSystem::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindModule<AudioSystem>() : nullptr;
}

void AudioSystem::AddClipFolder(const std::string& folder, bool first) {
    if (first)
        folders_.insert(folders_.begin(), folder);
    else
        folders_.push_back(folder);
    // The index is rebuilt at the next lookup that is not answered by the clip cache, so adding
    // several folders costs one scan.
    indexed_ = false;
}

void AudioSystem::BuildIndex() {
    index_.clear();
    for (const auto& folder : folders_) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            std::string ext = it->path().extension().string();
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // char values.
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (ext == ".wav" || ext == ".ogg") files.push_back(it->path());
        }
        // Sorted so the same files always give the same winner on a clash.
        std::sort(files.begin(), files.end());
        for (const auto& p : files) {
            std::string stem = p.stem().string();
            // emplace keeps an existing entry, so earlier folders win, then the lower path within
            // a folder: door.ogg beats door.wav beside it. Subfolders are not part of the name.
            auto [it, added] = index_.emplace(stem, p.string());
            // The same path can turn up twice when folders overlap; that is no clash and is not
            // logged.
            if (!added && it->second != p.string())
                Log::Debug("audio: clip '" + stem + "' at " + p.string() + " is hidden by " + it->second);
        }
    }
    indexed_ = true;
}

std::shared_ptr<const AudioClipData> AudioSystem::FindClipData(const std::string& name) {
    // A stored null counts as an answer, so an unknown or unreadable clip is searched for and
    // logged once, not on every play.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (!indexed_) BuildIndex();
    auto found = index_.find(name);
    if (found == index_.end()) {
        // Files may have appeared since the index was built (a tool wrote them).
        BuildIndex();
        found = index_.find(name);
    }
    std::shared_ptr<AudioClipData> data;
    if (found == index_.end()) {
        std::string where;
        for (auto& f : folders_) where += (where.empty() ? "" : ", ") + f;
        Log::Error("audio: no clip named '" + name + "' (looked in " +
                   (where.empty() ? "no folders" : where) + ")");
    } else {
        std::string error;
        // The index only knows paths; a file is first opened here, when its name is asked for.
        data = MeasureAudioFile(found->second, error);
        if (!data)
            Log::Error("audio: clip '" + name + "' (" + found->second + ") cannot be read: " + error);
        else
            data->name = name;
    }
    clips_[name] = data;
    return data;
}

std::shared_ptr<AudioMixerData> AudioSystem::FindMixerData(const std::string& name) {
    if (auto it = mixers_.find(name); it != mixers_.end()) return it->second;
    std::shared_ptr<AudioMixerData> data;
    // The name becomes part of a file path, so separators and dot names are refused to keep the
    // lookup inside the mixers folder.
    bool safeName = !name.empty() && name.find('/') == std::string::npos &&
                    name.find('\\') == std::string::npos && name != "." && name != "..";
    std::string file = engine_.contentDir() + "/audio/mixers/" + name + ".json";
    if (!safeName) {
        Log::Error("audio: '" + name + "' is not a mixer name");
    } else {
        std::ifstream in(file);
        if (!in) {
            Log::Error("audio: no mixer named '" + name + "' (" + file + " is missing)");
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            // With exceptions turned off, a syntax error comes back as a discarded value, which
            // must be tested before the document is used.
            auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
            std::string error;
            if (doc.is_discarded())
                error = "not valid JSON";
            else
                data = AudioMixerData::FromJson(name, doc, error);
            if (!data) Log::Error("audio: mixer file " + file + " is unusable: " + error);
        }
    }
    // Failures are stored as null too, so a bad mixer is reported once. On success every caller
    // gets the same object, which is how parameter changes are shared.
    mixers_[name] = data;
    return data;
}

std::vector<PlayingSound> AudioSystem::PlayingNow() const {
    std::vector<PlayingSound> out;
    for (AudioSource* s : sources_) s->Report(out);
    return out;
}

// Registering twice must not add a second entry, or the source would be ticked and reported twice
// per frame.
void AudioSystem::Register(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) {
    std::erase(sources_, s);
}
void AudioSystem::Register(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void AudioSystem::Unregister(AudioListener* l) {
    std::erase(listeners_, l);
}

// Unscaled time drives both the backend and delayed plays, so the two agree while the game is
// slowed.
double AudioSystem::Now() const {
    return engine_.time().unscaledTime;
}

// Picks the first active listener in order of registration, or the origin if there is none.
// PlaceListener uses the same rule, and the two must match so that distance fall-off and placement
// refer to the same ears.
glm::vec3 AudioSystem::ListenerPosition() const {
    for (AudioListener* l : listeners_)
        if (l->Owner() && l->isActiveAndEnabled()) return l->transform().position();
    return glm::vec3(0);
}

void AudioSystem::PlaceListener() {
    for (AudioListener* l : listeners_)
        if (l->Owner() && l->isActiveAndEnabled()) {
            Transform& t = l->transform();
            backend_->SetListener(t.position(), t.forward(), t.up());
            return;
        }
    backend_->SetListener(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
}

void AudioSystem::OnPreUpdate() {
    // Sound runs in real time: a paused game (time scale 0.001) still hears its music.
    double now = Now();
    // The first frame only records the time, as there is no earlier one to measure from; after
    // that, going from 10.00 to 10.02 advances 0.02 seconds. A clock that stands still or steps
    // back advances nothing.
    if (lastAdvance_ >= 0 && now > lastAdvance_) backend_->Advance(float(now - lastAdvance_));
    lastAdvance_ = now;
}

void AudioSystem::OnLateUpdate() {
    // The listener is placed before the sources tick, so new positions reach the backend after the
    // listener they are heard from.
    PlaceListener();
    double now = Now();
    // Sources may be added while ticking (none are, today); iterate over a copy.
    auto sources = sources_;
    for (AudioSource* s : sources) s->Tick(now);
}

}  // namespace platform
