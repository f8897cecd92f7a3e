/*
 * Collects the shapes of a UI into one vertex list and one index list for drawing. Indices are cut
 * into batches, a new one starting when the texture changes or a break is pending, so the drawing
 * order is kept. Rounded shapes end up in AddQuad, while lines write their own corners. BeginItem
 * and EndItem bracket the shapes of one object and record its index range, independently of the
 * batches.
 */
#include "platform/render/UIDrawList.h"

#include <algorithm>

namespace platform {

void UIDrawList::Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
    items.clear();
    breakBatch_ = false;
    mirroredQuads_ = 0;
}

void UIDrawList::AddQuad(const Texture* tex, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
                         glm::vec4 color, UIShade shade, glm::vec2 centre, glm::vec2 halfSize, float r) {
    // Leaves before touching the batches, so a pending break waits for the next visible shape.
    if (color.a <= 0.0f) return;
    if (batches.empty() || batches.back().texture != tex || breakBatch_)
        batches.push_back({tex, static_cast<uint32_t>(indices.size()), 0});
    breakBatch_ = false;
    // The product is negative when exactly one axis runs backwards, which reverses the winding;
    // flipping both cancels out.
    if ((p1.x - p0.x) * (p1.y - p0.y) < 0) ++mirroredQuads_;
    glm::u8vec4 c(glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f);
    glm::vec4 shape(halfSize, r, float(static_cast<int>(shade)));
    uint32_t base = static_cast<uint32_t>(vertices.size());
    // Each corner also carries its offset from the centre, which is interpolated across the quad,
    // and the same shape values: half size, radius and shade.
    vertices.push_back({{p0.x, p0.y}, {uv0.x, uv0.y}, c, glm::vec2(p0.x, p0.y) - centre, shape});
    vertices.push_back({{p1.x, p0.y}, {uv1.x, uv0.y}, c, glm::vec2(p1.x, p0.y) - centre, shape});
    vertices.push_back({{p1.x, p1.y}, {uv1.x, uv1.y}, c, glm::vec2(p1.x, p1.y) - centre, shape});
    vertices.push_back({{p0.x, p1.y}, {uv0.x, uv1.y}, c, glm::vec2(p0.x, p1.y) - centre, shape});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batches.back().indexCount += 6;
}

void UIDrawList::AddLine(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color) {
    // From the left (or lower) end, so the corners wind as AddQuad's do (counter-clockwise).
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    glm::vec2 d = b - a;
    float len = glm::length(d);
    // A zero length must stop here, because the normal below divides by it.
    if (color.a <= 0.0f || len <= 0.0f || width <= 0.0f) return;
    if (batches.empty() || batches.back().texture != nullptr || breakBatch_)
        batches.push_back({nullptr, static_cast<uint32_t>(indices.size()), 0});
    breakBatch_ = false;
    // Half the width, at right angles to the line: from (0, 0) to (10, 0) with width 4, n is (0,
    // 2) and the corners lie at y = -2 and 2.
    glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
    glm::u8vec4 c(glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f);
    glm::vec4 shape(0, 0, 0, float(static_cast<int>(UIShade::Textured)));
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (glm::vec2 p : {a - n, b - n, b + n, a + n}) vertices.push_back({p, glm::vec2(0), c, glm::vec2(0), shape});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batches.back().indexCount += 6;
}

void UIDrawList::AddRoundedRect(glm::vec2 p0, glm::vec2 p1, glm::vec4 color, float radius,
                                const Texture* tex) {
    AddRoundedPart(p0, p1, p0, p1, color, radius, tex);
}

// Draws the part q0..q1 of the rounded rectangle p0..p1. Centre, half size and radius are those of
// the whole, so parts drawn separately share one outline.
void UIDrawList::AddRoundedPart(glm::vec2 p0, glm::vec2 p1, glm::vec2 q0, glm::vec2 q1, glm::vec4 color,
                                float radius, const Texture* tex, glm::vec2 uv0, glm::vec2 uv1) {
    glm::vec2 half = (p1 - p0) * 0.5f;
    if (half.x <= 0 || half.y <= 0) return;
    // A radius above half the shorter side is cut to it, which gives a pill shape.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // One pixel of margin keeps the smoothed edge inside the quad.
    glm::vec2 m0 = glm::max(q0 - 1.0f, p0 - 1.0f), m1 = glm::min(q1 + 1.0f, p1 + 1.0f);
    // A side cut inside the rectangle gets no margin in x, so neighbours do not overlap: with p
    // from 0 to 100, a part 0..40 covers -1..40 and a part 40..100 covers 40..101.
    if (q0.x > p0.x) m0.x = q0.x;
    if (q1.x < p1.x) m1.x = q1.x;
    glm::vec2 size = p1 - p0;
    // Texture coordinates follow the widened quad, so they run slightly past uv0 and uv1: at width
    // 100 the margin adds a hundredth of the range on each side.
    glm::vec2 t0 = uv0 + (uv1 - uv0) * (m0 - p0) / size, t1 = uv0 + (uv1 - uv0) * (m1 - p0) / size;
    AddQuad(tex, m0, m1, t0, t1, color, UIShade::Rounded, (p0 + p1) * 0.5f, half, radius);
}

// The count stays 0 until EndItem fills it in.
void UIDrawList::BeginItem(uint64_t objectId, glm::vec4 rect) {
    items.push_back({objectId, rect, static_cast<uint32_t>(indices.size()), 0});
}

void UIDrawList::EndItem() {
    // Closes the newest item, so pairs must not be nested. An item that drew nothing keeps a count
    // of 0.
    if (!items.empty())
        items.back().indexCount = static_cast<uint32_t>(indices.size()) - items.back().firstIndex;
}

}  // namespace platform
