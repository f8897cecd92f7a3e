/*
 * Loads TrueType faces, packs their glyphs as distance fields into one alpha atlas per face, and
 * lays out text with them. Get finds or loads a face under a lock; Load derives a key from
 * everything that shapes the atlas, then reads a kept atlas with that key or bakes one and saves
 * it. Metrics and glyph records are held at the base size, and Layout scales them to the size
 * asked for. Prefetch runs the same path on another thread, with folders passed through
 * thread-local pointers instead of the engine.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <mutex>
#include <thread>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/storage/AtomicFile.h"

namespace platform {

namespace {
// Pixels of distance field around each glyph. It also fixes the slope: 128 / 5 = 25.6 alpha units
// a pixel, so the value falls from 128 on the outline to 0 just at the edge of the padding.
constexpr int kPadding = 5;
// The UI's glyphs at the base size fill about a third of 1024 x 1024: half the height
// holds them all with room to spare, at half the memory on both sides of the GL.
constexpr int kAtlasWidth = 1024, kAtlasHeight = 512;

// Set on the thread of Font::Prefetch, which must not ask the engine (it runs beside it).
thread_local const std::string* t_contentDir = nullptr;
thread_local const std::string* t_cacheDir = nullptr;
thread_local const std::string* t_bakedDir = nullptr;

// The prefetch thread's folder wins, then the current engine's if it is set, then the folder
// compiled in.
std::string ContentDir() {
    if (t_contentDir) return *t_contentDir;
    if (Engine* e = Engine::CurrentOrNull(); e && !e->contentDir().empty()) return e->contentDir();
    return MINIMART_CONTENT_DIR;
}

// The baked atlas is kept in the cache folder between starts: baking the distance fields
// is the slow part of a cold start. Keyed by the face's bytes, the sizes and the glyph set.
constexpr char kAtlasMagic[8] = {'M', 'M', 'F', 'O', 'N', 'T', '0', '1'};

// Passing an earlier result as h continues that hash over more bytes, so the order of calls
// matters. Changing either constant changes the keys, and with them the file names, so kept
// atlases are no longer found.
uint64_t Fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Written and read as raw memory, followed by the glyph records and then the alpha plane. With 32
// bytes here and 40 a record, a full set of 206 glyphs makes 32 + 8240 + 524288 = 532560 bytes. A
// change to either struct needs a new kAtlasMagic, which is also part of the key.
struct AtlasFileHeader {
    char magic[8];
    uint64_t key;
    uint64_t glyphs;
    uint64_t bodyHash;  // of the glyph records and the alpha plane after the header
};

struct AtlasGlyphRecord {
    uint32_t cp;
    float uv[4], size[2], offset[2], advance;
};

// An empty folder gives an empty path, which Load takes as having no copy there.
std::string AtlasPath(const std::string& folder, uint64_t key) {
    if (folder.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "/font-%016llx.bin", static_cast<unsigned long long>(key));
    return folder + name;
}

// The writable cache folder's copy.
std::string AtlasCachePath(uint64_t key) {
    Engine* e = t_cacheDir ? nullptr : Engine::CurrentOrNull();
    return AtlasPath(t_cacheDir ? *t_cacheDir : e ? e->cacheDir() : std::string(), key);
}

// The copy baked when the game was built, if there is one for this face.
std::string AtlasBakedPath(uint64_t key) {
    Engine* e = t_bakedDir ? nullptr : Engine::CurrentOrNull();
    return AtlasPath(t_bakedDir ? *t_bakedDir : e ? e->bakedCacheDir() : std::string(), key);
}

// The order matters twice: the list is hashed into the atlas key, and glyphs are packed in this
// order, so the last ones are dropped first when the atlas fills. 0xFFFD must stay in it, as Find
// falls back to that glyph.
std::vector<uint32_t> BakedCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                       0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2713u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}
}  // namespace

// Each byte that cannot start or complete a sequence becomes one 0xFFFD, so broken text still
// yields something to draw. The lead byte gives n, the number of continuation bytes, and each of
// those adds six bits: E2 82 AC starts with 2, then becomes 0x82, then 0x20AC.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80)
            n = 0, cp = c;
        else if ((c >> 5) == 6)
            n = 1, cp = c & 0x1F;
        else if ((c >> 4) == 14)
            n = 2, cp = c & 0x0F;
        else if ((c >> 3) == 30)
            n = 3, cp = c & 0x07;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the string counts as broken, which also keeps the loop
        // below inside the string.
        bool ok = i + n < s.size();
        for (size_t k = 1; ok && k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so a good character after it survives: E2 41 gives
            // 0xFFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

Font::~Font() {
    delete static_cast<stbtt_fontinfo*>(info_);
}

Font* Font::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    // Held through the whole load, so a call made while Prefetch is loading waits for it and then
    // finds the finished face instead of baking it twice. The returned pointer stays owned by the
    // map.
    std::lock_guard lock(mutex);
    auto it = fonts.find(name);
    if (it != fonts.end()) return it->second.get();
    auto font = std::make_unique<Font>();
    std::string error = "not found";
    bool ok = false;
    for (const std::string& path :
         {ContentDir() + "/fonts/" + name + ".ttf", "/usr/share/fonts/truetype/dejavu/" + name + ".ttf"}) {
        // A name with a slash or ".." could lead out of the font folders, so it is refused before
        // a path is tried.
        if (name.find("..") != std::string::npos || name.find('/') != std::string::npos) break;
        if (!FileExists(path)) continue;
        ok = font->Load(path, error);
        if (ok) break;
    }
    if (!ok) {
        Log::Error("font \"" + name + "\": " + error + " (install fonts-dejavu-core); text will not show");
        // The failure is remembered too: later calls for this name return null at once, without
        // another search or log line.
        fonts[name] = nullptr;
        return nullptr;
    }
    Font* raw = font.get();
    fonts[name] = std::move(font);
    return raw;
}

// The future comes from std::async, so destroying it waits for the work to end; a caller that
// drops it straight away gains nothing from the extra thread.
std::future<void> Font::Prefetch(std::string contentDir, std::string cacheDir, std::string bakedDir) {
    return std::async(std::launch::async, [contentDir = std::move(contentDir), cacheDir = std::move(cacheDir),
                                           bakedDir = std::move(bakedDir)] {
        // These point at the lambda's own copies, which live as long as the loads below. They are
        // cleared afterwards so that no dangling pointer is left if the thread is used again.
        t_contentDir = &contentDir;
        t_cacheDir = &cacheDir;
        t_bakedDir = &bakedDir;
        for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"}) Get(name);
        t_contentDir = t_cacheDir = t_bakedDir = nullptr;
    });
}

bool Font::Load(const std::string& path, std::string& error) {
    if (!ReadFile(path, data_)) {
        error = "cannot read " + path;
        return false;
    }
    auto* info = new stbtt_fontinfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
    // stb keeps a pointer into data_ rather than a copy, so data_ must stay unchanged for as long
    // as info_ is used.
    if (!stbtt_InitFont(info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
        delete info;
        error = "not a TrueType font: " + path;
        return false;
    }
    delete static_cast<stbtt_fontinfo*>(info_);
    info_ = info;
    // Turns font units into pixels at baseSize_. Metrics and advances are stored at that size;
    // Layout multiplies them by size / baseSize_.
    scale_ = stbtt_ScaleForPixelHeight(info, baseSize_);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    ascent_ = asc * scale_, descent_ = desc * scale_, lineGap_ = gap * scale_;
    distanceScale_ = 128.0f / kPadding;

    const std::vector<uint32_t> codepoints = BakedCodepoints();
    // Anything that alters the baked pixels or records must go into this key. Otherwise an atlas
    // kept from before the change would pass every check in ReadCachedAtlas and be used.
    uint64_t key = Fnv(kAtlasMagic, sizeof kAtlasMagic);
    key = Fnv(data_.data(), data_.size(), key);
    key = Fnv(codepoints.data(), codepoints.size() * sizeof(uint32_t), key);
    const float sizes[] = {baseSize_, float(kPadding), float(kAtlasWidth), float(kAtlasHeight), distanceScale_};
    key = Fnv(sizes, sizeof sizes, key);
    // Resolved now and copied into the reader below, because a later reload may run when the
    // prefetch thread's folder pointers are gone.
    const std::string cachePath = AtlasCachePath(key), bakedPath = AtlasBakedPath(key);
    // One alpha byte a pixel: the distance field is all the text shader reads.
    atlas_ = std::make_shared<Texture>(kAtlasWidth, kAtlasHeight, TextureFormat::Alpha8);
    atlas_->name = "font atlas";
    const size_t plane = size_t(kAtlasWidth) * kAtlasHeight;
    std::vector<uint8_t> pixels(plane, 0);
    // The copy baked with the game first (a first start bakes nothing), then the player's.
    auto read = [this, key, bakedPath, cachePath](std::map<uint32_t, Glyph>& glyphs, std::vector<uint8_t>& out) {
        for (const std::string* path : {&bakedPath, &cachePath})
            if (!path->empty() && ReadCachedAtlas(*path, key, glyphs, out)) return true;
        return false;
    };
    const bool kept = read(glyphs_, pixels);
    if (!kept) {
        pixels.assign(plane, 0);
        BakeAtlas(glyphs_, pixels);
    }
    // Must come before the save, which takes its pixels from the atlas and not from this local
    // buffer.
    atlas_->MutablePixels() = std::move(pixels);
    if (!kept && !cachePath.empty()) SaveCachedAtlas(cachePath, key);
    // Once the renderer holds the atlas it may drop the CPU copy; this brings it back
    // (after a lost GL context, say) from the kept file, or bakes it again the same way.
    atlas_->reload = [this, read, plane](std::vector<uint8_t>& out) {
        // Read or baked into a throwaway map: glyphs_ stays as it is, so the Glyph pointers held
        // by existing layouts remain valid. The callback uses this Font, which therefore has to
        // outlive any reload.
        std::map<uint32_t, Glyph> glyphs;
        out.assign(plane, 0);
        if (!read(glyphs, out)) {
            out.assign(plane, 0);
            BakeAtlas(glyphs, out);
        }
        return true;
    };
    return true;
}

// Expects pixels to be a zeroed plane of the atlas size, since only the glyph boxes are written.
// Zero reads as far outside any outline.
void Font::BakeAtlas(std::map<uint32_t, Glyph>& glyphs, std::vector<uint8_t>& pixels) const {
    const auto* info = static_cast<const stbtt_fontinfo*>(info_);
    const std::vector<uint32_t> codepoints = BakedCodepoints();
    // The distance fields are the slow part of start-up: worked out on a few threads
    // (the face is only read), then packed into the atlas in code point order as before.
    struct Baked {
        uint32_t cp;
        int glyph;
        unsigned char* sdf = nullptr;
        int w = 0, h = 0, xo = 0, yo = 0;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : codepoints) {
        int gi = stbtt_FindGlyphIndex(info, int(cp));
        // Index 0 is the face's missing-glyph shape. Such code points are left out and resolved by
        // Find, except 0xFFFD itself, which has to exist as the fallback.
        if (gi == 0 && cp != 0xFFFD) continue;
        baked.push_back({cp, gi});
    }
    {
        // hardware_concurrency may return 0, which gives one worker. Otherwise one core is left
        // free: 8 cores make 7 workers, the calling thread being one of them.
        unsigned hw = std::thread::hardware_concurrency();
        size_t workers = std::clamp<size_t>(hw > 1 ? hw - 1 : 1, 1, 8);
        auto work = [&](size_t first) {
            // Each worker takes every workers-th entry, so with 4 of them worker 1 does 1, 5, 9
            // and so on. No two write the same entry, and baked must not grow until they have been
            // joined.
            for (size_t i = first; i < baked.size(); i += workers) {
                Baked& b = baked[i];
                b.sdf = stbtt_GetGlyphSDF(info, scale_, b.glyph, kPadding, 128, distanceScale_, &b.w, &b.h, &b.xo,
                                          &b.yo);
            }
        };
        std::vector<std::thread> threads;
        for (size_t t = 1; t < workers; ++t) threads.emplace_back(work, t);
        work(0);
        for (std::thread& t : threads) t.join();
    }
    // Packs in rows from the top, each as high as its tallest glyph, with one empty pixel between
    // boxes so that filtering does not pick up a neighbour.
    int x = 1, y = 1, rowH = 0;
    bool full = false;
    glyphs.clear();
    for (Baked& b : baked) {
        int adv, lsb;
        stbtt_GetGlyphHMetrics(info, b.glyph, &adv, &lsb);
        Glyph g;
        g.advance = adv * scale_;
        const int w = b.w, h = b.h;
        // A glyph without an outline, such as the space, has no field. It still gets an entry
        // below with its advance, so text can step over it.
        if (b.sdf && !full) {
            if (x + w + 1 > kAtlasWidth) {
                x = 1;
                y += rowH + 1;
                rowH = 0;
            }
            if (y + h + 1 > kAtlasHeight) {
                full = true;
            } else {
                // The atlas is stored bottom row first like every texture; glyph rows go top down.
                for (int r = 0; r < h; ++r)
                    for (int c = 0; c < w; ++c) {
                        // For y = 1 and r = 0 this is row 510, whose upper edge is v = 511 / 512,
                        // the same as vTop below.
                        int ay = kAtlasHeight - 1 - (y + r);
                        pixels[size_t(ay) * kAtlasWidth + size_t(x + c)] = b.sdf[r * w + c];
                    }
                float u0 = float(x) / kAtlasWidth, u1 = float(x + w) / kAtlasWidth;
                float vTop = float(kAtlasHeight - y) / kAtlasHeight;
                float vBottom = float(kAtlasHeight - y - h) / kAtlasHeight;
                g.uv = {u0, vBottom, u1, vTop};
                g.size = {float(w), float(h)};
                // stb measures yo downwards from the baseline, while the offset is the bottom edge
                // measured upwards: yo = -20 with h = 24 gives -4, four pixels below the baseline.
                g.offset = {float(b.xo), float(-(b.yo + h))};
                x += w + 1;
                rowH = std::max(rowH, h);
            }
        }
        if (b.sdf) stbtt_FreeSDF(b.sdf, nullptr);
        if (full) continue;  // as before: no glyph entries once the atlas is full
        glyphs[b.cp] = g;
    }
    if (full)
        Log::Warning("font: the atlas is full; " + std::to_string(baked.size() - glyphs.size()) +
                     " glyphs are left out");
}

// Neither output is touched until the whole file has passed its checks, so a false return leaves
// them as they were.
bool Font::ReadCachedAtlas(const std::string& path, uint64_t key, std::map<uint32_t, Glyph>& glyphs,
                           std::vector<uint8_t>& pixels) const {
    std::string text;
    if (!FileExists(path) || !ReadFile(path, text)) return false;
    const size_t plane = size_t(kAtlasWidth) * kAtlasHeight;
    AtlasFileHeader h{};
    if (text.size() < sizeof h) return false;
    std::memcpy(&h, text.data(), sizeof h);
    // The limit on glyphs comes before the size sum, so a corrupt count cannot overflow it. The
    // exact size then guarantees that the copies below stay inside the text.
    const bool ok = std::memcmp(h.magic, kAtlasMagic, sizeof kAtlasMagic) == 0 && h.key == key &&
                    h.glyphs <= 100000 && text.size() == sizeof h + h.glyphs * sizeof(AtlasGlyphRecord) + plane &&
                    Fnv(text.data() + sizeof h, text.size() - sizeof h) == h.bodyHash;
    if (!ok) {
        Log::Warning("font: the kept atlas " + path + " is damaged; baking it again");
        return false;
    }
    glyphs.clear();
    const char* p = text.data() + sizeof h;
    for (uint64_t i = 0; i < h.glyphs; ++i, p += sizeof(AtlasGlyphRecord)) {
        AtlasGlyphRecord r;
        std::memcpy(&r, p, sizeof r);
        Glyph g;
        g.uv = {r.uv[0], r.uv[1], r.uv[2], r.uv[3]};
        g.size = {r.size[0], r.size[1]};
        g.offset = {r.offset[0], r.offset[1]};
        g.advance = r.advance;
        glyphs[r.cp] = g;
    }
    pixels.assign(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + plane);
    return true;
}

void Font::SaveCachedAtlas(const std::string& path, uint64_t key) const {
    const size_t plane = size_t(kAtlasWidth) * kAtlasHeight;
    const std::vector<uint8_t>& pixels = atlas_->pixels();
    // The CPU copy of the pixels may have been dropped; without a full plane there is nothing
    // valid to keep.
    if (pixels.size() != plane) return;
    std::string body;
    body.reserve(glyphs_.size() * sizeof(AtlasGlyphRecord) + plane);
    for (const auto& [cp, g] : glyphs_) {
        AtlasGlyphRecord r{cp, {g.uv.x, g.uv.y, g.uv.z, g.uv.w}, {g.size.x, g.size.y}, {g.offset.x, g.offset.y}, g.advance};
        body.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    body.append(reinterpret_cast<const char*>(pixels.data()), plane);
    AtlasFileHeader h{};
    std::memcpy(h.magic, kAtlasMagic, sizeof kAtlasMagic);
    h.key = key;
    h.glyphs = glyphs_.size();
    h.bodyHash = Fnv(body.data(), body.size());
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    file += body;
    // A cache: losing it to a crash costs one bake, so no fsync.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (EnsureDirectory(folder)) WriteFileAtomically(path, file, FileSync::OnRename);
}

// Null only if the face has neither this glyph nor 0xFFFD. Pointers lead into glyphs_, and layouts
// hold on to them.
const Glyph* Font::Find(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    it = glyphs_.find(0xFFFD);
    return it != glyphs_.end() ? &it->second : nullptr;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    if (!info_) return 0;
    return stbtt_GetCodepointKernAdvance(static_cast<stbtt_fontinfo*>(info_), int(a), int(b)) * scale_;
}

float Font::EdgeSoftness(float size) const {
    // The lower limit on k keeps very small or zero sizes from dividing by almost nothing. At the
    // base size the result is 0.75 * 25.6 / 255, about 0.075; at half that size it doubles.
    float k = std::max(size / baseSize_, 0.05f);
    // About one screen pixel of distance, in atlas alpha units.
    return std::clamp(0.75f * distanceScale_ / 255.0f / k, 0.01f, 0.5f);
}

// Lines grow from pen positions starting at 0, in the units of size. A maxWidth of 0 or less turns
// wrapping off, and an empty string still yields one line, so its height is one lineHeight.
TextLayout Font::Layout(const std::string& utf8, float size, float maxWidth, float lineSpacing) const {
    TextLayout out;
    float k = size / baseSize_;
    out.ascent = ascent_ * k;
    // Descent is negative in stb's metrics, so subtracting it adds the depth below the baseline.
    out.lineHeight = (ascent_ - descent_ + lineGap_) * k * lineSpacing;
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    out.lines.emplace_back();
    // Word wrapping: remember the last space in the line; when a glyph passes the width,
    // break there (or before this glyph when the word alone is too long).
    int lastSpaceGlyph = -1;
    float penX = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t cp = cps[i];
        TextLine* line = &out.lines.back();
        if (cp == '\n') {
            line->width = penX;
            out.lines.emplace_back();
            penX = 0, prev = 0, lastSpaceGlyph = -1;
            continue;
        }
        if (cp == '\r') continue;
        const Glyph* g = Find(cp == '\t' ? ' ' : cp);
        if (!g) continue;
        if (prev) penX += Kerning(prev, cp) * k;
        float adv = g->advance * k;
        // A space never starts a new line, and neither does the first glyph of a line: one that is
        // wider than maxWidth stays there, so each line makes progress.
        if (maxWidth > 0 && cp != ' ' && penX + adv > maxWidth && !line->glyphs.empty()) {
            TextLine next;
            size_t cut = line->glyphs.size();
            // With advances of 10, no kerning and maxWidth 45, "ab cd" breaks at "d": the space is
            // glyph 2, so cut = 3 and shift = 30. The "c" moves to 0 on the next line, "ab" stays
            // with width 20, and "d" follows at 10.
            if (lastSpaceGlyph >= 0) cut = size_t(lastSpaceGlyph) + 1;
            float shift = cut < line->glyphs.size() ? line->glyphs[cut].pen.x : penX;
            for (size_t j = cut; j < line->glyphs.size(); ++j) {
                PlacedGlyph pg = line->glyphs[j];
                pg.pen.x -= shift;
                next.glyphs.push_back(pg);
            }
            // Drops the space at the break as well; without one, the line keeps all its glyphs.
            line->glyphs.resize(lastSpaceGlyph >= 0 ? size_t(lastSpaceGlyph) : cut);
            line->width =
                line->glyphs.empty() ? 0 : line->glyphs.back().pen.x + line->glyphs.back().glyph->advance * k;
            penX -= shift;
            out.lines.push_back(std::move(next));
            // push_back may have moved the lines, so the old pointer cannot be used any more.
            line = &out.lines.back();
            lastSpaceGlyph = -1;
        }
        // Stored before the push, so this is the index the space is about to get.
        if (cp == ' ') lastSpaceGlyph = int(line->glyphs.size());
        line->glyphs.push_back({g, {penX, 0}});
        penX += adv;
        prev = cp;
        line->width = penX;
    }
    out.lines.back().width = penX;
    for (auto& l : out.lines) {
        // Trailing spaces do not count for alignment.
        while (!l.glyphs.empty() && l.glyphs.back().glyph == Find(' ')) {
            l.glyphs.pop_back();
        }
        // Measured again from the last remaining glyph, replacing the running widths set above,
        // which still included trailing spaces.
        l.width = l.glyphs.empty() ? 0 : l.glyphs.back().pen.x + l.glyphs.back().glyph->advance * k;
        out.width = std::max(out.width, l.width);
    }
    out.height = out.lineHeight * float(out.lines.size());
    return out;
}

}  // namespace platform
