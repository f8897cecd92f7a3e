// Sound on a device through OpenAL Soft. Each voice is one AL source; each
// clip's samples are uploaded once into an AL buffer and kept while the clip lives.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// OpenAL Soft's usual limit is 256 sources; keep some for other users of the device.
constexpr size_t kMaxVoices = 200;
// The engine does distance attenuation itself; allow gains above 1 for boosted groups.
constexpr float kMaxGain = 10.0f;

// An AL source is either in voices_, while its id is valid, or in freeSources_, after StopVoice. A
// voice that plays to its end stays in voices_ until StopVoice is called, so finished ids have to
// be stopped too before their sources can be reused.
class OpenALAudioBackend final : public AudioBackend {
public:
    // May fail halfway, with a device but no usable context. Nothing is undone here: the
    // destructor checks both pointers and releases whatever was made.
    bool Open(std::string& error) {
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            error = "no sound device could be opened";
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            error = "could not create an OpenAL context";
            return false;
        }
        // Turns off OpenAL's own fall-off with distance; the gain in VoiceParams already includes
        // it, and it would otherwise be applied twice.
        alDistanceModel(AL_NONE);
        const ALCchar* dev = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        Log::Debug(std::string("audio: OpenAL device '") + (dev ? dev : "?") + "'");
        return true;
    }

    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. The context must stop being current before it is destroyed, and the device closes
    // last.
    ~OpenALAudioBackend() override {
        if (context_) {
            alcMakeContextCurrent(context_);
            for (auto& [id, v] : voices_) alDeleteSources(1, &v.source);
            for (ALuint s : freeSources_) alDeleteSources(1, &s);
            for (auto& [ptr, b] : buffers_) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    const char* Name() const override { return "OpenAL"; }
    bool IsSilent() const override { return false; }

    // Returns 0 when nothing was started; ids begin at 1, so 0 never names a fresh voice. The
    // buffer is fetched before a source is taken, so a clip that cannot be uploaded does not use
    // one up.
    uint32_t StartVoice(const std::shared_ptr<const AudioClipData>& clip, const VoiceParams& p,
                        float offset) override {
        if (!clip || clip->frames() == 0) return 0;
        alcMakeContextCurrent(context_);
        ALuint buffer = BufferFor(clip);
        if (!buffer) return 0;
        ALuint source = 0;
        if (!freeSources_.empty()) {
            source = freeSources_.back();
            freeSources_.pop_back();
        } else {
            // Reached only when no freed source is left, so voices_.size() equals the number of
            // sources created. With 200 voices live the next start is refused; after one StopVoice
            // its source is reused and this test is skipped.
            if (voices_.size() >= kMaxVoices) {
                Log::Warning("audio: too many sounds at once; '" + clip->name + "' not played");
                return 0;
            }
            // Clears any older error, so the check after alGenSources reports on that call alone.
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) {
                Log::Warning("audio: no free OpenAL source; '" + clip->name + "' not played");
                return 0;
            }
        }
        alSourcei(source, AL_BUFFER, ALint(buffer));
        // A source's maximum gain is 1 by default, which would cut boosted levels; it is raised to
        // the limit Apply clamps to.
        alSourcef(source, AL_MAX_GAIN, kMaxGain);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        Apply(source, p);
        // The offset needs the buffer attached first, and setting it before play makes the sound
        // begin there instead of jumping.
        if (offset > 0) alSourcef(source, AL_SEC_OFFSET, offset);
        alSourcePlay(source);
        uint32_t id = next_++;
        voices_[id] = {source, clip};
        return id;
    }

    void UpdateVoice(uint32_t id, const VoiceParams& p) override {
        if (auto it = voices_.find(id); it != voices_.end()) Apply(it->second.source, p);
    }

    void StopVoice(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        ALuint s = it->second.source;
        // The source must be stopped before its buffer is changed, since OpenAL rejects that on a
        // playing or paused source. Detaching the buffer lets the sweep in Advance delete it
        // later.
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        freeSources_.push_back(s);
        voices_.erase(it);
    }

    // alSourcePlay continues a paused source but restarts one that is playing or has ended, so
    // pass false only for a voice that is paused.
    void PauseVoice(uint32_t id, bool paused) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (paused)
            alSourcePause(it->second.source);
        else
            alSourcePlay(it->second.source);
    }

    // A source that reaches its end turns to AL_STOPPED by itself, so this becomes false without a
    // call to StopVoice.
    bool VoiceAlive(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    float VoiceOffset(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        ALfloat off = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &off);
        return off;
    }

    void SetListener(const glm::vec3& pos, const glm::vec3& fwd, const glm::vec3& up) override {
        alcMakeContextCurrent(context_);
        // OpenAL looks down -Z; the engine's forward is +Z, so mirror Z.
        ALfloat ori[6] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
        alListener3f(AL_POSITION, pos.x, pos.y, -pos.z);
        alListenerfv(AL_ORIENTATION, ori);
    }

    // OpenAL keeps its own time, so dt is unused and the call serves as a clean-up timer. The
    // sweep runs on each 600th call, about every ten seconds at 60 frames a second.
    void Advance(float) override {
        // Let buffers of clips nobody holds any more go.
        if (++sweep_ % 600 != 0) return;
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // A voice holds its clip, so a playing clip's owner has not expired. The InUse test
            // also asks OpenAL itself, as deleting an attached buffer fails.
            if (it->second.owner.expired() && !InUse(it->second.buffer)) {
                alDeleteBuffers(1, &it->second.buffer);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    size_t VoiceCount() const override { return voices_.size(); }

private:
    struct Voice {
        ALuint source = 0;
        std::shared_ptr<const AudioClipData> clip;  // keeps the buffer's samples' owner alive
    };
    // The owner is weak so that the cache does not keep clips alive; its expiry marks the buffer
    // as ready to be dropped.
    struct Buffer {
        std::weak_ptr<const AudioClipData> owner;
        ALuint buffer = 0;
    };

    bool InUse(ALuint buffer) const {
        for (auto& [id, v] : voices_) {
            ALint b = 0;
            alGetSourcei(v.source, AL_BUFFER, &b);
            if (ALuint(b) == buffer) return true;
        }
        return false;
    }

    // Finds or uploads the clip's buffer; 0 means failure, which is not cached, so the next play
    // tries again. The map is keyed by address, and a new clip may be allocated where a dead one
    // was. The weak owner tells the two apart.
    ALuint BufferFor(const std::shared_ptr<const AudioClipData>& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && !it->second.owner.expired()) return it->second.buffer;
        if (it != buffers_.end()) {
            // Same address, new clip: the old one is gone.
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        const std::vector<int16_t>& samples = clip->Samples();  // read from the file on first play
        if (samples.empty()) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        // The size is in bytes and the samples are 16-bit: one second of stereo at 44100 Hz is
        // 88200 samples, so 176400 bytes.
        alBufferData(b, format, samples.data(), ALsizei(samples.size() * sizeof(int16_t)), clip->frequency);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: OpenAL refused the samples of '" + clip->name + "'");
            alDeleteBuffers(1, &b);
            return 0;
        }
        // OpenAL keeps its own copy: the clip's goes (read again should the buffer be remade).
        clip->ReleaseSamples();
        buffers_[clip.get()] = {clip, b};
        return b;
    }

    // Sets everything a voice can change, at the start and on each update, so a reused source
    // keeps nothing of its last voice's gain, pitch, loop or place.
    static void Apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.0f, kMaxGain));
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (p.positional) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            // Z is mirrored just as in SetListener; the two must agree. A listener at z 5 facing
            // +Z and a source at z 8 become -5 and -8, still 3 metres ahead.
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        } else {
            // Placed at zero relative to the listener, the sound stays with the ears wherever they
            // move.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0, 0, 0);
        }
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::unordered_map<uint32_t, Voice> voices_;
    std::vector<ALuint> freeSources_;
    std::unordered_map<const AudioClipData*, Buffer> buffers_;
    uint32_t next_ = 1;
    uint64_t sweep_ = 0;
};

}  // namespace

// On failure the half-opened backend is destroyed on return and error says why.
std::unique_ptr<AudioBackend> MakeOpenALAudioBackend(std::string& error) {
    auto b = std::make_unique<OpenALAudioBackend>();
    if (!b->Open(error)) return nullptr;
    return b;
}

}  // namespace platform
