#pragma once
// The engine's audio service: picks the sound output (OpenAL, or silent when
// the engine is headless, MINIMART_AUDIO=silent is set or no device opens),
// finds clips and mixers by name, and once per frame moves every audio
// source's voices on.
//
// Clips are found by file stem (.wav or .ogg) in, in this order: the folders
// in MINIMART_AUDIO_PATH (colon-separated), content/audio/ of the engine's
// content folder (authored sounds and recorded voices), and the folder the
// build synthesises the game's sounds into (MINIMART_GENERATED_AUDIO_DIR; not
// when the content folder holds them itself, as an installed game's does).
// Long Ogg clips (music, weather beds) are streamed from their files.
// Mixers come from content/audio/mixers/NAME.json.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

namespace platform {

class AudioSource;
class AudioListener;

// One sound being heard (or, silently, kept time for) right now.
struct PlayingSound {
    std::string source;  // path of the source's scene object
    std::string clip;
    float gain = 0;  // final level
    float time = 0;  // seconds into the clip
    bool oneShot = false;
    bool loop = false;
    bool streamed = false;  // decoded from its file while it plays
};

class AudioSystem final : public EngineModule {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // The current engine's audio system (nullptr when no engine runs).
    static AudioSystem* Find();

    Engine& engine() const { return engine_; }
    AudioBackend& backend() { return *backend_; }
    bool IsSilent() const { return backend_->IsSilent(); }
    const char* BackendName() const { return backend_->Name(); }

    // Look-ups by name; nullptr (logged once per name) when missing or unreadable.
    std::shared_ptr<const AudioClipData> FindClipData(const std::string& name);
    std::shared_ptr<AudioMixerData> FindMixerData(const std::string& name);
    // Where clips are searched, in order; tests may add their own folder first.
    const std::vector<std::string>& ClipFolders() const { return folders_; }
    void AddClipFolder(const std::string& folder, bool first = true);
    // Forgets the clip index so new files are seen (the mixer and clip caches stay).
    void RescanClipFolders() { indexed_ = false; }

    // Everything that is sounding now, in source creation order.
    std::vector<PlayingSound> PlayingNow() const;

    // Listener placement: the active AudioListener, or the origin.
    glm::vec3 ListenerPosition() const;

    // Used by AudioSource / AudioListener.
    void Register(AudioSource* s);
    void Unregister(AudioSource* s);
    void Register(AudioListener* l);
    void Unregister(AudioListener* l);
    double Now() const;  // real seconds since the engine started

    void OnPreUpdate() override;
    void OnLateUpdate() override;

private:
    void BuildIndex();
    void PlaceListener();

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::string> folders_;
    std::map<std::string, std::string> index_;  // stem -> file
    bool indexed_ = false;
    std::map<std::string, std::shared_ptr<const AudioClipData>> clips_;
    std::map<std::string, std::shared_ptr<AudioMixerData>> mixers_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    double lastAdvance_ = -1;
};

}  // namespace platform
