#pragma once
// Textures and sprites. Pixels live on the CPU (RGBA8 or one alpha byte a pixel, bottom
// row first) until the renderer uploads them; render targets exist only on the GPU.
// A texture that knows where its pixels came from (`reload`: a content file, a built-in
// pattern, a baked font atlas) lets the renderer drop the CPU copy once the GPU holds it;
// reading the pixels, a re-upload after an eviction or a lost GL context fetch them again.
//
// Names used by scene files (Image.sprite, MeshRenderer.texture, RawImage.texture):
//   content/textures/NAME.png when there is one; else built in: "White", "Circle",
//             "SoftCircle", "SoftRect", "Coin", "Star", "Sparkle", "Checker", "Tiles", "Noise", "Wood",
//             "GuideArrows" (a soft band with a chevron, for lines),
//             and the weather icons "Sunny", "Cloudy", "Rain", "Storm", "Snow", "Night", "Fog";
//   or anything registered at run time (product icons).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// RGBA8 for pictures; Alpha8 for masks that only ever shade a colour (font atlases):
// drawn as white with that alpha, a quarter of the memory.
enum class TextureFormat : uint8_t { RGBA8, Alpha8 };

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }
    TextureFormat format() const { return format_; }
    int channels() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }
    size_t byteSize() const { return size_t(width_) * size_t(height_) * size_t(channels()); }
    std::string name;
    // The CPU copy, bottom row first, channels() bytes a pixel; fetched again through
    // `reload` when the renderer dropped it. Empty for textures rendered on the GPU.
    const std::vector<uint8_t>& pixels() const;
    // For writing; bumps `version` so the renderer uploads the new pixels.
    std::vector<uint8_t>& MutablePixels();
    bool HasPixels() const { return pixels_.size() == byteSize(); }
    // Frees the CPU copy when `reload` can bring it back (the renderer, after an upload).
    bool DropPixels() const;
    // Fills `out` with the pixels again from their source (byteSize() bytes); false when
    // that failed (logged by the source), and the texture then draws white.
    std::function<bool(std::vector<uint8_t>& out)> reload;
    bool repeat = false;  // wrap mode: repeat (floors, walls) or clamp (sprites)
    // Bumped when pixels change so the renderer uploads them again.
    uint64_t version = 1;
    // Set by the renderer for textures that live only on the GPU (render targets, icons).
    uint32_t glTexture = 0;
    bool gpuOnly = false;
    void SetPixel(int x, int y, glm::u8vec4 c);  // Alpha8 keeps c.a
    glm::u8vec4 GetPixel(int x, int y) const;    // Alpha8 reads as white with its alpha

private:
    int width_, height_;
    TextureFormat format_;
    uint64_t id_;
    mutable std::vector<uint8_t> pixels_;
    mutable bool reloading_ = false, reloadFailed_ = false;
};

// The mip chain below `base` (levels 1 to 1x1), each level a bilinear half of the one
// above, the way GPUs build it; channels bytes a pixel.
std::vector<std::vector<uint8_t>> BuildMipChain(const uint8_t* base, int width, int height, int channels);

// A part of a texture drawn by UI images.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    glm::vec4 uvRect{0, 0, 1, 1};  // x, y, width, height in texture units
    glm::vec2 size{0};             // native size in reference pixels
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t, std::string name = {});
};

class TextureLibrary {
public:
    // nullptr (logged once per name) when unknown.
    static std::shared_ptr<Texture> GetTexture(const std::string& name);
    static std::shared_ptr<Sprite> GetSprite(const std::string& name);
    static void RegisterTexture(const std::string& name, std::shared_ptr<Texture> t);
    static void RegisterSprite(const std::string& name, std::shared_ptr<Sprite> s);
    // Asked for a sprite name nothing has registered yet, before the texture files: it
    // returns the sprite made for that name (kept from then on), or nullptr.
    static void SetSpriteMaker(std::function<std::shared_ptr<Sprite>(const std::string&)> maker);
    // Reads a PNG (any size, 8-bit) as RGBA8. Returns nullptr and sets error on failure.
    static std::shared_ptr<Texture> LoadPng(const std::string& path, std::string& error);
    static void Clear();
};

// Writes RGBA8 pixels (bottom row first) as a PNG; false when the file could not be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace platform
