/*
 * Lays out a string in glyphs and draws each as a quad from the font's atlas. Populate works in
 * screen pixels and reuses its last layout until one of the inputs changes. PreferredSize works in
 * canvas units and makes a new layout on each call, leaving that cache alone.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Text, "Text")

Font* Text::font() const {
    return Font::Get(bold ? "DejaVuSans-Bold" : "DejaVuSans");
}

Vec2 Text::PreferredSize(float width) const {
    Font* f = font();
    if (!f) return Vec2(0);
    TextLayout l = f->Layout(text, fontSize, wrap ? width : 0, lineSpacing);
    return {l.width, l.height};
}

void Text::Populate(UIDrawList& list, const UIPaint& paint) {
    if (text.empty()) return;
    Font* f = font();
    if (!f) return;
    float px = fontSize * paint.scale;
    float maxWidth = wrap ? paint.rect.z : 0;
    // Alignment and colour are not compared, as they are applied after the layout. The string
    // comes last because it costs the most to compare.
    if (f != cachedFont_ || px != cachedSize_ || maxWidth != cachedWidth_ || lineSpacing != cachedSpacing_ ||
        text != cachedText_) {
        cached_ = f->Layout(text, px, maxWidth, lineSpacing);
        cachedFont_ = f, cachedSize_ = px, cachedWidth_ = maxWidth, cachedSpacing_ = lineSpacing;
        cachedText_ = text;
    }
    Vec2 align = AlignmentFromName(alignment);
    Vec4 col = DrawColor(paint);
    float k = px / f->baseSize();
    float soft = f->EdgeSoftness(px);
    // Lines stack down from the top of the block, which sits in the rect by the vertical alignment.
    float top = paint.rect.y + paint.rect.w - (paint.rect.w - cached_.height) * (1 - align.y);
    const Texture* atlas = f->atlas().get();
    for (size_t i = 0; i < cached_.lines.size(); ++i) {
        const TextLine& line = cached_.lines[i];
        // Half of the extra line spacing goes above the text: a lineHeight of 60 at spacing 1.5
        // has 20 extra, so the baseline drops by 10.
        float baseline = top - cached_.lineHeight * float(i) - cached_.ascent -
                         (cached_.lineHeight - cached_.lineHeight / std::max(lineSpacing, 0.01f)) * 0.5f;
        float x0 = paint.rect.x + (paint.rect.z - line.width) * align.x;
        for (const PlacedGlyph& pg : line.glyphs) {
            const Glyph* g = pg.glyph;
            // Pen positions come from the layout, so skipping a glyph with no width does not shift
            // the others.
            if (g->size.x <= 0) continue;
            Vec2 p0(x0 + pg.pen.x + g->offset.x * k, baseline + g->offset.y * k);
            // Only x is snapped below, to quarter pixels (10.3 becomes 10.25); p1.x then follows
            // to keep the width.
            Vec2 p1 = p0 + g->size * k;
            // Whole pixels for the pen keep small text crisp.
            p0.x = std::round(p0.x * 4) / 4, p1.x = p0.x + g->size.x * k;
            list.AddQuad(atlas, p0, p1, Vec2(g->uv.x, g->uv.y), Vec2(g->uv.z, g->uv.w), col, UIShade::Text,
                         Vec2(0), Vec2(0), soft);
        }
    }
}

void Text::Fields(FieldVisitor& v) {
    v("text", text);
    v("fontSize", fontSize);
    GraphicFields(v);
    v("alignment", alignment);
    v("wrap", wrap);
    v("bold", bold);
    v("lineSpacing", lineSpacing);
}

}  // namespace platform
