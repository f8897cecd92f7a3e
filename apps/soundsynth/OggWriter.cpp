// Ogg Vorbis output for the long sounds: music and weather beds are minutes of
// stereo that the game streams from disk, so they ship compressed.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisenc.h>

#include "Dsp.h"

namespace synth {

namespace {

// A fixed stream serial from the file's name, so the same sounds make the same bytes.
int Serial(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return int(h & 0x7fffffff);
}

bool WritePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const Sound& s, float quality, const std::string& title) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, s.channels, kRate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_comment_add_tag(&vc, "ENCODER", "Minimart soundsynth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, Serial(title));

    bool ok = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // The headers get pages of their own, as decoders expect.
    while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(f, page);

    constexpr size_t kChunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (ok && !eos) {
        size_t n = std::min(kChunk, s.frames() - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // the end: the last page carries the exact length
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = std::clamp(s.left[pos + i], -1.0f, 1.0f);
                if (s.channels == 2) buf[1][i] = std::clamp(s.right[pos + i], -1.0f, 1.0f);
            }
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page) != 0) {
                    ok = WritePage(f, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0) eos = true;
    }
    while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(f, page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::ferror(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}

}  // namespace synth
