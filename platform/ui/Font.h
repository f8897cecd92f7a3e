#pragma once
// Fonts for UI text: a TrueType face (DejaVu Sans by default) baked once into a
// signed-distance atlas (one alpha byte a pixel), so text stays sharp at every size. Metrics and layout work
// without a GPU, so text wraps and measures the same in headless runs.

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Texture;

struct Glyph {
    glm::vec4 uv{0};      // u0, v0, u1, v1 in the atlas
    glm::vec2 size{0};    // quad size in pixels at the base size
    glm::vec2 offset{0};  // quad's bottom left from the pen on the baseline (y up)
    float advance = 0;
};

struct PlacedGlyph {
    const Glyph* glyph;
    glm::vec2 pen;  // baseline position in pixels at the requested size, from the line's left
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    float ascent = 0;
    float width = 0;   // widest line
    float height = 0;  // all lines
};

class Font {
public:
    ~Font();
    // "DejaVuSans" and "DejaVuSans-Bold" come from the system's DejaVu fonts (or content/fonts).
    static Font* Get(const std::string& name = "DejaVuSans");
    // Loads the UI's two faces on a thread of their own (reading or baking their atlases)
    // while the window and GL start; Get then waits for a face still loading. The future
    // must be waited for before the folders go. An atlas is read from bakedDir (made when
    // the game was built) or cacheDir, else baked and written to cacheDir.
    static std::future<void> Prefetch(std::string contentDir, std::string cacheDir, std::string bakedDir = {});
    bool Load(const std::string& path, std::string& error);

    const Glyph* Find(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;
    // Lays out UTF-8 text at `size` pixels; wraps at word boundaries when maxWidth > 0.
    TextLayout Layout(const std::string& utf8, float size, float maxWidth = 0, float lineSpacing = 1) const;

    float baseSize() const { return baseSize_; }
    // Softness of the glyph edge for text drawn at `size` pixels (in atlas alpha units).
    float EdgeSoftness(float size) const;
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }

private:
    // The atlas's glyph records and alpha plane: read from the kept file, or baked.
    bool ReadCachedAtlas(const std::string& path, uint64_t key, std::map<uint32_t, Glyph>& glyphs,
                         std::vector<uint8_t>& pixels) const;
    void BakeAtlas(std::map<uint32_t, Glyph>& glyphs, std::vector<uint8_t>& pixels) const;
    void SaveCachedAtlas(const std::string& path, uint64_t key) const;
    std::string data_;
    void* info_ = nullptr;  // stbtt_fontinfo
    float baseSize_ = 40;
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float distanceScale_ = 20;  // atlas alpha per pixel of distance
    std::map<uint32_t, Glyph> glyphs_;
    std::shared_ptr<Texture> atlas_;
};

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace platform
