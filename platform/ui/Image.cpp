/*
 * Turns UI rectangles into draw list quads: sprites, plain colours, bordered rounded panels and
 * bare textures. Both widgets keep an authored name next to the resource found for it, and look it
 * up again only when that name differs from the last one resolved. Changing the name is therefore
 * enough to swap the picture at the next draw, since Populate goes through the same accessor.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Image, "Image")
MINIMART_COMPONENT_NAMED(platform::RawImage, "RawImage")

const std::shared_ptr<Sprite>& Image::sprite() {
    // The name is marked as resolved before the lookup, so one that finds nothing is not searched
    // for again on each draw.
    if (spriteName != resolvedName_) {
        resolvedName_ = spriteName;
        sprite_ = spriteName.empty() ? nullptr : TextureLibrary::GetSprite(spriteName);
    }
    return sprite_;
}

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    sprite_ = std::move(s);
    // Both names change together, so the next sprite() keeps this object instead of looking its
    // name up. Null clears them to empty.
    spriteName = resolvedName_ = sprite_ ? sprite_->name : std::string();
}

void Image::SetNativeSize() {
    const auto& s = sprite();
    RectTransform* rt = GetComponent<RectTransform>();
    if (!s || !rt) return;
    Vec2 size = s->size;
    if (size.x <= 0 || size.y <= 0) return;
    // The anchors' spread is part of the size; keep it so the result is the sprite's size.
    rt->sizeDelta = size;
    rt->anchorMax = rt->anchorMin;
}

void Image::Populate(UIDrawList& list, const UIPaint& paint) {
    Vec4 r = paint.rect;
    const auto& s = sprite();
    const Texture* tex = s ? s->texture.get() : nullptr;
    Vec2 uv0(0), uv1(1);
    if (s) uv0 = Vec2(s->uvRect.x, s->uvRect.y), uv1 = uv0 + Vec2(s->uvRect.z, s->uvRect.w);
    // Fits the largest centred box of the sprite's shape: a 2:1 sprite in a 100x100 rectangle
    // becomes 100x50, moved in by 25 in y. The size checks keep zero out of the divisions.
    if (preserveAspect && s && s->size.x > 0 && s->size.y > 0 && r.z > 0 && r.w > 0) {
        float a = s->size.x / s->size.y;
        Vec2 size(r.z, r.w);
        if (size.x / size.y > a)
            size.x = size.y * a;
        else
            size.y = size.x / a;
        r = Vec4(r.x + (r.z - size.x) * 0.5f, r.y + (r.w - size.y) * 0.5f, size);
    }
    Vec2 p0(r.x, r.y), p1(r.x + r.z, r.y + r.w);
    // p0..p1 stays the whole shape and q0..q1 is the part that shows, so a partial fill crops the
    // picture instead of squeezing it.
    Vec2 q0 = p0, q1 = p1;
    if (fillMethod == "Horizontal") {
        float t = std::clamp(fillAmount, 0.0f, 1.0f);
        // An empty fill draws nothing at all, not even the border.
        if (t <= 0) return;
        if (fillOrigin == "Right")
            q0.x = p1.x - r.z * t;
        else
            q1.x = p0.x + r.z * t;
    }
    Vec4 col = DrawColor(paint);
    float radius = cornerRadius * paint.scale, border = borderWidth * paint.scale;
    if (radius > 0 || border > 0) {
        if (border > 0) {
            // The border is a full shape in its own colour with the body painted over it, so this
            // order matters.
            list.AddRoundedPart(p0, p1, q0, q1, borderColor * stateTint * paint.tint, radius);
            p0 += border, p1 -= border;
            // The visible part must also stay inside the border. With a border of 4 and a fill 3
            // wide from the left, q0.x becomes 4 and q1.x stays 3, so only the border is drawn.
            q0 = glm::max(q0, p0), q1 = glm::min(q1, p1);
            radius = std::max(radius - border, 0.0f);
            if (q1.x <= q0.x) return;
        }
        list.AddRoundedPart(p0, p1, q0, q1, col, radius, tex, uv0, uv1);
        return;
    }
    // Texture coordinates follow the crop: a quarter fill from the left of a 0..1 sprite ends at u
    // = 0.25. The tiny minimum avoids dividing by zero for a flat rectangle.
    Vec2 t0 = uv0 + (uv1 - uv0) * (q0 - p0) / glm::max(p1 - p0, Vec2(1e-6f));
    Vec2 t1 = uv0 + (uv1 - uv0) * (q1 - p0) / glm::max(p1 - p0, Vec2(1e-6f));
    list.AddQuad(tex, q0, q1, t0, t1, col);
}

void Image::Fields(FieldVisitor& v) {
    v("sprite", spriteName);
    GraphicFields(v);
    v("fillMethod", fillMethod);
    v("fillAmount", fillAmount);
    v("fillOrigin", fillOrigin);
    v("preserveAspect", preserveAspect);
    v("cornerRadius", cornerRadius);
    v("borderWidth", borderWidth);
    v("borderColor", borderColor);
}

const std::shared_ptr<Texture>& RawImage::texture() {
    if (textureName != resolvedName_) {
        resolvedName_ = textureName;
        texture_ = textureName.empty() ? nullptr : TextureLibrary::GetTexture(textureName);
    }
    return texture_;
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    texture_ = std::move(t);
    textureName = resolvedName_ = texture_ ? texture_->name : std::string();
}

void RawImage::Populate(UIDrawList& list, const UIPaint& paint) {
    const Vec4& r = paint.rect;
    Vec2 uv0(uvRect.x, uvRect.y), uv1 = uv0 + Vec2(uvRect.z, uvRect.w);
    list.AddQuad(texture().get(), Vec2(r.x, r.y), Vec2(r.x + r.z, r.y + r.w), uv0, uv1, DrawColor(paint));
}

void RawImage::Fields(FieldVisitor& v) {
    v("texture", textureName);
    GraphicFields(v);
    v("uvRect", uvRect);
}

}  // namespace platform
