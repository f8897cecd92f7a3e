// The backend of runs without a sound device: voices keep time and end as they
// would on a device, so "is it playing" has the same answers.
#include <cmath>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace platform {

namespace {

// Time moves only in Advance, so voices stand still unless it is called each frame. As on the
// device backend, an ended voice keeps its entry until StopVoice removes it.
class SilentAudioBackend final : public AudioBackend {
public:
    const char* Name() const override { return "silent"; }
    bool IsSilent() const override { return true; }

    uint32_t StartVoice(const std::shared_ptr<const AudioClipData>& clip, const VoiceParams& p,
                        float offset) override {
        if (!clip) return 0;
        Voice v;
        v.length = double(clip->length());
        v.offset = offset < 0 ? 0 : double(offset);
        v.pitch = p.pitch;
        v.loop = p.loop;
        // A clip without length, or a start at or past the end without looping, is born ended: it
        // still gets an id, but VoiceAlive is false at once. A looping voice started too far in is
        // wrapped by the next Advance.
        if (v.length <= 0 || (!v.loop && v.offset >= v.length)) v.ended = true;
        uint32_t id = next_++;
        voices_[id] = v;
        return id;
    }
    // Gain and position are ignored, since they do not affect how long a voice lasts.
    void UpdateVoice(uint32_t id, const VoiceParams& p) override {
        if (auto it = voices_.find(id); it != voices_.end()) {
            it->second.pitch = p.pitch;
            it->second.loop = p.loop;
        }
    }
    void StopVoice(uint32_t id) override { voices_.erase(id); }
    void PauseVoice(uint32_t id, bool paused) override {
        if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = paused;
    }
    bool VoiceAlive(uint32_t id) override {
        auto it = voices_.find(id);
        return it != voices_.end() && !it->second.ended;
    }
    float VoiceOffset(uint32_t id) override {
        auto it = voices_.find(id);
        return it == voices_.end() ? 0.0f : float(it->second.offset);
    }
    void SetListener(const glm::vec3&, const glm::vec3&, const glm::vec3&) override {}
    void Advance(float dt) override {
        if (dt <= 0) return;
        for (auto& [id, v] : voices_) {
            if (v.paused || v.ended) continue;
            // Pitch scales the speed: at pitch 2, a step of 0.1 seconds moves the offset by 0.2.
            v.offset += double(dt) * double(std::fabs(v.pitch));
            if (v.offset >= v.length) {
                // The remainder is kept, so loops do not drift: in a 2 second clip, an offset of
                // 2.1 becomes 0.1. The length test keeps fmod from dividing by zero.
                if (v.loop && v.length > 0)
                    v.offset = std::fmod(v.offset, v.length);
                else {
                    // Held at the length, so VoiceOffset does not report a time beyond the clip's
                    // end.
                    v.offset = v.length;
                    v.ended = true;
                }
            }
        }
    }
    size_t VoiceCount() const override { return voices_.size(); }

private:
    struct Voice {
        double length = 0;
        double offset = 0;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
        bool ended = false;
    };
    std::unordered_map<uint32_t, Voice> voices_;
    uint32_t next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentAudioBackend() {
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace platform
