// CPU cost per frame of 200 widgets on screen: layout, pointer hit tests and the
// draw list, against the same engine frame with an empty canvas.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

using namespace platform;

namespace {
SceneObject* Widget(Engine& e, Transform* parent, int i) {
    SceneObject* o = e.CreateObject("W" + std::to_string(i), parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vec2(0, 0);
    // Integer division gives the row and the remainder the column, 20 to a row: widget 199 is in
    // column 19, row 9, at (1810, 935), still inside the 1920 by 1080 screen that Frame sets.
    rt->anchoredPosition = Vec2(100 + (i % 20) * 90, 80 + (i / 20) * 95);
    rt->sizeDelta = Vec2(84, 60);
    return o;
}

// 200 widgets: 80 texts, 50 rounded panels, 40 buttons with their labels counted as
// texts above, 30 sliders.
void Build(Engine& e, int count, bool changingText) {
    SceneObject* hud = e.CreateObject("HUD");
    hud->AddComponent<Canvas>();
    for (int i = 0; i < count; ++i) {
        SceneObject* o = Widget(e, &hud->transform(), i);
        // Each run of 20 widgets gets 8 texts, 5 panels, 4 buttons and 3 sliders, so the mix keeps
        // its proportions for any multiple of 20.
        int kind = i % 20;
        if (kind < 8) {
            auto* t = o->AddComponent<Text>();
            // The text "0.00$" is also the mark by which Frame finds this widget, so the two
            // literals must stay equal; the other texts start with "Item" and cannot match.
            t->text = changingText && i == 0 ? "0.00$" : "Item " + std::to_string(i) + " 4.20$";
            t->fontSize = 22;
        } else if (kind < 13) {
            auto* img = o->AddComponent<Image>();
            img->cornerRadius = 12;
            img->color = Vec4(0.1f, 0.1f, 0.15f, 0.8f);
        } else if (kind < 17) {
            o->AddComponent<Image>()->cornerRadius = 20;
            o->AddComponent<Button>();
        } else {
            o->AddComponent<Slider>()->SetValue(0.4f);
        }
    }
}

void Frame(benchmark::State& state, int widgets, bool changingText) {
    Log::SetStderr(false);
    std::string dir = (std::filesystem::temp_directory_path() / "minimart-bench-widgets").string();
    {
        // The engine lives in an inner block so that it is destroyed before its data directory is
        // removed below.
        StandardEngine engine(EngineConfig{.dataDir = dir});
        RenderSystem::Of(engine)->SetScreenSize({1920, 1080});
        Build(engine, widgets, changingText);
        Text* money = nullptr;
        if (changingText)
            for (Text* t : engine.activeScene().FindComponents<Text>())
                if (t->text == "0.00$") money = t;
        // The first frame after building runs untimed.
        engine.Step(0.02f);
        int frame = 0;
        for (auto _ : state) {
            // The counter rises before use, so the text goes from "1.00$" to "2.00$" and differs
            // on every frame. In the other two benchmarks money stays null and the text is left
            // alone.
            if (money) money->text = std::to_string(++frame) + ".00$";
            engine.Step(0.02f);
        }
        state.counters["quads"] = double(UISystem::Of(engine)->drawList().QuadCount());
    }
    // With an error code, a failed removal does not throw and end the benchmark run.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
}  // namespace

static void BM_FrameEmptyCanvas(benchmark::State& s) {
    Frame(s, 0, false);
}
static void BM_Frame200Widgets(benchmark::State& s) {
    Frame(s, 200, false);
}
static void BM_Frame200WidgetsMoneyTextChanging(benchmark::State& s) {
    Frame(s, 200, true);
}
// The empty canvas is the baseline: subtract its time from the other two to get the cost of the
// widgets.
BENCHMARK(BM_FrameEmptyCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame200Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame200WidgetsMoneyTextChanging)->Unit(benchmark::kMicrosecond);
