#pragma once
// Textures and sprites. Pixels live on the CPU (RGBA8, bottom row first) until the
// renderer uploads them; render targets exist only on the GPU.
//
// Names used by scene files (Image.sprite, MeshRenderer.texture, RawImage.texture):
//   content/textures/NAME.png when there is one; else built in: "White", "Circle",
//             "SoftCircle", "Coin", "Star", "Sparkle", "Checker", "Tiles", "Noise", "Wood",
//             "GuideArrows" (a soft band with a chevron, for lines),
//             and the weather icons "Sunny", "Cloudy", "Rain", "Storm", "Snow", "Night", "Fog";
//   or anything registered at run time (product icons).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Texture {
public:
    Texture(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t id() const { return id_; }
    std::string name;
    // RGBA8, bottom row first. Empty for textures rendered on the GPU.
    std::vector<uint8_t> pixels;
    bool repeat = false;  // wrap mode: repeat (floors, walls) or clamp (sprites)
    // Bumped when pixels change so the renderer uploads them again.
    uint64_t version = 1;
    // Set by the renderer for textures that live only on the GPU (render targets, icons).
    uint32_t glTexture = 0;
    bool gpuOnly = false;
    void SetPixel(int x, int y, glm::u8vec4 c);
    glm::u8vec4 GetPixel(int x, int y) const;

private:
    int width_, height_;
    uint64_t id_;
};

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
    // Reads a PNG (any size, 8-bit). Returns nullptr and sets error on failure.
    static std::shared_ptr<Texture> LoadPng(const std::string& path, std::string& error);
    static void Clear();
};

// Writes RGBA8 pixels (bottom row first) as a PNG; false when the file could not be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);

}  // namespace platform
