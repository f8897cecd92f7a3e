// Sound on a device through OpenAL Soft. Each voice is one AL source; each
// clip's samples are uploaded once into an AL buffer and kept while the clip lives.
// A streamed clip (music, weather beds) plays from a small ring of AL buffers that a
// thread of ours keeps decoding into from the file, so a long frame or a scene load
// on the game's thread never runs the music dry.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioStream.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// OpenAL Soft's usual limit is 256 sources; keep some for other users of the device.
constexpr size_t kMaxVoices = 200;
// The engine does distance attenuation itself; allow gains above 1 for boosted groups.
constexpr float kMaxGain = 10.0f;
// A stream's ring: 4 buffers of 8192 frames, 0.74 s at 44.1 kHz, topped up every 20 ms.
constexpr int kRingBuffers = 4;
constexpr size_t kRingFrames = 8192;
constexpr auto kRefillEvery = std::chrono::milliseconds(20);

// One streamed voice. Its lock is held by whoever touches its source or reader: the
// game's thread (start, stop, pause, position) or the refill thread.
struct Stream {
    std::mutex lock;
    std::shared_ptr<const AudioClipData> clip;
    std::unique_ptr<AudioStreamReader> reader;
    ALuint source = 0;
    ALuint buffers[kRingBuffers] = {};
    std::vector<ALuint> idle;  // ring buffers not queued on the source
    struct Piece {
        size_t start, frames;  // where in the clip a queued buffer begins, and its length
    };
    std::deque<Piece> queued;  // in the source's queue order
    std::vector<int16_t> scratch;
    bool loop = false;
    bool paused = false;
    bool drained = false;   // the reader has given its last frame (a clip that does not loop)
    bool reported = false;  // damage logged
    bool gone = false;      // stopped: the refill thread leaves it alone
};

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

    ~OpenALAudioBackend() override {
        if (refill_.joinable()) {
            {
                std::lock_guard<std::mutex> hold(streamsLock_);
                quit_ = true;
            }
            wake_.notify_all();
            refill_.join();
        }
        if (context_) {
            alcMakeContextCurrent(context_);
            for (auto& [id, v] : voices_) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                if (v.stream) alDeleteBuffers(kRingBuffers, v.stream->buffers);
                alDeleteSources(1, &v.source);
            }
            for (ALuint s : freeSources_) alDeleteSources(1, &s);
            for (auto& [ptr, b] : buffers_) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    const char* Name() const override { return "OpenAL"; }
    bool IsSilent() const override { return false; }

    uint32_t StartVoice(const std::shared_ptr<const AudioClipData>& clip, const VoiceParams& p,
                        float offset) override {
        if (!clip || clip->frames() == 0) return 0;
        alcMakeContextCurrent(context_);
        if (clip->streamed) return StartStream(clip, p, offset);
        ALuint buffer = BufferFor(clip);
        if (!buffer) return 0;
        ALuint source = TakeSource(*clip);
        if (!source) return 0;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        Apply(source, p, p.loop);
        if (offset > 0) alSourcef(source, AL_SEC_OFFSET, offset);
        alSourcePlay(source);
        uint32_t id = next_++;
        voices_[id] = {source, clip, nullptr};
        return id;
    }

    void UpdateVoice(uint32_t id, const VoiceParams& p) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (Stream* st = it->second.stream.get()) {
            std::lock_guard<std::mutex> hold(st->lock);
            // A stream loops in its reader: AL would loop only the buffers it holds.
            st->loop = p.loop;
            Apply(st->source, p, false);
            return;
        }
        Apply(it->second.source, p, p.loop);
    }

    void StopVoice(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        ALuint s = it->second.source;
        if (auto st = it->second.stream) {
            {
                std::lock_guard<std::mutex> hold(st->lock);
                st->gone = true;
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);  // unqueues the ring
                alDeleteBuffers(kRingBuffers, st->buffers);
                st->reader.reset();
            }
            std::lock_guard<std::mutex> hold(streamsLock_);
            std::erase(streams_, st);
        } else {
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
        }
        freeSources_.push_back(s);
        voices_.erase(it);
    }

    void PauseVoice(uint32_t id, bool paused) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        if (Stream* st = it->second.stream.get()) {
            std::lock_guard<std::mutex> hold(st->lock);
            st->paused = paused;
            ALint state = AL_STOPPED;
            alGetSourcei(st->source, AL_SOURCE_STATE, &state);
            if (paused)
                alSourcePause(st->source);
            else if (state == AL_PAUSED)
                alSourcePlay(st->source);
            else
                Refill(*st);  // it had run dry: playing it as it is would repeat what it played
            return;
        }
        if (paused)
            alSourcePause(it->second.source);
        else
            alSourcePlay(it->second.source);
    }

    bool VoiceAlive(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        ALint state = AL_STOPPED;
        if (Stream* st = it->second.stream.get()) {
            std::lock_guard<std::mutex> hold(st->lock);
            if (!st->drained) return true;  // a stopped source is only waiting for its next buffer
            alGetSourcei(st->source, AL_SOURCE_STATE, &state);
            ALint queued = 0, processed = 0;
            alGetSourcei(st->source, AL_BUFFERS_QUEUED, &queued);
            alGetSourcei(st->source, AL_BUFFERS_PROCESSED, &processed);
            return state == AL_PAUSED || (state == AL_PLAYING && processed < queued);
        }
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    float VoiceOffset(uint32_t id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return 0;
        if (Stream* st = it->second.stream.get()) {
            std::lock_guard<std::mutex> hold(st->lock);
            return StreamOffset(*st);
        }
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
        std::shared_ptr<Stream> stream;             // set for a streamed clip
    };

    ALuint TakeSource(const AudioClipData& clip) {
        ALuint source = 0;
        if (!freeSources_.empty()) {
            source = freeSources_.back();
            freeSources_.pop_back();
        } else {
            if (voices_.size() >= kMaxVoices) {
                Log::Warning("audio: too many sounds at once; '" + clip.name + "' not played");
                return 0;
            }
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) {
                Log::Warning("audio: no free OpenAL source; '" + clip.name + "' not played");
                return 0;
            }
        }
        alSourcef(source, AL_MAX_GAIN, kMaxGain);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        return source;
    }

    uint32_t StartStream(const std::shared_ptr<const AudioClipData>& clip, const VoiceParams& p,
                         float offset) {
        if (!p.loop && offset >= clip->length()) return 0;  // nothing left to play
        std::string error;
        auto reader = AudioStreamReader::Open(*clip, error);
        if (reader && offset > 0 && !reader->Seek(size_t(double(offset) * reader->frequency())))
            error = reader->error();
        if (!reader || !error.empty()) {
            Log::Error("audio: clip '" + clip->name + "' (" + clip->file + ") cannot be streamed: " + error);
            return 0;
        }
        ALuint source = TakeSource(*clip);
        if (!source) return 0;
        auto st = std::make_shared<Stream>();
        st->clip = clip;
        st->reader = std::move(reader);
        st->source = source;
        st->loop = p.loop;
        st->scratch.resize(kRingFrames * size_t(st->reader->channels()));
        alGetError();
        alGenBuffers(kRingBuffers, st->buffers);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("audio: no OpenAL buffers for the stream of '" + clip->name + "'");
            freeSources_.push_back(source);
            return 0;
        }
        st->idle.assign(st->buffers, st->buffers + kRingBuffers);
        alSourcei(source, AL_BUFFER, 0);
        Apply(source, p, false);
        {
            // Two buffers now so it sounds at once; the refill thread fills the rest.
            std::lock_guard<std::mutex> hold(st->lock);
            Fill(*st, 2);
            if (st->queued.empty()) {
                alDeleteBuffers(kRingBuffers, st->buffers);
                freeSources_.push_back(source);
                return 0;
            }
            alSourcePlay(source);
        }
        uint32_t id = next_++;
        voices_[id] = {source, clip, st};
        {
            std::lock_guard<std::mutex> hold(streamsLock_);
            streams_.push_back(st);
            if (!refill_.joinable()) refill_ = std::thread([this] { RefillLoop(); });
        }
        wake_.notify_all();
        return id;
    }

    // Decodes into up to `count` idle ring buffers and queues them (the stream's lock held).
    static void Fill(Stream& st, int count) {
        AudioStreamReader& r = *st.reader;
        const ALenum format = r.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        while (count-- > 0 && !st.idle.empty() && !st.drained) {
            const size_t start = r.position();
            const size_t n = r.Read(st.scratch.data(), kRingFrames, st.loop);
            if (r.damaged() && !st.reported) {
                st.reported = true;
                Log::Error("audio: clip '" + st.clip->name + "' (" + st.clip->file + "): " + r.error() +
                           (st.loop ? "; it loops over what can be read" : "; it ends there"));
            }
            if (n == 0) {
                st.drained = true;
                break;
            }
            if (n < kRingFrames && !st.loop) st.drained = true;
            ALuint b = st.idle.back();
            st.idle.pop_back();
            alBufferData(b, format, st.scratch.data(), ALsizei(n * size_t(r.channels()) * sizeof(int16_t)),
                         r.frequency());
            alSourceQueueBuffers(st.source, 1, &b);
            st.queued.push_back({start, n});
        }
    }

    // Takes back the buffers the source has played, refills them, and starts the source
    // again should it have run dry (the stream's lock held).
    static void Refill(Stream& st) {
        ALint processed = 0;
        alGetSourcei(st.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !st.queued.empty()) {
            ALuint b = 0;
            alSourceUnqueueBuffers(st.source, 1, &b);
            st.queued.pop_front();
            st.idle.push_back(b);
        }
        Fill(st, kRingBuffers);
        if (st.paused || st.queued.empty()) return;
        ALint state = AL_STOPPED;
        alGetSourcei(st.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) alSourcePlay(st.source);
    }

    // Seconds into the clip: where the playing buffer begins, plus the source's place in it.
    static float StreamOffset(Stream& st) {
        ALint played = 0;
        alGetSourcei(st.source, AL_SAMPLE_OFFSET, &played);
        size_t at = st.reader ? st.reader->position() : 0;
        size_t left = size_t(std::max(played, 0));
        for (const Stream::Piece& piece : st.queued) {
            if (left < piece.frames) {
                at = piece.start + left;
                break;
            }
            left -= piece.frames;
        }
        const size_t frames = st.clip->frames();
        if (frames) at %= frames;
        return float(double(at) / std::max(st.clip->frequency, 1));
    }

    void RefillLoop() {
        std::unique_lock<std::mutex> hold(streamsLock_);
        while (!quit_) {
            auto streams = streams_;
            hold.unlock();
            for (auto& st : streams) {
                std::lock_guard<std::mutex> one(st->lock);
                if (!st->gone) Refill(*st);
            }
            hold.lock();
            wake_.wait_for(hold, kRefillEvery, [this] { return quit_; });
        }
    }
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

    static void Apply(ALuint s, const VoiceParams& p, bool alLoop) {
        alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.0f, kMaxGain));
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, alLoop ? AL_TRUE : AL_FALSE);
        if (p.positional) {
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        } else {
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
    // The streams the refill thread tops up; started with the first stream.
    std::mutex streamsLock_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Stream>> streams_;
    std::thread refill_;
    bool quit_ = false;
};

}  // namespace

// On failure the half-opened backend is destroyed on return and error says why.
std::unique_ptr<AudioBackend> MakeOpenALAudioBackend(std::string& error) {
    auto b = std::make_unique<OpenALAudioBackend>();
    if (!b->Open(error)) return nullptr;
    return b;
}

}  // namespace platform
