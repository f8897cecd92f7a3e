#pragma once
// Reading a long clip a piece at a time: music and weather beds are minutes of
// stereo, so a sound device is fed from the file while they play and never
// holds a whole decoded track (see AudioClipData::streamed).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct stb_vorbis;

namespace platform {

struct AudioClipData;

class AudioStreamReader {
public:
    // A reader at the clip's start; nullptr with `error` set when its file cannot be
    // opened as the Ogg Vorbis stream it was measured to be.
    static std::unique_ptr<AudioStreamReader> Open(const AudioClipData& clip, std::string& error);
    ~AudioStreamReader();
    AudioStreamReader(const AudioStreamReader&) = delete;
    AudioStreamReader& operator=(const AudioStreamReader&) = delete;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    size_t frames() const { return frames_; }
    // The frame the next Read starts at.
    size_t position() const { return position_; }

    // Moves to `frame` (wrapped into the clip); false when the file cannot seek there.
    bool Seek(size_t frame);
    // Up to `maxFrames` interleaved frames into `out`, going on from the start after the
    // end when `loop`. Fewer only at the end of a clip that does not loop, or where the
    // file is damaged: then `damaged()` says so (a loop still goes back to the start and
    // plays what can be read; 0 frames when nothing can).
    size_t Read(int16_t* out, size_t maxFrames, bool loop);
    bool damaged() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    AudioStreamReader() = default;
    stb_vorbis* vorbis_ = nullptr;
    int channels_ = 0, frequency_ = 0;
    size_t frames_ = 0, position_ = 0;
    std::string error_;
};

}  // namespace platform
