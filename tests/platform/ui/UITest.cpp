// Canvas layout, widgets and the bindings from scene data to game methods, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIParticleBurst.h"
#include "platform/ui/UISystem.h"
#include "platform/window/SDLInput.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// A stand-in for a game controller whose methods buttons call.
class Receiver : public Behaviour<Receiver> {
public:
    // One string per call, in call order. Tests compare the whole vector, so a missing, repeated
    // or reordered call fails as surely as a wrong argument.
    std::vector<std::string> calls;
    void Plain() { calls.push_back("Plain"); }
    void WithInt(int v) { calls.push_back("Int " + std::to_string(v)); }
    void WithText(const std::string& s) { calls.push_back("Text " + s); }
    // Hundredths as an integer keep the text short and exact to compare: 2.5 is recorded as "Float
    // 250".
    void WithFloat(float v) { calls.push_back("Float " + std::to_string(int(v * 100))); }
};
}  // namespace
MINIMART_COMPONENT(Receiver)
MINIMART_METHODS(Receiver) {
    // The string is the name that a MethodCall or the scene JSON gives as "method". Renaming it
    // here breaks those bindings at run time, not at compile time.
    m("Plain", &Receiver::Plain);
    m("WithInt", &Receiver::WithInt);
    m("WithText", &Receiver::WithText);
    m("WithFloat", &Receiver::WithFloat);
}

namespace {
// Takes a point measured upwards from the bottom left, like the canvas rects, and flips it for a
// screen 1080 high: (100, 100) is sent as y 980. It fits only tests that keep the height set in
// SetUp.
SDL_Event Mouse(bool down, Vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(p.x);
    e.button.y = int(1080 - p.y);  // SDL counts from the top
    return e;
}
// `p` is where the pointer ends up and `d` how far it came since the last event, both with y
// upwards, so yrel changes sign. The two must agree with the event fed before. The button mask
// marks the motion as a drag with the left button held.
SDL_Event MouseMove(Vec2 p, Vec2 d) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(p.x), e.motion.y = int(1080 - p.y);
    e.motion.xrel = int(d.x), e.motion.yrel = int(-d.y);
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}
}  // namespace

// Each test gets a fresh engine with one canvas on a 1920x1080 screen. There the canvas scale is
// 1, so a position in canvas units is also the pixel position to feed to the mouse helpers.
class UITest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the folder exists before the
    // engine that is given its path and outlives it, and the two system pointers are looked up in
    // an engine that is already built.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    InputSystem* input = InputSystem::Of(engine);
    UISystem* ui = UISystem::Of(engine);
    SceneObject* canvas = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use `input` and
        // `ui` without checking them again.
        ASSERT_NE(input, nullptr);
        ASSERT_NE(ui, nullptr);
        RenderSystem::Of(engine)->SetScreenSize({1920, 1080});
        canvas = engine.CreateObject("HUD");
        canvas->AddComponent<Canvas>();
    }
    // Both anchors sit on one point, so `size` is the full size of the widget and not an addition
    // to its parent's. The pivot keeps its default, the centre: 200x200 at the middle of the
    // screen gives the rect 860, 440, 200, 200. Without a parent the widget goes on the canvas.
    SceneObject* Widget(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        SceneObject* parent = nullptr) {
        SceneObject* o = engine.CreateObject(name, &(parent ? parent : canvas)->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    // Press and release both arrive before a single step, so the UI has to handle a whole click
    // within one frame. Tests that need the held state in between feed the two events themselves.
    void Click(Vec2 p) {
        FeedSDLEvent(*input, Mouse(true, p));
        FeedSDLEvent(*input, Mouse(false, p));
        engine.Step(0.02f);
    }
};

TEST_F(UITest, CanvasScalesFromTheReferenceHalfWidthHalfHeight) {
    // Match 0 takes the width ratio to 1920x1080 and match 1 the height ratio. Halfway is their
    // geometric mean: 2560x1080 has the ratios 1.3333 and 1, giving 1.1547, where a plain average
    // would give 1.1667. The tolerance of 1e-4 tells the two apart.
    struct Case {
        Vec2 screen;
        float match, scale;
    } cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},           {{1280, 720}, 0.5f, 2.0f / 3.0f},
        {{3840, 2160}, 0.5f, 2.0f},           {{2560, 1080}, 0.5f, std::sqrt(2560.0f / 1920.0f)},
        {{2560, 1080}, 0.0f, 2560.0f / 1920}, {{2560, 1080}, 1.0f, 1.0f},
    };
    Canvas* c = canvas->GetComponent<Canvas>();
    for (const Case& k : cases) {
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->ScaleFor(k.screen), k.scale, 1e-4f)
            << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
}

TEST_F(UITest, RectsFollowTheirAnchorsPivotAndParent) {
    RenderSystem::Of(engine)->SetScreenSize({1280, 720});  // scale 2/3
    // The anchor is the canvas corner (1920, 1080) and the offset moves the pivot to (1880, 1040).
    // With the pivot at the top right, the rect starts 300 to the left and 100 below, at (1580,
    // 940).
    SceneObject* corner = Widget("Corner", {1, 1}, {-40, -40}, {300, 100});
    corner->GetComponent<RectTransform>()->pivot = {1, 1};
    SceneObject* bar = Widget("Bar", {0, 0}, {0, 10}, {-20, 30}, corner);
    auto* barRect = bar->GetComponent<RectTransform>();
    // Widget set both anchors to the left corner, and moving only the max makes the bar stretch
    // along its parent's bottom edge. sizeDelta.x is now added to the parent's width: 300 - 20 =
    // 280. The centred pivot splits the missing 20 evenly, so the bar starts at 1580 + 10.
    barRect->anchorMax = {1, 0};
    barRect->pivot = {0.5f, 0};
    SceneObject* centre = Widget("Centre", {0.5f, 0.5f}, {0, 0}, {200, 200});
    ui->Layout();
    // Canvas units: the screen is 1920x1080 of them at any size.
    EXPECT_EQ(corner->GetComponent<RectTransform>()->rect, Vec4(1920 - 40 - 300, 1080 - 40 - 100, 300, 100));
    EXPECT_EQ(barRect->rect, Vec4(1580 + 10, 940 + 10, 280, 30));
    auto* c = centre->GetComponent<RectTransform>();
    EXPECT_EQ(c->rect, Vec4(860, 440, 200, 200));
    // screenRect is the same rect in pixels, here two thirds of the canvas units: x 860 becomes
    // 573.33 and the width 200 becomes 133.33.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c->screenRect[i], c->rect[i] * 2 / 3, 1e-3f);
}

TEST_F(UITest, LayoutGroupPlacesShownChildrenInOrder) {
    SceneObject* row = Widget("Row", {0, 0}, {0, 0}, {1000, 100});
    row->GetComponent<RectTransform>()->pivot = {0, 0};
    auto* g = row->AddComponent<LayoutGroup>();
    g->spacing = 10;
    // The first padding value is the left one: the first child starts at x 5.
    g->padding = {5, 0, 0, 0};
    Widget("A", {0, 0}, {0, 0}, {100, 50}, row);
    // A hidden child takes neither width nor spacing. C therefore starts at 5 + 100 + 10 = 115; if
    // B still held its place, C would start at 225.
    Widget("B", {0, 0}, {0, 0}, {100, 50}, row)->SetActive(false);
    SceneObject* c = Widget("C", {0, 0}, {0, 0}, {200, 50}, row);
    ui->Layout();
    // Child 0 is A, the first one created in the row. Its y of 50 puts a child 50 high against the
    // top of a row 100 high.
    EXPECT_EQ(row->transform().GetChild(0)->gameObject().GetComponent<RectTransform>()->rect,
              Vec4(5, 50, 100, 50));
    EXPECT_EQ(c->GetComponent<RectTransform>()->rect, Vec4(115, 50, 200, 50));
}

TEST_F(UITest, ButtonClicksPressesAndReleasesAndTakesThePointerFromTheWorld) {
    SceneObject* o = Widget("Button", {0.5f, 0.5f}, {0, 0}, {200, 100});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    std::vector<std::string> seen;
    b->onClick.listeners.Add([&] { seen.push_back("click"); });
    b->onPress.listeners.Add([&] { seen.push_back("press"); });
    b->onRelease.listeners.Add([&] { seen.push_back("release"); });
    // A step lays out the canvas, so the button has its rect (x 860..1060, y 490..590) before the
    // pointer comes down at its centre.
    engine.Step(0.02f);

    Click({960, 540});
    // The order is part of the contract: the release is reported before the click it completes,
    // even when everything happens in one frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_EQ(ui->worldTapCount, 0);

    // Pressed on it, released away from it: no click.
    seen.clear();
    FeedSDLEvent(*input, Mouse(true, {960, 540}));
    engine.Step(0.02f);
    EXPECT_TRUE(b->isPressed());
    // The button that took the press also gets the release, although the pointer is far outside
    // its rect by then. Only the click depends on where the pointer is let go.
    FeedSDLEvent(*input, MouseMove({100, 100}, {-860, -440}));
    FeedSDLEvent(*input, Mouse(false, {100, 100}));
    engine.Step(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "release"}));

    // Greyed: still in the way of the world, does nothing, and tints itself and its children.
    seen.clear();
    b->SetInteractable(false);
    Click({960, 540});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ui->worldTapCount, 0);
    EXPECT_EQ(o->GetComponent<Image>()->stateTint, b->disabledColor);

    // Hidden: the pointer passes to the world.
    o->SetActive(false);
    Click({960, 540});
    EXPECT_EQ(ui->worldTapCount, 1);
}

TEST_F(UITest, HidingAPressedButtonEndsItsHold) {
    SceneObject* o = Widget("Interact", {0.5f, 0.5f}, {0, 0}, {200, 200});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    int releases = 0, clicks = 0;
    b->onRelease.listeners.Add([&] { ++releases; });
    b->onClick.listeners.Add([&] { ++clicks; });
    engine.Step(0.02f);
    FeedSDLEvent(*input, Mouse(true, {960, 540}));
    engine.Step(0.02f);
    // The release has to come from SetActive itself, as it is checked before another step runs.
    // The mouse button going up later must neither release a second time nor count as a click.
    o->SetActive(false);
    EXPECT_EQ(releases, 1);
    FeedSDLEvent(*input, Mouse(false, {960, 540}));
    engine.Step(0.02f);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UITest, ActionKeysPressTheShownButtonBoundToThem) {
    SceneObject* o = Widget("Interact", {0.5f, 0.5f}, {0, 0}, {200, 200});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    // The button is bound to the name of an action, not to a key. The E key used below belongs to
    // this action.
    b->action = "Interact";
    std::vector<std::string> seen;
    b->onPress.listeners.Add([&] { seen.push_back("press"); });
    b->onClick.listeners.Add([&] { seen.push_back("click"); });
    engine.Step(0.02f);
    // The one event is reused for all three key changes. Only its type changes, and the scancode
    // stays E.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_E;
    FeedSDLEvent(*input, e);
    engine.Step(0.02f);
    // A key works like the pointer: going down presses and coming up clicks, so a key held over
    // several frames has not clicked yet.
    EXPECT_EQ(seen, (std::vector<std::string>{"press"}));
    e.type = SDL_KEYUP;
    FeedSDLEvent(*input, e);
    engine.Step(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "click"}));
    o->SetActive(false);
    e.type = SDL_KEYDOWN;
    FeedSDLEvent(*input, e);
    engine.Step(0.02f);
    // Both entries are from before the button was hidden; the key no longer reaches it.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(UITest, SliderNotifiesOnEveryChangeAlsoFromCode) {
    SceneObject* o = Widget("Slider", {0.5f, 0.5f}, {0, 0}, {1000, 40});
    auto* s = o->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 10;
    std::vector<float> values;
    s->onValueChanged.listeners.Add([&](float v) { values.push_back(v); });
    s->SetValue(3.5f);
    s->SetValue(3.5f);  // no change, no call
    s->SetValue(42);    // clamped
    // The value changes to 1 but the listener is not told, which is why `values` ends at the
    // clamped 10 while value() is 1.
    s->SetValueWithoutNotify(1);
    EXPECT_EQ(values, (std::vector<float>{3.5f, 10}));
    EXPECT_EQ(s->value(), 1);
    s->wholeNumbers = true;
    s->SetValue(6.6f);
    EXPECT_EQ(s->value(), 7);

    // Dragging: the value follows the pointer along the rect (x 460..1460).
    engine.Step(0.02f);
    values.clear();
    // 250 of the 1000 units of track is 2.5 on a range of 0 to 10, and whole numbers round it to
    // 3. The drag to 800 gives 8. The release at the same spot adds no third call, because the
    // value does not change.
    FeedSDLEvent(*input, Mouse(true, {460 + 250, 540}));
    engine.Step(0.02f);
    FeedSDLEvent(*input, MouseMove({460 + 800, 540}, {550, 0}));
    engine.Step(0.02f);
    FeedSDLEvent(*input, Mouse(false, {460 + 800, 540}));
    engine.Step(0.02f);
    EXPECT_EQ(values, (std::vector<float>{3, 8}));
}

// A price slider keeps whole cents: dragged anywhere or stepped by the keys, its value is
// the float nearest the two-decimal number it shows.
TEST_F(UITest, ASliderWithDecimalsKeepsToThem) {
    SceneObject* o = Widget("Price", {0.5f, 0.5f}, {0, 0}, {1000, 40});
    auto* s = o->AddComponent<Slider>();
    s->minValue = 0.1f;
    s->maxValue = 10;
    s->decimals = 2;
    s->keyStep = 0.01f;
    struct Case {
        float set, kept;
    };
    // The values are compared exactly, so rounding must land on the same float as the literal. The
    // last case is below the minimum and is raised to 0.1.
    for (Case c : {Case{1.8875f, 1.89f}, Case{2.004f, 2.0f}, Case{7.3333f, 7.33f}, Case{0.0f, 0.1f}}) {
        s->SetValue(c.set);
        EXPECT_EQ(s->value(), c.kept) << c.set;
    }
    s->SetValue(1.0f);
    // Adding 0.01f seven times as plain floats can drift away from 1.07f. The exact comparison
    // holds only if the value is brought back to two decimals along the way.
    for (int i = 0; i < 7; ++i) s->Step(1);
    EXPECT_EQ(s->value(), 1.07f);
    s->Step(-1);
    EXPECT_EQ(s->value(), 1.06f);
    // Dragged along the track (x 460..1460): 0.1 + 9.9 x 0.3 = 3.07, 0.1 + 9.9 x 0.777 = 7.7923 keeps 7.79.
    engine.Step(0.02f);
    FeedSDLEvent(*input, Mouse(true, {460 + 300, 540}));
    engine.Step(0.02f);
    EXPECT_EQ(s->value(), 3.07f);
    FeedSDLEvent(*input, MouseMove({460 + 777, 540}, {477, 0}));
    engine.Step(0.02f);
    FeedSDLEvent(*input, Mouse(false, {460 + 777, 540}));
    engine.Step(0.02f);
    EXPECT_EQ(s->value(), 7.79f);
}

TEST_F(UITest, TextWrapsToItsWidthAndHiddenWidgetsAreNotDrawn) {
    SceneObject* o = Widget("Hint", {0.5f, 0.5f}, {0, 0}, {300, 200});
    auto* t = o->AddComponent<Text>();
    t->text = "Tap a box to pick it up, then hold the button";
    t->fontSize = 30;
    // Without the font there is nothing to measure, and the skip also leaves out the visibility
    // checks below.
    if (!t->font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    // A width of 0 means no limit, so `one` is the size of the text on a single line. Wrapped to
    // 300, the text that was wider than that needs at least two lines.
    Vec2 one = t->PreferredSize(0), wrapped = t->PreferredSize(300);
    EXPECT_GT(one.x, 300);
    EXPECT_LE(wrapped.x, 300);
    EXPECT_GE(wrapped.y, one.y * 2);

    SceneObject* hidden = Widget("Hidden", {0.5f, 0.5f}, {0, 0}, {100, 100});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    engine.Step(0.02f);
    // Looks the object up in the draw list of the last step, so a change of visibility shows only
    // after another Step. An item without indices draws nothing and does not count.
    auto drawn = [&](SceneObject* x) {
        for (const UIDrawnItem& i : ui->drawList().items)
            if (i.objectId == x->InstanceId() && i.indexCount > 0) return true;
        return false;
    };
    EXPECT_TRUE(drawn(o));
    EXPECT_FALSE(drawn(hidden));
    hidden->SetActive(true);
    engine.Step(0.02f);
    EXPECT_TRUE(drawn(hidden));
}

TEST_F(UITest, FilledImagesAndBurstsDrawWhatTheyShow) {
    SceneObject* o = Widget("Fill", {0, 0}, {0, 0}, {400, 50});
    o->GetComponent<RectTransform>()->pivot = {0, 0};
    auto* img = o->AddComponent<Image>();
    img->fillMethod = "Horizontal";
    img->fillAmount = 0.25f;
    SceneObject* b = Widget("Burst", {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* burst = b->AddComponent<UIParticleBurst>();
    engine.Step(0.02f);
    const UIDrawList& list = ui->drawList();
    ASSERT_FALSE(list.vertices.empty());
    float maxX = 0;
    // The list has one vertex array for all items, so only the vertices reached through the item's
    // own index range are measured. The image starts at x 0 and is 400 wide; a quarter of it ends
    // at 100.
    for (const UIDrawnItem& i : list.items)
        if (i.objectId == o->InstanceId())
            for (uint32_t k = i.firstIndex; k < i.firstIndex + i.indexCount; ++k)
                maxX = std::max(maxX, list.vertices[list.indices[k]].position.x);
    EXPECT_FLOAT_EQ(maxX, 100);
    // A burst does not start by itself. Play puts out all its particles at once, before any step,
    // and the 100 steps below give it two seconds to finish.
    EXPECT_FALSE(burst->isPlaying());
    burst->Play();
    EXPECT_EQ(burst->particleCount(), burst->count);
    for (int i = 0; i < 100; ++i) engine.Step(0.02f);
    EXPECT_FALSE(burst->isPlaying());
}

TEST(UIBindingTest, SceneButtonsCallGameMethodsWithTheirArguments) {
    testsupport::TempDir dir;
    std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/scenes");
    // The stream is a temporary and closes at the end of this statement, so the scene is fully on
    // disk before LoadScene reads it. The third call names no component and is found by its method
    // alone; the last two cannot work, one for its method and one for its argument.
    std::ofstream(content + "/scenes/Buttons.json") << R"({"objects": [
        {"name": "Managers", "children": [{"name": "Game", "components": [{"type": "Receiver"}]}]},
        {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
            {"name": "Buy", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
                {"type": "Image"},
                {"type": "Button", "fields": {"onClick": [
                    {"target": "Managers/Game", "component": "Receiver", "method": "Plain"},
                    {"target": "Managers/Game", "component": "Receiver", "method": "WithInt", "argument": "3"},
                    {"target": "Managers/Game", "method": "WithText", "argument": "ButtonClick1"},
                    {"target": "Managers/Game", "component": "Receiver", "method": "NoSuchMethod"},
                    {"target": "Managers/Game", "component": "Receiver", "method": "WithInt", "argument": "three"}
                ]}}]},
            {"name": "Price", "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [1000, 40], "anchoredPosition": [0, -300]}},
                {"type": "Slider", "fields": {"maxValue": 10, "onValueChanged": [
                    {"target": "Managers/Game", "component": "Receiver", "method": "WithFloat"}]}}]}
        ]}
    ]})";
    StandardEngine engine(EngineConfig{.contentDir = content, .dataDir = dir.file("data")});
    ASSERT_TRUE(engine.LoadScene("Buttons"));
    auto* r = engine.activeScene().FindPath("Managers/Game")->GetComponent<Receiver>();
    auto* button = engine.activeScene().FindPath("HUD/Buy")->GetComponent<Button>();
    auto* slider = engine.activeScene().FindPath("HUD/Price")->GetComponent<Slider>();
    ASSERT_TRUE(r && button && slider);
    // Capturing starts after the scene is loaded, so the count covers only what the clicks and the
    // slider log. Two clicks meet two broken calls each, yet two warnings are expected, not four.
    LogCapture log;
    button->Click();
    button->Click();
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Plain", "Int 3", "Text ButtonClick1", "Plain", "Int 3",
                                                  "Text ButtonClick1"}));
    // Each broken call is reported once, by name, and the others still run.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("NoSuchMethod"));
    EXPECT_TRUE(log.Contains("three"));
    r->calls.clear();
    // The slider's binding has no argument of its own, so the method gets the new value.
    slider->SetValue(2.5f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Float 250"}));
}

TEST_F(UITest, ClonedButtonsKeepTheirAuthoredCallsButNotRunTimeListeners) {
    SceneObject* receiver = engine.CreateObject("Game");
    auto* r = receiver->AddComponent<Receiver>();
    SceneObject* o = Widget("Buy", {0.5f, 0.5f}, {0, 0}, {200, 100});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    MethodCall call;
    call.target = receiver;
    call.method = "Plain";
    // A call in `calls` is authored data, as if it came from the scene file, and the copy takes it
    // along. Its target lies outside the copied object, so the copy calls the same receiver.
    b->onClick.calls.push_back(call);
    int listened = 0;
    b->onClick.listeners.Add([&] { ++listened; });
    SceneObject* copy = engine.Instantiate(*o, &canvas->transform());
    // Only the copy is clicked. A listener carried over from the original would raise `listened`
    // to 1.
    copy->GetComponent<Button>()->Click();
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Plain"}));
    EXPECT_EQ(listened, 0);
}

namespace {
SDL_Event KeyEvent(SDL_Scancode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = k;
    return e;
}
SDL_Event PadEvent(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = uint8_t(button);
    return e;
}
}  // namespace

// A panel with a focus scope is worked from the keyboard and the gamepad alike: the
// focus opens on its first button, moves by direction, steps a slider, presses, cancels;
// the HUD's action buttons behind it do not react meanwhile.
TEST_F(UITest, FocusScopeIsWorkedWithKeysAndPad) {
    std::vector<std::string> seen;
    // The listener captures the name by value because it outlives this call, while `seen` belongs
    // to the test and is shared by reference. A null parent puts the button on the canvas.
    auto makeButton = [&](const std::string& name, Vec2 pos, SceneObject* parent, const char* action = nullptr) {
        SceneObject* o = Widget(name, {0.5f, 0.5f}, pos, {300, 90}, parent);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        if (action) b->action = action;
        b->onClick.listeners.Add([&seen, name] { seen.push_back(name); });
        return b;
    };
    makeButton("Behind", {700, -300}, nullptr, "Interact");
    SceneObject* panel = Widget("Panel", {0.5f, 0.5f}, {0, 0}, {800, 700});
    panel->AddComponent<Image>();
    auto* scope = panel->AddComponent<FocusScope>();
    scope->onCancel.listeners.Add([&] { seen.push_back("cancel"); });
    makeButton("Resume", {0, 200}, panel);
    makeButton("Options", {0, 60}, panel);
    SceneObject* so = Widget("Volume", {0.5f, 0.5f}, {0, -80}, {400, 40}, panel);
    auto* slider = so->AddComponent<Slider>();
    slider->SetValueWithoutNotify(0.5f);
    makeButton("Home", {0, -220}, panel);
    engine.Step(0.02f);
    engine.Step(0.02f);
    ASSERT_NE(ui->focused(), nullptr);
    EXPECT_EQ(ui->focused()->gameObject().name, "Resume");

    // Down and up are in separate frames, so each one is seen by a step of its own.
    auto press = [&](SDL_Event down, SDL_Event up) {
        FeedSDLEvent(*input, down);
        engine.Step(0.02f);
        FeedSDLEvent(*input, up);
        engine.Step(0.02f);
    };
    auto key = [&](SDL_Scancode k) { press(KeyEvent(k, true), KeyEvent(k, false)); };
    auto pad = [&](int b) { press(PadEvent(b, true), PadEvent(b, false)); };
    // Each row names the focus after its input and starts from where the row before left it, so
    // the rows cannot be reordered. From top to bottom the panel has Resume, Options, Volume and
    // Home. S moves down like the arrow key, and a move with nothing ahead keeps the focus.
    struct Step {
        std::function<void()> input;
        const char* focus;
    } steps[] = {
        {[&] { key(SDL_SCANCODE_DOWN); }, "Options"},
        {[&] { pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN); }, "Volume"},
        {[&] { key(SDL_SCANCODE_RIGHT); }, "Volume"},  // steps the slider
        {[&] { key(SDL_SCANCODE_S); }, "Home"},
        {[&] { key(SDL_SCANCODE_DOWN); }, "Home"},  // nothing further down
        {[&] { pad(SDL_CONTROLLER_BUTTON_DPAD_UP); }, "Volume"},
        {[&] { key(SDL_SCANCODE_UP); }, "Options"},
    };
    for (auto& st : steps) {
        st.input();
        ASSERT_NE(ui->focused(), nullptr);
        EXPECT_EQ(ui->focused()->gameObject().name, st.focus);
    }
    // Only the single Right changed the slider, by one key step of 0.05. The moves up and down
    // across it left the value alone.
    EXPECT_FLOAT_EQ(slider->value(), 0.55f);
    EXPECT_TRUE(ui->focusShown());
    // The table ended on Options, so the three confirming inputs click it three times. Escape and
    // the pad's Start button each cancel the scope.
    key(SDL_SCANCODE_RETURN);
    pad(SDL_CONTROLLER_BUTTON_A);
    key(SDL_SCANCODE_E);  // Interact's key: the panel's focused button, not the one behind
    key(SDL_SCANCODE_ESCAPE);
    pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(seen, (std::vector<std::string>{"Options", "Options", "Options", "cancel", "cancel"}));
    EXPECT_TRUE(input->navigationCaptured);

    panel->SetActive(false);
    // Once the panel is hidden and a step has passed, the scope no longer holds the input and E
    // presses the action button again.
    engine.Step(0.02f);
    key(SDL_SCANCODE_E);
    EXPECT_EQ(seen.back(), "Behind");
}

// The baked atlas of a face is kept in the cache folder: the next load reads the same
// glyphs and distance fields back, and a damaged copy is baked again.
TEST(FontAtlas, ABakedAtlasIsKeptAndReadBackAndADamagedCopyIsBakedAgain) {
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!FileExists(face)) GTEST_SKIP() << "no DejaVu Sans";
    testsupport::TempDir dir;
    // Load is not handed an engine, yet its file turns up in this engine's cache folder, so the
    // engine has to exist before the first Load.
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    std::string error;
    Font baked, read, again;
    ASSERT_TRUE(baked.Load(face, error)) << error;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(engine.cacheDir()))
        if (e.path().filename().string().rfind("font-", 0) == 0) files.push_back(e.path());
    // One face leaves exactly one file, which makes files[0] the copy to damage further down.
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(read.Load(face, error)) << error;
    // Compares a sample of glyphs, some beyond ASCII, and then every pixel. A failed ASSERT in
    // here leaves only the lambda, so the test goes on after it.
    auto same = [&](const Font& a, const Font& b) {
        for (uint32_t cp : {uint32_t('A'), uint32_t('g'), uint32_t('$'), 0x20ACu, 0x2713u}) {
            const Glyph *x = a.Find(cp), *y = b.Find(cp);
            ASSERT_TRUE(x && y) << cp;
            EXPECT_EQ(x->uv, y->uv) << cp;
            EXPECT_EQ(x->size, y->size) << cp;
            EXPECT_EQ(x->offset, y->offset) << cp;
            EXPECT_EQ(x->advance, y->advance) << cp;
        }
        EXPECT_TRUE(a.atlas()->pixels() == b.atlas()->pixels());
    };
    same(baked, read);
    {
        // Opening for both reading and writing keeps the contents, so a single byte changes and
        // the length stays the same. The block closes the file before it is loaded again.
        std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(5000);
        f.put('\x7f');
    }
    LogCapture log;
    ASSERT_TRUE(again.Load(face, error)) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged; baking it again"));
    same(baked, again);
}

// An atlas baked with the game is read before the cache folder, which it leaves alone.
TEST(FontAtlas, AnAtlasBakedWithTheGameIsReadFirstAndNothingIsWrittenForIt) {
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!FileExists(face)) GTEST_SKIP() << "no DejaVu Sans";
    testsupport::TempDir dir;
    const std::string baked = dir.str() + "/baked", cache = dir.str() + "/cache";
    std::string error;
    Font made, read;
    {
        // The first engine uses the "baked" folder as its ordinary cache, which fills it with a
        // real atlas. It is gone before the second engine starts, while `made` lives on for the
        // comparison.
        EngineConfig cfg{.dataDir = dir.str()};
        cfg.cacheDir = baked;
        StandardEngine engine(cfg);
        ASSERT_TRUE(made.Load(face, error)) << error;
    }
    EngineConfig cfg{.dataDir = dir.str()};
    cfg.cacheDir = cache;
    cfg.bakedCacheDir = baked;
    StandardEngine engine(cfg);
    ASSERT_TRUE(read.Load(face, error)) << error;
    // Either no folder or an empty one will do. The existence check comes first because is_empty
    // throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(cache) && !std::filesystem::is_empty(cache));
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), 0x20ACu}) {
        ASSERT_TRUE(made.Find(cp) && read.Find(cp)) << cp;
        EXPECT_EQ(made.Find(cp)->uv, read.Find(cp)->uv) << cp;
    }
    EXPECT_TRUE(made.atlas()->pixels() == read.atlas()->pixels());
}

// A key moves along the focused widget's row or column before it goes diagonally: from the
// left of two wide buttons, Right reaches the other one, not a small button just above.
TEST_F(UITest, FocusMovesAlongItsRowBeforeGoingDiagonally) {
    SceneObject* panel = Widget("Panel", {0.5f, 0.5f}, {0, 0}, {900, 600});
    panel->AddComponent<FocusScope>();
    auto add = [&](const std::string& name, Vec2 pos, Vec2 size) {
        SceneObject* o = Widget(name, {0.5f, 0.5f}, pos, size, panel);
        o->AddComponent<Image>();
        o->AddComponent<Button>();
    };
    // Note's centre is about 149 units from Reset's and Confirm's is 400, so picking the nearest
    // widget would go to Note. Right has to prefer Confirm because it lies in the same row.
    add("Reset", {-200, 0}, {260, 90});
    add("Note", {-100, 110}, {100, 64});
    add("Confirm", {200, 0}, {260, 90});
    // Names the widget that opens with the focus. It is set after the buttons are added, since
    // Find needs Reset to be there already.
    panel->GetComponent<FocusScope>()->firstSelected = &panel->transform().Find("Reset")->gameObject();
    engine.Step(0.02f);
    engine.Step(0.02f);
    auto key = [&](SDL_Scancode k) {
        FeedSDLEvent(*input, KeyEvent(k, true));
        engine.Step(0.02f);
        FeedSDLEvent(*input, KeyEvent(k, false));
        engine.Step(0.02f);
    };
    struct {
        SDL_Scancode key;
        const char* focus;
    } steps[] = {{SDL_SCANCODE_RIGHT, "Confirm"}, {SDL_SCANCODE_LEFT, "Reset"}, {SDL_SCANCODE_UP, "Note"},
                 {SDL_SCANCODE_DOWN, "Reset"}};
    ASSERT_NE(ui->focused(), nullptr);
    ASSERT_EQ(ui->focused()->gameObject().name, "Reset");
    for (const auto& st : steps) {
        key(st.key);
        ASSERT_NE(ui->focused(), nullptr);
        EXPECT_EQ(ui->focused()->gameObject().name, st.focus);
    }
}

// A key that is a shown button's own presses that button only, not the focused one too;
// a key that belongs to no button presses the focused one.
TEST_F(UITest, AButtonsOwnKeyNeverAlsoPressesTheFocusedOne) {
    std::vector<std::string> seen;
    auto add = [&](const std::string& name, Vec2 pos, const char* action) {
        SceneObject* o = Widget(name, {0.5f, 0.5f}, pos, {260, 90});
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        if (action) b->action = action;
        b->onClick.listeners.Add([&seen, name] { seen.push_back(name); });
    };
    // These two stand directly on the canvas with no focus scope, so the action button stays live
    // next to the focused one, unlike behind the panel in the focus scope test.
    add("Leave", {0, -300}, nullptr);
    add("Interact", {600, -300}, "Interact");
    auto press = [&](SDL_Event down, SDL_Event up) {
        FeedSDLEvent(*input, down);
        engine.Step(0.02f);
        FeedSDLEvent(*input, up);
        engine.Step(0.02f);
    };
    engine.Step(0.02f);
    press(KeyEvent(SDL_SCANCODE_DOWN, true), KeyEvent(SDL_SCANCODE_DOWN, false));  // the first key takes the focus
    ASSERT_NE(ui->focused(), nullptr);
    ASSERT_EQ(ui->focused()->gameObject().name, "Leave");
    // Leave has the focus, but the pad's A and the E key both belong to the Interact action and go
    // to that button alone. Return belongs to neither button and so clicks Leave.
    press(PadEvent(SDL_CONTROLLER_BUTTON_A, true), PadEvent(SDL_CONTROLLER_BUTTON_A, false));
    press(KeyEvent(SDL_SCANCODE_E, true), KeyEvent(SDL_SCANCODE_E, false));
    press(KeyEvent(SDL_SCANCODE_RETURN, true), KeyEvent(SDL_SCANCODE_RETURN, false));
    EXPECT_EQ(seen, (std::vector<std::string>{"Interact", "Interact", "Leave"}));
}
