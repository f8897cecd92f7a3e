/*
 * Decodes an Ogg Vorbis file piece by piece into 16-bit interleaved frames. Open checks the file
 * and fixes the channel count, rate and length that the other methods rely on; Read and Seek then
 * move one decoder and keep position_ in step with it. The first problem found while reading stays
 * in error_, and playback carries on where it can.
 */
#include "platform/audio/AudioStream.h"

#include <cstdio>

#include "platform/audio/AudioClip.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {

std::unique_ptr<AudioStreamReader> AudioStreamReader::Open(const AudioClipData& clip, std::string& error) {
    int err = 0;
    stb_vorbis* v = clip.file.empty() ? nullptr : stb_vorbis_open_filename(clip.file.c_str(), &err, nullptr);
    if (!v) {
        error = clip.file.empty() ? "no file to stream from" : "cannot open " + clip.file + " as Ogg Vorbis";
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.sample_rate < 1000) {
        stb_vorbis_close(v);
        error = "unsupported stream layout";
        return nullptr;
    }
    std::unique_ptr<AudioStreamReader> r(new AudioStreamReader());
    r->vorbis_ = v;
    // Streams with more than two channels are read as stereo, so output buffers need at most two
    // samples per frame.
    r->channels_ = info.channels > 2 ? 2 : info.channels;
    r->frequency_ = int(info.sample_rate);
    r->frames_ = stb_vorbis_stream_length_in_samples(v);
    // Seek divides by frames_, so an empty stream must be refused here. The reader already owns
    // the decoder, and its destructor closes it on this return.
    if (r->frames_ == 0) {
        error = "the stream holds no samples";
        return nullptr;
    }
    return r;
}

AudioStreamReader::~AudioStreamReader() {
    if (vorbis_) stb_vorbis_close(vorbis_);
}

bool AudioStreamReader::Seek(size_t frame) {
    // In a clip of 1000 frames, frame 1200 becomes 200. A failed seek leaves position_ unchanged.
    frame %= frames_;
    if (!stb_vorbis_seek(vorbis_, unsigned(frame))) {
        error_ = "cannot seek to " + std::to_string(double(frame) / frequency_) + " s";
        return false;
    }
    position_ = frame;
    return true;
}

size_t AudioStreamReader::Read(int16_t* out, size_t maxFrames, bool loop) {
    size_t done = 0;
    bool restarted = false;  // a loop that gives nothing after going back would spin
    while (done < maxFrames) {
        const size_t want = maxFrames - done;
        // The decoder takes its limit in samples but returns frames: 100 stereo frames are asked
        // for as 200 and come back as at most 100.
        int n = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, out + done * size_t(channels_),
                                                         int(want * size_t(channels_)));
        if (n > 0) {
            done += size_t(n);
            position_ += size_t(n);
            restarted = false;
            continue;
        }
        // Ending one frame short is tolerated: with 1000 frames, stopping at 999 is fine and at
        // 998 is reported.
        if (position_ + 1 < frames_ && error_.empty()) {
            // The file ends (or stops making sense) before its own length says it does.
            char where[80];
            std::snprintf(where, sizeof where, "%.2f s of %.2f s", double(position_) / frequency_,
                          double(frames_) / frequency_);
            error_ = std::string("the stream breaks off at ") + where;
        }
        // Any decoded frames clear restarted, so a short clip can wrap several times in one call:
        // 100 frames looped into a 250-frame request give 100, 100 and 50.
        if (!loop || restarted) break;
        if (!stb_vorbis_seek_start(vorbis_)) {
            if (error_.empty()) error_ = "cannot go back to the start of the stream";
            break;
        }
        restarted = true;
        position_ = 0;
    }
    return done;
}

}  // namespace platform
