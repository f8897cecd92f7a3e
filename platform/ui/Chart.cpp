/*
 * Draws the grid first, then each series in list order, as bars or as a line with dots. Range
 * picks the vertical scale for each series separately, so two series at the same height may hold
 * different values. X spreads the points across the width, and Populate maps values to heights
 * between the two.
 */
#include "platform/ui/Chart.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Chart, "Chart")

void Chart::Fields(FieldVisitor& v) {
    GraphicFields(v);
    v("gridLines", gridLines);
    v("lineWidth", lineWidth);
    v("barGap", barGap);
}

void Chart::Range(const Series& s, float& lo, float& hi) {
    lo = s.min;
    hi = s.max;
    // Only a proper min < max is taken as given. Otherwise the range grows from 0, so values 3 and
    // 8 give 0..8, and -5 and -2 give -5..0.
    if (lo < hi) return;
    lo = 0;
    hi = 0;
    for (float v : s.values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (hi <= lo) hi = lo + 1;  // all zero: a flat line on the floor
}

float Chart::X(const Series& s, size_t i, size_t n, float width) {
    // Four bars across 200 sit at 25, 75, 125 and 175; five line points sit at 0, 50, 100, 150 and
    // 200. A lone line point goes in the middle, which also avoids dividing by zero.
    if (s.bars) return n ? (float(i) + 0.5f) * width / float(n) : 0;
    return n > 1 ? float(i) * width / float(n - 1) : width * 0.5f;
}

void Chart::Populate(UIDrawList& list, const UIPaint& paint) {
    const Vec4& r = paint.rect;
    Vec4 grid = DrawColor(paint);
    float px = std::max(1.0f, paint.scale);
    for (int g = 0; g <= gridLines && gridLines > 0; ++g) {
        float y = r.y + r.w * float(g) / float(gridLines);
        list.AddQuad(nullptr, Vec2(r.x, y - 0.5f * px), Vec2(r.x + r.z, y + 0.5f * px), Vec2(0), Vec2(1),
                     grid);
    }
    for (const Series& s : series) {
        if (s.values.empty()) continue;
        float lo, hi;
        Range(s, lo, hi);
        // Range guarantees hi > lo, so the division holds. Values off the scale stick to its edge,
        // and non-finite ones sit on the floor.
        auto Y = [&](float v) {
            if (!std::isfinite(v)) v = lo;
            return r.y + r.w * std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
        };
        Vec4 c = s.color * stateTint * paint.tint;
        size_t n = s.values.size();
        if (s.bars) {
            float slot = r.z / float(n), half = slot * (1 - std::clamp(barGap, 0.0f, 0.9f)) * 0.5f;
            // Bars grow from 0, or from the nearest edge of the scale when 0 lies outside it, so
            // negative values hang below the base.
            float base = Y(std::clamp(0.0f, lo, hi));
            for (size_t i = 0; i < n; ++i) {
                float x = r.x + X(s, i, n, r.z), top = Y(s.values[i]);
                // Bars under half a pixel tall are left out.
                if (std::fabs(top - base) < 0.5f) continue;
                list.AddRoundedRect(Vec2(x - half, std::min(base, top)), Vec2(x + half, std::max(base, top)),
                                    c, std::min(half, 4.0f * px));
            }
            continue;
        }
        if (s.zeroLine && lo < 0 && hi > 0) {
            float y = Y(0);
            list.AddQuad(nullptr, Vec2(r.x, y - px), Vec2(r.x + r.z, y + px), Vec2(0), Vec2(1),
                         Vec4(c.r, c.g, c.b, c.a * 0.45f));
        }
        float w = lineWidth * paint.scale;
        Vec2 prev(r.x + X(s, 0, n, r.z), Y(s.values[0]));
        for (size_t i = 1; i < n; ++i) {
            Vec2 p(r.x + X(s, i, n, r.z), Y(s.values[i]));
            list.AddLine(prev, p, w, c);
            prev = p;
        }
        // A dot on each point (while they stand apart), so a single day still shows and the
        // joins look round.
        float dot = w * 1.6f;
        for (size_t i = 0; i < n && n <= 60; ++i) {
            Vec2 p(r.x + X(s, i, n, r.z), Y(s.values[i]));
            list.AddRoundedRect(p - dot * 0.5f, p + dot * 0.5f, c, dot * 0.5f);
        }
    }
}

}  // namespace platform
