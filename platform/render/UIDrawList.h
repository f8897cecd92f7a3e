#pragma once
// What the UI draws in one frame: quads in screen pixels (origin bottom left),
// batched by texture in drawing order. Built on the CPU every frame by the UI (also
// headless, where tests read it), drawn by the renderer after the 3D scene; it is the
// renderer's own input, so it lives in its layer and the UI above fills it.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Texture;

enum class UIShade : uint8_t {
    Textured = 0,  // texture x colour
    Text = 1,      // signed-distance font: the texture's alpha is the distance
    Rounded = 2,   // texture x colour, cut to a rounded rectangle with a smooth edge
};

struct UIVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::u8vec4 color;
    glm::vec2 local;  // pixels from the rectangle's centre (rounded shapes)
    glm::vec4 shape;  // half width, half height, corner radius or text edge softness, shade
};

struct UIBatch {
    const Texture* texture = nullptr;  // nullptr: plain white
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// A widget's record in the draw list: which object drew which quads (tests and picking).
struct UIDrawnItem {
    uint64_t objectId = 0;
    glm::vec4 rect{0};  // x, y, width, height in pixels
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;
    std::vector<UIDrawnItem> items;

    void Clear();
    // A quad from corners p0 (bottom left) to p1 (top right) with uvs uv0..uv1.
    void AddQuad(const Texture* tex, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                 glm::vec4 color, UIShade shade = UIShade::Textured, glm::vec2 centre = glm::vec2(0),
                 glm::vec2 halfSize = glm::vec2(0), float radiusOrSoftness = 0);
    // A straight stroke from a to b, `width` pixels wide, in plain colour (chart lines).
    void AddLine(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color);
    // A rounded rectangle filled with colour (radius in pixels).
    void AddRoundedRect(glm::vec2 p0, glm::vec2 p1, glm::vec4 color, float radius,
                        const Texture* tex = nullptr);
    // Part of a rounded rectangle: the quad covers [q0, q1] but the shape is the full [p0, p1].
    void AddRoundedPart(glm::vec2 p0, glm::vec2 p1, glm::vec2 q0, glm::vec2 q1, glm::vec4 color, float radius,
                        const Texture* tex = nullptr, glm::vec2 uv0 = glm::vec2(0),
                        glm::vec2 uv1 = glm::vec2(1));
    // The next quad starts a batch of its own (a world canvas begins there).
    void BreakBatch() { breakBatch_ = true; }
    void BeginItem(uint64_t objectId, glm::vec4 rect);
    void EndItem();
    size_t QuadCount() const { return indices.size() / 6; }
    // Quads wound clockwise (turned over by a negative size): a world canvas that has any
    // shows them from behind, so it cannot be skipped when seen from behind.
    uint32_t mirroredQuads() const { return mirroredQuads_; }

private:
    bool breakBatch_ = false;
    uint32_t mirroredQuads_ = 0;
};

// One world canvas in the frame: batches [firstBatch, firstBatch + batchCount) of the
// world list, laid out in canvas pixels; `model` takes them to the world (metres).
struct UIWorldCanvas {
    glm::mat4 model{1};
    uint32_t firstBatch = 0;
    uint32_t batchCount = 0;
    int layer = 0;
    glm::vec3 centre{0};  // bounding sphere, for culling and back-to-front order
    float radius = 0;
    uint64_t objectId = 0;
    bool mirrored = false;  // has quads wound the other way (UIDrawList::mirroredQuads)
};

struct UIWorldDrawList {
    UIDrawList list;
    std::vector<UIWorldCanvas> canvases;
    void Clear() {
        list.Clear();
        canvases.clear();
    }
};

}  // namespace platform
