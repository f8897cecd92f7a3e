#pragma once
// A UI image: a sprite tinted by a colour, optionally filled part way from the left
// or right (progress bars), or a rounded panel drawn without any image file.
// Scene fields: sprite (name, see Texture.h; empty = plain colour), color, fillMethod
// ("None" or "Horizontal"), fillAmount (0..1), fillOrigin ("Left" or "Right"),
// preserveAspect, cornerRadius (canvas units), borderWidth, borderColor, raycastTarget.

#include <memory>
#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

struct Sprite;

class Image final : public GraphicBehaviour<Image> {
public:
    std::string spriteName;
    std::string fillMethod = "None";
    float fillAmount = 1;
    std::string fillOrigin = "Left";
    bool preserveAspect = false;
    float cornerRadius = 0;
    float borderWidth = 0;
    Vec4 borderColor{0, 0, 0, 1};

    const std::shared_ptr<Sprite>& sprite();
    void SetSprite(std::shared_ptr<Sprite> s);
    // Sizes the rectangle to the sprite's own size.
    void SetNativeSize();

    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::string resolvedName_;
};

// A raw image shows a whole texture (a render target, a weather icon).
// Scene fields: texture (name), color, uvRect (x, y, w, h), raycastTarget.
class RawImage final : public GraphicBehaviour<RawImage> {
public:
    std::string textureName;
    Vec4 uvRect{0, 0, 1, 1};
    const std::shared_ptr<Texture>& texture();
    void SetTexture(std::shared_ptr<Texture> t);

    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    std::shared_ptr<Texture> texture_;
    std::string resolvedName_;
};

}  // namespace platform
