#pragma once
// Audio clips: decoded sample data (WAV or OGG) found by name in the audio
// folders, and the small value type that scene fields and game code pass around.
//
// In a scene file a clip is written as {"name": "ButtonClick1"}: the name is the
// file's stem, looked up in content/audio/ and in the folder the build
// generates sounds into (see AudioSystem). The samples are decoded on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FieldVisitor;

// Audio: 16-bit interleaved samples. A clip looked up by name is only measured at first
// (its file's header: channels, rate, length); its samples are read when a sound device
// first plays it, and a device that keeps its own copy lets them go again. Music and
// weather beds are streamed instead (`streamed`): no run holds a whole decoded track.
struct AudioClipData {
    std::string name;
    std::string file;  // where it came from; empty for clips made in memory
    int channels = 1;
    int frequency = 44100;
    // The decoded samples; for a measured clip empty until Samples() reads them.
    mutable std::vector<int16_t> samples;
    // Frames per channel of a measured clip, known before its samples are read.
    mutable size_t frameCount = 0;
    mutable bool unread = false;  // measured, samples not in memory
    // A long Ogg clip (music, weather beds): a sound device decodes it from the file while it
    // plays (AudioStreamReader) and never asks for Samples(), so no run holds the whole track.
    bool streamed = false;

    size_t frames() const {
        if (unread) return frameCount;
        return channels > 0 ? samples.size() / size_t(channels) : 0;
    }
    float length() const { return frequency > 0 ? float(double(frames()) / frequency) : 0.0f; }
    // The samples, read from the file first if they are not in memory (empty, and the
    // reason logged, when the file cannot be decoded after all).
    const std::vector<int16_t>& Samples() const;
    // Lets go of a measured clip's samples (a sound device took its own copy).
    void ReleaseSamples() const;
};

// Ogg clips longer than this are streamed from their file; shorter ones (voices) are read whole.
constexpr float kStreamClipsLongerThan = 5.0f;

// Decoders. On failure they return nullptr and set `error` to a readable reason.
std::shared_ptr<AudioClipData> DecodeWav(const std::string& bytes, std::string& error);
std::shared_ptr<AudioClipData> DecodeOgg(const std::string& bytes, std::string& error);
// Reads and decodes a .wav or .ogg file (chosen by extension, then by content).
std::shared_ptr<AudioClipData> LoadAudioFile(const std::string& path, std::string& error);
// Reads only what a .wav or .ogg file says of itself (channels, rate, length): a clip whose
// samples are read on first use, or streamed when it is a long Ogg clip. Fails as
// LoadAudioFile would for a file it cannot play.
std::shared_ptr<AudioClipData> MeasureAudioFile(const std::string& path, std::string& error);
// Writes 16-bit PCM WAV (used by the sound tools and tests).
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int frequency);

class AudioClip {
public:
    AudioClip() = default;
    // A clip by name, resolved through the current engine's audio folders on first use.
    explicit AudioClip(std::string name) : name_(std::move(name)) {}
    explicit AudioClip(std::shared_ptr<const AudioClipData> data);

    // A clip made in memory (procedural sounds, tests).
    static AudioClip Create(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    // Resolves now; the returned clip is empty (and the reason logged) when there is no such clip.
    static AudioClip Load(const std::string& name);

    const std::string& name() const { return name_; }
    // Seconds; 0 when the clip has no data.
    float length() const;
    int channels() const;
    int frequency() const;
    size_t samples() const;  // frames per channel

    // Names a clip (it may still fail to load).
    explicit operator bool() const { return !name_.empty() || data_; }
    // The clip's samples could be found and decoded.
    bool IsLoaded() const { return Data() != nullptr; }
    // Decoded data, or nullptr (logged once per name) when it cannot be found.
    const std::shared_ptr<const AudioClipData>& Data() const;

    // Same clip: the same decoded data, or the same name.
    bool operator==(const AudioClip& o) const;

    void Fields(FieldVisitor& v);

private:
    std::string name_;
    mutable std::shared_ptr<const AudioClipData> data_;
    mutable std::string resolvedName_;  // the name data_ was looked up for
    mutable bool tried_ = false;
};

}  // namespace platform
