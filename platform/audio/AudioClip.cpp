#include "platform/audio/AudioClip.h"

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

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

}  // namespace

std::shared_ptr<AudioClipData> DecodeWav(const std::string& bytes, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const unsigned char* chunk = d + pos;
        uint32_t size = ReadU32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = n - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) {
                error = "short fmt chunk";
                return nullptr;
            }
            format = ReadU16(d + body);
            channels = ReadU16(d + body + 2);
            rate = int(ReadU32(d + body + 4));
            bits = ReadU16(d + body + 14);
            if (format == 0xFFFE && size >= 40 && avail >= 40) format = ReadU16(d + body + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = d + body;
            pcmBytes = size < avail ? size : avail;  // a truncated file keeps what it has
        }
        pos = body + size + (size & 1);
        if (size > n) break;
    }
    if (!format) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!pcm) {
        error = "no data chunk";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return nullptr;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return nullptr;
    }
    auto out = std::make_shared<AudioClipData>();
    out->channels = channels;
    out->frequency = rate;
    if (format == 1 && bits == 16) {
        size_t count = pcmBytes / 2;
        out->samples.resize(count);
        for (size_t i = 0; i < count; ++i) out->samples[i] = int16_t(ReadU16(pcm + 2 * i));
    } else if (format == 1 && bits == 8) {
        out->samples.resize(pcmBytes);
        for (size_t i = 0; i < pcmBytes; ++i) out->samples[i] = int16_t((int(pcm[i]) - 128) << 8);
    } else if (format == 1 && bits == 24) {
        size_t count = pcmBytes / 3;
        out->samples.resize(count);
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
    if (looksOgg ||
        (EndsWith(path, ".ogg") && !(bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)))
        data = DecodeOgg(bytes, error);
    else
        data = DecodeWav(bytes, error);
    if (data) data->file = path;
    return data;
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
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(frequency));
    u32(uint32_t(frequency * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (int16_t s : samples) u16(uint16_t(s));
    bool ok = std::ferror(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

AudioClip::AudioClip(std::shared_ptr<const AudioClipData> data) : data_(std::move(data)) {
    if (data_) name_ = data_->name;
    resolvedName_ = name_;
    tried_ = true;
}

AudioClip AudioClip::Create(std::string name, std::vector<int16_t> samples, int channels, int frequency) {
    auto d = std::make_shared<AudioClipData>();
    d->name = std::move(name);
    d->channels = channels < 1 ? 1 : channels;
    d->frequency = frequency < 1 ? 44100 : frequency;
    d->samples = std::move(samples);
    d->samples.resize(d->samples.size() - d->samples.size() % size_t(d->channels));
    return AudioClip(std::shared_ptr<const AudioClipData>(std::move(d)));
}

AudioClip AudioClip::Load(const std::string& name) {
    AudioClip c(name);
    if (!c.Data()) return AudioClip();
    return c;
}

const std::shared_ptr<const AudioClipData>& AudioClip::Data() const {
    if (tried_ && resolvedName_ == name_) return data_;
    // The name changed since the last look-up (a scene file set it): look again.
    tried_ = true;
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
    if (data_ && o.data_ && resolvedName_ == name_ && o.resolvedName_ == o.name_) return data_ == o.data_;
    return name_ == o.name_;
}

void AudioClip::Fields(FieldVisitor& v) {
    v("name", name_);
}

}  // namespace platform
