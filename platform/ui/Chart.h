#pragma once
// A small chart drawn by the UI itself: a few series of values across the rectangle, each
// as a line through its points or as bars, each on its own scale (its min and max, or
// the values' own range with 0 included), over faint horizontal grid lines.
// Scene fields: color (the grid's), gridLines, lineWidth, barGap (fraction of a bar's slot).
// The series are set from code.

#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace platform {

class Chart final : public GraphicBehaviour<Chart> {
public:
    struct Series {
        std::vector<float> values;
        Vec4 color{1, 1, 1, 1};
        bool bars = false;
        // The scale: min >= max takes the values' own range, 0 included.
        float min = 0, max = 0;
        // A faint line of the series' colour at 0, where 0 lies inside the scale (profit and loss).
        bool zeroLine = false;
    };
    std::vector<Series> series;
    int gridLines = 4;
    float lineWidth = 4;  // canvas units
    float barGap = 0.25f;

    // The range a series is drawn on.
    static void Range(const Series& s, float& lo, float& hi);
    // Where value i of n sits across a rectangle `width` wide: bars in slots, lines end to end.
    static float X(const Series& s, size_t i, size_t n, float width);

    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
