// The chart widget: bars in slots on their own scale, a line through its points, and the
// strokes it draws wound like every other quad of the UI.
#include <gtest/gtest.h>

#include "platform/render/UIDrawList.h"
#include "platform/ui/Chart.h"

using namespace platform;

namespace {

// The quads' pixel boxes, in drawing order.
std::vector<Vec4> Boxes(const UIDrawList& list) {
    std::vector<Vec4> out;
    for (size_t q = 0; q < list.QuadCount(); ++q) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (int k = 0; k < 4; ++k) {
            Vec2 p = list.vertices[list.indices[q * 6] + k].position;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        out.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    return out;
}

TEST(Chart, BarsStandInTheirSlotsOnTheSeriesScale) {
    Chart chart;
    chart.gridLines = 0;
    chart.barGap = 0.5f;
    Chart::Series bars;
    bars.bars = true;
    bars.values = {10, 0, 5, 20};
    chart.series = {bars};
    UIDrawList list;
    UIPaint paint;
    paint.rect = {100, 50, 400, 200};
    chart.Populate(list, paint);
    // An empty hour draws nothing; the others rise from the floor to value / 20 of the height.
    std::vector<Vec4> boxes = Boxes(list);
    ASSERT_EQ(boxes.size(), 3u);
    const float centre[] = {150, 350, 450}, height[] = {100, 50, 200};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[i].x + boxes[i].z / 2, centre[i], 1.5f);
        EXPECT_NEAR(boxes[i].y, 50, 1.5f);
        EXPECT_NEAR(boxes[i].w, height[i], 2.0f);
    }
}

TEST(Chart, ALineJoinsItsPointsEndToEndWoundAsTheUIWindsQuads) {
    struct Case {
        std::vector<float> values;
        float min, max;
    };
    const Case cases[] = {{{0, 10, 5}, 0, 0}, {{-4, 4}, 0, 0}, {{3, 3, 3}, 0, 10}, {{7}, 0, 0}};
    for (const Case& c : cases) {
        Chart chart;
        chart.gridLines = 0;
        chart.lineWidth = 2;
        Chart::Series line;
        line.values = c.values;
        line.min = c.min;
        line.max = c.max;
        chart.series = {line};
        UIDrawList list;
        UIPaint paint;
        paint.rect = {0, 0, 300, 100};
        chart.Populate(list, paint);
        size_t n = c.values.size();
        // n - 1 strokes and a dot on each point.
        ASSERT_EQ(list.QuadCount(), n - 1 + n);
        EXPECT_EQ(list.mirroredQuads(), 0u);
        float lo, hi;
        Chart::Range(line, lo, hi);
        std::vector<Vec4> boxes = Boxes(list);
        for (size_t i = 0; i < n; ++i) {
            Vec4 dot = boxes[n - 1 + i];
            float x = n > 1 ? 300.0f * float(i) / float(n - 1) : 150.0f;
            float y = 100.0f * (c.values[i] - lo) / (hi - lo);
            EXPECT_NEAR(dot.x + dot.z / 2, x, 0.5f);
            EXPECT_NEAR(dot.y + dot.w / 2, y, 0.5f);
        }
    }
}

TEST(UIDrawList, AStrokeIsAQuadAlongItsSegmentWhicheverWayItRuns) {
    const Vec2 ends[][2] = {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, {{0, 10}, {0, 0}}, {{5, 5}, {-5, -5}}};
    for (auto& e : ends) {
        UIDrawList list;
        list.AddLine(e[0], e[1], 2, Vec4(1));
        ASSERT_EQ(list.QuadCount(), 1u);
        EXPECT_EQ(list.mirroredQuads(), 0u);
        // Counter-clockwise: the signed area of the corners is positive.
        float area = 0;
        for (int k = 0; k < 4; ++k) {
            Vec2 a = list.vertices[size_t(k)].position, b = list.vertices[size_t((k + 1) % 4)].position;
            area += a.x * b.y - b.x * a.y;
        }
        EXPECT_NEAR(area / 2, 2 * glm::length(e[1] - e[0]), 1e-3f);
    }
}

}  // namespace
