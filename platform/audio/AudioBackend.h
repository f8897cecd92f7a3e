#pragma once
// What the audio system needs of a sound output: voices that play one clip
// each. The OpenAL backend plays them on a device; the silent backend plays
// nothing but keeps their time, so a run without sound behaves as with it.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"

namespace platform {

struct VoiceParams {
    float gain = 1;  // final linear gain (volume, mixer groups and distance already applied)
    float pitch = 1;
    bool loop = false;
    bool positional = false;  // false: plays at the listener (2D)
    glm::vec3 position{0};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsSilent() const = 0;

    // Starts a voice at `offset` seconds into the clip; 0 when it could not start.
    virtual uint32_t StartVoice(const std::shared_ptr<const AudioClipData>& clip, const VoiceParams& p,
                                float offset) = 0;
    virtual void UpdateVoice(uint32_t id, const VoiceParams& p) = 0;
    virtual void StopVoice(uint32_t id) = 0;
    virtual void PauseVoice(uint32_t id, bool paused) = 0;
    // Still sounding (or paused); false once a non-looping voice has played out.
    virtual bool VoiceAlive(uint32_t id) = 0;
    // Seconds into the clip.
    virtual float VoiceOffset(uint32_t id) = 0;
    virtual void SetListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) = 0;
    // Moves time on by `dt` real seconds (the silent backend's clock).
    virtual void Advance(float /*dt*/) {}
    virtual size_t VoiceCount() const = 0;
};

std::unique_ptr<AudioBackend> MakeSilentAudioBackend();
// nullptr (and `error` set) when no device opens.
std::unique_ptr<AudioBackend> MakeOpenALAudioBackend(std::string& error);

}  // namespace platform
