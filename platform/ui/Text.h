#pragma once
// A UI text: string, size (canvas units), alignment, colour and word wrapping.
// Scene fields: text, fontSize, color, alignment ("UpperLeft", "MiddleCenter",
// "LowerRight", ...), wrap, bold, lineSpacing, raycastTarget (default false).

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Text final : public GraphicBehaviour<Text> {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 36;
    std::string alignment = "MiddleCenter";
    bool wrap = true;
    bool bold = false;
    float lineSpacing = 1;

    void SetText(const std::string& t) { text = t; }
    Font* font() const;
    // Size the text takes at its font size (canvas units), wrapped to `width` if > 0.
    Vec2 PreferredSize(float width = 0) const;

    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    // The last layout, kept while text, size and width stay the same.
    TextLayout cached_;
    std::string cachedText_;
    float cachedSize_ = -1, cachedWidth_ = -1, cachedSpacing_ = -1;
    const Font* cachedFont_ = nullptr;
};

}  // namespace platform
