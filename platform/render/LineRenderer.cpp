/*
 * Keeps a ribbon line's points and settings, and has the line on its render system's list while it
 * is enabled. Access to a point by index is checked: a write outside the list is dropped, and a
 * read there gives the zero vector.
 */
#include "platform/render/LineRenderer.h"

#include "platform/render/Components.h"
#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::LineRenderer, "LineRenderer")

void LineRenderer::SetPosition(int i, const Vec3& p) {
    if (i >= 0 && size_t(i) < positions.size()) positions[size_t(i)] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
    return i >= 0 && size_t(i) < positions.size() ? positions[size_t(i)] : Vec3(0);
}

std::vector<Vec3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions) out.push_back(transform().TransformPoint(p));
    return out;
}

void LineRenderer::OnEnable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Enlist(r->lines, this);
}
void LineRenderer::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->lines, this);
}

Texture* LineRenderer::lineTexture() {
    // Compared with the name last looked up, so a name that gave no texture is not tried again
    // until it changes. An emptied name lets go of the texture held.
    if (texture != textureName_) {
        textureName_ = texture;
        texture_ = texture.empty() ? nullptr : TextureLibrary::GetTexture(texture);
    }
    return texture_.get();
}

void LineRenderer::Fields(FieldVisitor& v) {
    v("positions", positions);
    v("width", width);
    v("color", color);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("alignment", alignment);
    v("texture", texture);
    v("textureLength", textureLength);
    v("scrollSpeed", scrollSpeed);
    v("fadeIn", fadeIn);
    v("additive", additive);
}

}  // namespace platform
