/*
 * Turns WAV and Ogg Vorbis files into 16-bit interleaved samples, and resolves named clips to that
 * data when it is first needed. A file can be decoded whole, or measured first: measuring fills in
 * channels, rate and frame count and marks the data unread, and Samples() later decodes the same
 * file. Both WAV paths share one chunk parser, so they apply the same format limits. AudioClip is
 * the light handle on top: it caches the outcome of its last look-up, failures included, together
 * with the name it was made for, and looks again only when that name changes.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters: 44 AC 00 00 gives 44100. The top byte is widened before its shift because 0x80 or more
// would not fit a signed int.
uint32_t ReadU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

int16_t FloatToPcm(float f) {
    if (!(f == f)) f = 0;  // NaN
    if (f > 1) f = 1;
    if (f < -1) f = -1;
    return int16_t(f * 32767.0f);
}

// Only `s` is lowered, so `suffix` must be given in lower case.
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

}  // namespace

namespace {
// What a WAV file's chunks say: the format and where its samples are. `n` bytes of the file
// are at `d`, of `fileSize` in all: a header read alone ends before the samples do.
struct WavLayout {
    // A format of 0 stands for "no fmt chunk read yet"; ParseWav tests it that way.
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t pcmOffset = 0, pcmBytes = 0;
    bool hasPcm = false;
};

// False with `error` set when the file is not one we play; `complete` false when the
// chunks before the samples run past the `n` bytes given (read more and ask again).
bool ParseWav(const unsigned char* d, size_t n, size_t fileSize, WavLayout& w, std::string& error,
              bool& complete) {
    complete = true;
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    size_t pos = 12;
    while (pos + 8 <= fileSize) {
        // The file goes on but the bytes in hand do not. A fmt chunk stored after long sample data
        // ends here in a header read, because skipping the samples moves `pos` past `n`.
        if (pos + 8 > n) {
            complete = false;
            return false;
        }
        const unsigned char* chunk = d + pos;
        uint32_t size = ReadU32(chunk + 4);
        size_t body = pos + 8;
        // Cannot wrap below zero: the loop condition has already checked that `body` lies within
        // the file.
        size_t avail = fileSize - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) {
                error = "short fmt chunk";
                return false;
            }
            // Up to 40 bytes of the chunk are read below, so a partial read must hold them all.
            // With the whole file in hand, the `avail` checks do this job.
            if (n < fileSize && body + std::min<size_t>(size, 40) > n) {
                complete = false;
                return false;
            }
            w.format = ReadU16(d + body);
            w.channels = ReadU16(d + body + 2);
            w.rate = int(ReadU32(d + body + 4));
            w.bits = ReadU16(d + body + 14);
            // 0xFFFE marks the extensible form, whose real format code is the first two bytes of
            // the sub-format field, 24 bytes into the chunk.
            if (w.format == 0xFFFE && size >= 40 && avail >= 40) w.format = ReadU16(d + body + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            w.pcmOffset = body;
            w.pcmBytes = size < avail ? size : avail;  // a truncated file keeps what it has
            w.hasPcm = true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves `pos` on by 8 for its header,
        // 5, and 1 of padding.
        pos = body + size + (size & 1);
        // No chunk can follow one that claims more than the whole file, and with a 32-bit size_t
        // the sum above could have wrapped to an earlier position.
        if (size > fileSize) break;
        if (n < fileSize && w.format && w.hasPcm) break;  // a header alone: enough is known
    }
    if (!w.format) {
        error = "no fmt chunk";
        return false;
    }
    if (!w.hasPcm) {
        error = "no data chunk";
        return false;
    }
    if (w.channels < 1 || w.channels > 2) {
        error = "unsupported channel count " + std::to_string(w.channels);
        return false;
    }
    // Also catches a stored rate too large for int, which arrives here negative.
    if (w.rate < 1000 || w.rate > 384000) {
        error = "unsupported sample rate " + std::to_string(w.rate);
        return false;
    }
    return true;
}

// Bytes per sample of the encodings we decode; 0 for the others.
size_t WavSampleBytes(const WavLayout& w) {
    // Keep these pairs in step with the branches of DecodeWav: MeasureAudioFile relies on them to
    // refuse a file that decoding would refuse later.
    if (w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32)) return size_t(w.bits / 8);
    if (w.format == 3 && w.bits == 32) return 4;
    return 0;
}
}  // namespace

// Passes the full size as both lengths, so the parser never reports an incomplete read and
// `complete` needs no check.
std::shared_ptr<AudioClipData> DecodeWav(const std::string& bytes, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    WavLayout w;
    bool complete = true;
    if (!ParseWav(d, n, n, w, error, complete)) return nullptr;
    const int format = w.format, channels = w.channels, rate = w.rate, bits = w.bits;
    const unsigned char* pcm = d + w.pcmOffset;
    const size_t pcmBytes = w.pcmBytes;
    auto out = std::make_shared<AudioClipData>();
    out->channels = channels;
    out->frequency = rate;
    if (format == 1 && bits == 16) {
        size_t count = pcmBytes / 2;
        out->samples.resize(count);
        for (size_t i = 0; i < count; ++i) out->samples[i] = int16_t(ReadU16(pcm + 2 * i));
    } else if (format == 1 && bits == 8) {
        out->samples.resize(pcmBytes);
        // 8-bit WAV samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        for (size_t i = 0; i < pcmBytes; ++i) out->samples[i] = int16_t((int(pcm[i]) - 128) << 8);
    } else if (format == 1 && bits == 24) {
        size_t count = pcmBytes / 3;
        out->samples.resize(count);
        // Skips the lowest of the three bytes and keeps the upper 16 bits: 56 34 12 gives 0x1234.
        for (size_t i = 0; i < count; ++i) out->samples[i] = int16_t(ReadU16(pcm + 3 * i + 1));
    } else if (format == 1 && bits == 32) {
        size_t count = pcmBytes / 4;
        out->samples.resize(count);
        for (size_t i = 0; i < count; ++i) out->samples[i] = int16_t(ReadU32(pcm + 4 * i) >> 16);
    } else if (format == 3 && bits == 32) {
        size_t count = pcmBytes / 4;
        out->samples.resize(count);
        for (size_t i = 0; i < count; ++i) {
            uint32_t u = ReadU32(pcm + 4 * i);
            float f;
            // Copies the bits instead of casting the pointer, which would break the aliasing
            // rules.
            std::memcpy(&f, &u, 4);
            out->samples[i] = FloatToPcm(f);
        }
    } else {
        error =
            "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return nullptr;
    }
    // Drop a trailing partial frame.
    out->samples.resize(out->samples.size() - out->samples.size() % size_t(channels));
    return out;
}

std::shared_ptr<AudioClipData> DecodeOgg(const std::string& bytes, std::string& error) {
    int channels = 0, rate = 0;
    short* output = nullptr;
    // The count returned is per channel, hence the multiplication by `channels` below. The decoder
    // allocates `output` with malloc, and each way out of this function must free it.
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          int(bytes.size()), &channels, &rate, &output);
    if (frames < 0 || !output) {
        error = "not a readable Ogg Vorbis stream";
        std::free(output);
        return nullptr;
    }
    auto out = std::make_shared<AudioClipData>();
    out->frequency = rate;
    if (channels == 1 || channels == 2) {
        out->channels = channels;
        out->samples.assign(output, output + size_t(frames) * size_t(channels));
    } else {
        // More than stereo: keep the first two channels.
        out->channels = 2;
        out->samples.resize(size_t(frames) * 2);
        for (int f = 0; f < frames; ++f) {
            out->samples[size_t(f) * 2] = output[size_t(f) * size_t(channels)];
            out->samples[size_t(f) * 2 + 1] = output[size_t(f) * size_t(channels) + 1];
        }
    }
    // Freed before the layout check, so that failure return has nothing left to release.
    std::free(output);
    if (channels < 1 || rate < 1000) {
        error = "unsupported stream layout";
        return nullptr;
    }
    return out;
}

std::shared_ptr<AudioClipData> LoadAudioFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    std::shared_ptr<AudioClipData> data;
    bool looksOgg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    // Content outranks the extension: "OggS" goes to the Ogg decoder under any name, and a .ogg
    // that starts with "RIFF" is read as WAV. A .ogg with neither mark still goes to the Ogg
    // decoder, and everything else to the WAV one.
    if (looksOgg ||
        (EndsWith(path, ".ogg") && !(bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)))
        data = DecodeOgg(bytes, error);
    else
        data = DecodeWav(bytes, error);
    // Only `file` is filled in here; `name` stays empty for the caller to set.
    if (data) data->file = path;
    return data;
}

std::shared_ptr<AudioClipData> MeasureAudioFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which becomes a size of 0 instead of a huge unsigned one.
    const size_t fileSize = size_t(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    std::string head(std::min<size_t>(fileSize, 64 * 1024), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    bool looksOgg = head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0;
    bool looksRiff = head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0;
    auto out = std::make_shared<AudioClipData>();
    out->file = path;
    // Makes frames() and length() answer from `frameCount`, and tells Samples() that it still has
    // to decode.
    out->unread = true;
    if (looksOgg || (EndsWith(path, ".ogg") && !looksRiff)) {
        int err = 0;
        stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
        if (!v) {
            error = "not a readable Ogg Vorbis stream";
            return nullptr;
        }
        stb_vorbis_info info = stb_vorbis_get_info(v);
        unsigned int length = stb_vorbis_stream_length_in_samples(v);
        stb_vorbis_close(v);
        if (info.channels < 1 || info.sample_rate < 1000) {
            error = "unsupported stream layout";
            return nullptr;
        }
        // Matches DecodeOgg, which keeps two channels of a wider stream.
        out->channels = info.channels > 2 ? 2 : info.channels;
        out->frequency = int(info.sample_rate);
        out->frameCount = length;
        // length() needs the frequency and frame count set above. At 44100 Hz, 220500 frames are
        // exactly 5 seconds and not streamed; one frame more is.
        out->streamed = out->length() > kStreamClipsLongerThan;
        return out;
    }
    WavLayout w;
    bool complete = true;
    const auto* d = reinterpret_cast<const unsigned char*>(head.data());
    if (!ParseWav(d, head.size(), fileSize, w, error, complete)) {
        // A complete parse that failed has set `error`. An incomplete one is no verdict on the
        // file, so it is decoded whole, and the clip returned then already holds its samples.
        if (complete) return nullptr;
        return LoadAudioFile(path, error);  // chunks before the samples too long to skim: read it all
    }
    const size_t bytes = WavSampleBytes(w);
    if (!bytes) {
        error = "unsupported encoding (format " + std::to_string(w.format) + ", " + std::to_string(w.bits) + " bits)";
        return nullptr;
    }
    out->channels = w.channels;
    out->frequency = w.rate;
    // Rounding down twice drops a partial sample and a partial frame, as DecodeWav does. 176400
    // bytes of 16-bit stereo give 44100 frames.
    out->frameCount = w.pcmBytes / bytes / size_t(w.channels);
    return out;
}

// The reference is to the member itself, so ReleaseSamples() empties what a caller still holds.
const std::vector<int16_t>& AudioClipData::Samples() const {
    if (!unread) return samples;
    // Cleared before the attempt, so a file that fails is not read and logged again at each call,
    // unless ReleaseSamples() marks it unread once more.
    unread = false;
    std::string error;
    auto decoded = LoadAudioFile(file, error);
    if (!decoded) {
        Log::Error("audio: clip '" + name + "' (" + file + ") cannot be read: " + error);
        samples.clear();
        frameCount = 0;
        return samples;
    }
    samples = std::move(decoded->samples);
    // With `unread` off, frames() counts the real samples, so the decoded count replaces the
    // measured one.
    frameCount = frames();
    return samples;
}

void AudioClipData::ReleaseSamples() const {
    // A clip made in memory has no file to read back from, so its samples must stay.
    if (file.empty() || unread) return;
    // Must come before `unread` is set: a clip decoded without measuring has a `frameCount` of 0,
    // and its length would be lost.
    frameCount = frames();
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<int16_t>().swap(samples);
    unread = true;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int frequency) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // 36 is what follows this field besides the samples: 4 for "WAVE", 24 for the fmt chunk with
    // its header and 8 for the data header.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(frequency));
    // Bytes per second, 176400 for 44100 Hz stereo; the next field is bytes per frame, 4 for
    // stereo.
    u32(uint32_t(frequency * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (int16_t s : samples) u16(uint16_t(s));
    bool ok = std::ferror(f) == 0;
    // Closing flushes buffered data and can itself fail, as on a full disk. It stands first in the
    // expression so that the file is closed even after an earlier error.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

AudioClip::AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {
    if (data_) name_ = data_->name;
    // Marks the data as already looked up under its own name, so Data() returns it without
    // searching the audio folders.
    resolvedName_ = name_;
    tried_ = true;
}

AudioClip AudioClip::Create(std::string name, std::vector<int16_t> samples, int channels, int frequency) {
    auto d = std::make_shared<AudioClipData>();
    d->name = std::move(name);
    d->channels = channels < 1 ? 1 : channels;
    d->frequency = frequency < 1 ? 44100 : frequency;
    d->samples = std::move(samples);
    // Keeps whole frames only: 5 stereo samples become 4. The channel count was raised to at least
    // 1 above, so the remainder never divides by zero.
    d->samples.resize(d->samples.size() - d->samples.size() % size_t(d->channels));
    return AudioClip(std::shared_ptr<const AudioClipData>(std::move(d)));
}

AudioClip AudioClip::Load(const std::string& name) {
    AudioClip c(name);
    // Returns a clip without a name, which tests false; one constructed from the same unknown name
    // would still test true.
    if (!c.Data()) return AudioClip();
    return c;
}

const std::shared_ptr<const AudioClipData>& AudioClip::Data() const {
    if (tried_ && resolvedName_ == name_) return data_;
    // The name changed since the last look-up (a scene file set it): look again.
    tried_ = true;
    // Recorded before the search, so a failed look-up is remembered too and not repeated until the
    // name changes.
    resolvedName_ = name_;
    data_.reset();
    if (name_.empty()) return data_;
    if (AudioSystem* sys = AudioSystem::Find()) {
        data_ = sys->FindClipData(name_);
    } else {
        Log::Error("audio: clip '" + name_ + "' asked for with no engine running");
    }
    return data_;
}

float AudioClip::length() const {
    auto& d = Data();
    return d ? d->length() : 0.0f;
}
int AudioClip::channels() const {
    auto& d = Data();
    return d ? d->channels : 0;
}
int AudioClip::frequency() const {
    auto& d = Data();
    return d ? d->frequency : 0;
}
size_t AudioClip::samples() const {
    auto& d = Data();
    return d ? d->frames() : 0;
}

bool AudioClip::operator==(const AudioClip& o) const {
    // Compares data only when both look-ups are current, and never starts one. Two clips made in
    // memory under one name but with separate data therefore differ, while unresolved clips
    // compare by name.
    if (data_ && o.data_ && resolvedName_ == name_ && o.resolvedName_ == o.name_) return data_ == o.data_;
    return name_ == o.name_;
}

void AudioClip::Fields(FieldVisitor& v) {
    // Only the name passes through. Changing it leaves `resolvedName_` behind, which is what makes
    // Data() look again.
    v("name", name_);
}

}  // namespace platform
