// The pointer model, the action mapping, world taps and the first-person controller,
// driven by synthetic SDL events in a headless engine.
#include <gtest/gtest.h>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/input/FirstPersonController.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/window/SDLInput.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// Counts the taps that reach an object in the world, so a test can tell a tap that was passed on
// from one the UI took or a drag that was no tap.
class Tappable : public Behaviour<Tappable> {
public:
    int taps = 0;
    void OnTap() override { ++taps; }
};

SDL_Event KeyEvent(SDL_Scancode k, bool down) {
    // Zeroed first, so the fields left unset (key symbol, modifiers, repeat) are 0 and the
    // scancode is what has to pick the key.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = k;
    return e;
}
SDL_Event Pad(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = uint8_t(button);
    return e;
}
SDL_Event Axis(int axis, float v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = uint8_t(axis);
    // v runs from -1 to 1, which fills the signed 16-bit range without overflow: -1 gives -32767
    // and 0.1 gives 3276 after truncation. A larger v would not fit.
    e.caxis.value = int16_t(v * 32767);
    return e;
}
// A finger at screen pixels (y up) on the 1920x1080 screen.
SDL_Event Finger(uint32_t type, int64_t id, Vec2 p, Vec2 d = Vec2(0)) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL gives touch positions as fractions of the window with y growing downwards, so pixels are
    // divided by the screen size and y is turned over: {300, 420} becomes about (0.156, 0.611).
    e.tfinger.x = p.x / 1920;
    e.tfinger.y = 1 - p.y / 1080;
    e.tfinger.dx = d.x / 1920;
    // A movement has no origin to flip about, so dy just changes sign where the position above
    // uses 1 - y.
    e.tfinger.dy = -d.y / 1080;
    return e;
}
SDL_Event Mouse(bool down, Vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    // Unlike a finger, a mouse position is in whole pixels; y still counts from the top, so 1000
    // here would be sent as 80.
    e.button.x = int(p.x), e.button.y = int(1080 - p.y);
    return e;
}
}  // namespace
MINIMART_COMPONENT(Tappable)

class InputTest : public ::testing::Test {
protected:
    // Declared before the engine, which is given its path: members are built in this order and
    // torn down in reverse, so the folder outlives the engine.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    // Looked up in the engine, so it has to stay declared after it.
    InputSystem* input = InputSystem::Of(engine);
    void Step() { engine.Step(0.02f); }
};

// The cases share one engine, so each one releases its key or button again before the next begins;
// an input left down would keep its action held into the following case.
TEST_F(InputTest, KeysAndGamepadRaiseTheSameActions) {
    struct Case {
        SDL_Event down, up;
        Action action;
    } cases[] = {
        {KeyEvent(SDL_SCANCODE_E, true), KeyEvent(SDL_SCANCODE_E, false), Action::Interact},
        {Pad(SDL_CONTROLLER_BUTTON_A, true), Pad(SDL_CONTROLLER_BUTTON_A, false), Action::Interact},
        {KeyEvent(SDL_SCANCODE_Q, true), KeyEvent(SDL_SCANCODE_Q, false), Action::Throw},
        {Pad(SDL_CONTROLLER_BUTTON_B, true), Pad(SDL_CONTROLLER_BUTTON_B, false), Action::Throw},
        {KeyEvent(SDL_SCANCODE_TAB, true), KeyEvent(SDL_SCANCODE_TAB, false), Action::LeaveDesk},
        {Pad(SDL_CONTROLLER_BUTTON_Y, true), Pad(SDL_CONTROLLER_BUTTON_Y, false), Action::LeaveDesk},
        {KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_ESCAPE, false), Action::Pause},
        {Pad(SDL_CONTROLLER_BUTTON_START, true), Pad(SDL_CONTROLLER_BUTTON_START, false), Action::Pause},
        {KeyEvent(SDL_SCANCODE_P, true), KeyEvent(SDL_SCANCODE_P, false), Action::Purchase},
        {Pad(SDL_CONTROLLER_BUTTON_BACK, true), Pad(SDL_CONTROLLER_BUTTON_BACK, false), Action::Purchase},
        {KeyEvent(SDL_SCANCODE_R, true), KeyEvent(SDL_SCANCODE_R, false), Action::TakeBack},
        {Pad(SDL_CONTROLLER_BUTTON_X, true), Pad(SDL_CONTROLLER_BUTTON_X, false), Action::TakeBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ActionName(c.action));
        // Events are fed between frames and the answers read after the Step. The press shows as
        // "down" for that frame alone: the second Step, with no new event, clears GetActionDown
        // while GetAction stays true until the release.
        FeedSDLEvent(*input, c.down);
        Step();
        EXPECT_TRUE(input->GetActionDown(c.action));
        EXPECT_TRUE(input->GetAction(c.action));
        Step();
        EXPECT_FALSE(input->GetActionDown(c.action));
        EXPECT_TRUE(input->GetAction(c.action));
        FeedSDLEvent(*input, c.up);
        Step();
        EXPECT_TRUE(input->GetActionUp(c.action));
        EXPECT_FALSE(input->GetAction(c.action));
    }
    // Two keys on one action: it is held until both are up; a tap within a frame is seen.
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_E, true));
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_SPACE, true));
    // E goes up while Space is still down, all within one frame, so releasing one key must not end
    // an action another key holds.
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_E, false));
    Step();
    EXPECT_TRUE(input->GetAction(Action::Interact));
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_SPACE, false));
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_Q, true));
    // Q goes down and up before the frame runs. Looking just at the state left at the end of the
    // frame would miss it, so both edges have to be kept and reported together.
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_Q, false));
    Step();
    EXPECT_TRUE(input->GetActionUp(Action::Interact));
    EXPECT_TRUE(input->GetActionDown(Action::Throw) && input->GetActionUp(Action::Throw));
}

TEST_F(InputTest, MoveAxisFromKeysAndStick) {
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_W, true));
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_D, true));
    Step();
    Vec2 m = input->MoveAxis();
    // Two keys at right angles would add up to (1, 1), a length of 1.41; the axis is brought back
    // to length 1, about 0.71 each way, so walking diagonally is no faster.
    EXPECT_NEAR(glm::length(m), 1, 1e-5f);
    EXPECT_GT(m.x, 0.5f);
    EXPECT_GT(m.y, 0.5f);
    // The keys are let go first, otherwise they would still add to what the stick gives below.
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_W, false));
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_D, false));
    // SDL reports a stick pushed forward as negative y, while MoveAxis counts forward as positive,
    // so -1 has to come out as +1.
    FeedSDLEvent(*input, Axis(SDL_CONTROLLER_AXIS_LEFTY, -1));    // pushed forward
    FeedSDLEvent(*input, Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f));  // inside the dead zone
    Step();
    EXPECT_NEAR(input->MoveAxis().x, 0, 1e-5f);
    EXPECT_NEAR(input->MoveAxis().y, 1, 1e-3f);
}

TEST_F(InputTest, ThumbOnTheJoystickAndAnotherLookingAtOnce) {
    SceneObject* hud = engine.CreateObject("HUD");
    hud->AddComponent<Canvas>();
    SceneObject* stick = engine.CreateObject("Joystick", &hud->transform());
    auto* rt = stick->AddComponent<RectTransform>();
    // Both anchors in the corner make anchoredPosition an offset from there, which puts the
    // stick's centre at (300, 300), where the first finger lands.
    rt->anchorMin = rt->anchorMax = Vec2(0);
    rt->anchoredPosition = Vec2(300, 300);
    rt->sizeDelta = Vec2(300, 300);
    auto* joy = stick->AddComponent<Joystick>();

    SceneObject* player = engine.CreateObject("Player");
    auto* fpc = player->AddComponent<FirstPersonController>();
    fpc->joystick = joy;
    SceneObject* head = engine.CreateObject("Head", &player->transform());
    head->AddComponent<Camera>();
    auto* look = player->AddComponent<CameraLook>();
    look->pivot = &head->transform();
    Step();

    // Thumb down on the stick centre and pushed forward; a second finger drags on the right.
    FeedSDLEvent(*input, Finger(SDL_FINGERDOWN, 11, {300, 300}));
    // Both fingers land in a frame of their own before they move, so the stick and the view each
    // have their finger by the time the motion arrives.
    FeedSDLEvent(*input, Finger(SDL_FINGERDOWN, 22, {1500, 500}));
    Step();
    FeedSDLEvent(*input, Finger(SDL_FINGERMOTION, 11, {300, 420}, {0, 120}));
    FeedSDLEvent(*input, Finger(SDL_FINGERMOTION, 22, {1600, 560}, {100, 60}));
    Vec3 before = player->transform().position();
    Step();
    // The thumb moved 120 px and half the stick's width is 150 px: 120 / 150 = 0.8.
    EXPECT_NEAR(joy->Direction().y, 0.8f, 0.02f);
    EXPECT_NEAR(joy->Direction().x, 0, 0.02f);
    // The second finger's movement alone. If the thumb's 120 px leaked into looking, y would read
    // 180 instead of 60.
    EXPECT_NEAR(input->LookDelta().x, 100, 1);
    EXPECT_NEAR(input->LookDelta().y, 60, 1);
    EXPECT_GT(look->yaw(), 5);     // turned right
    EXPECT_LT(look->pitch(), -3);  // looked up
    Vec3 moved = player->transform().position() - before;
    // Height is left out, since there is no floor here and a fall must not pass for walking. More
    // than 0.02 m in a 0.02 s frame means over 1 m/s.
    EXPECT_GT(glm::length(Vec2(moved.x, moved.z)), 0.02f);
    EXPECT_EQ(input->pointers().size(), 2u);

    // Both lift: the stick recentres and the view stops turning.
    FeedSDLEvent(*input, Finger(SDL_FINGERUP, 11, {300, 420}));
    FeedSDLEvent(*input, Finger(SDL_FINGERUP, 22, {1600, 560}));
    Step();
    EXPECT_EQ(joy->Direction(), Vec2(0));
    // Compared exactly after the next frame, so the view may not glide on once the finger is gone.
    // The same value serves again below, when control is off.
    float yaw = look->yaw();
    Step();
    EXPECT_EQ(look->yaw(), yaw);

    // Disabled as a whole: the joystick hides, looking and walking stop.
    fpc->SetControlEnabled(false);
    EXPECT_FALSE(stick->activeSelf());
    FeedSDLEvent(*input, KeyEvent(SDL_SCANCODE_W, true));
    FeedSDLEvent(*input, Finger(SDL_FINGERDOWN, 33, {1500, 500}));
    Step();
    // Twice the drag that turned the view before, so an unchanged yaw cannot come from too small a
    // movement.
    FeedSDLEvent(*input, Finger(SDL_FINGERMOTION, 33, {1700, 500}, {200, 0}));
    before = player->transform().position();
    Step();
    EXPECT_EQ(look->yaw(), yaw);
    Vec3 still = player->transform().position() - before;
    EXPECT_EQ(Vec2(still.x, still.z), Vec2(0));
}

TEST_F(InputTest, PitchStaysWithinItsLimits) {
    SceneObject* player = engine.CreateObject("Player");
    auto* look = player->AddComponent<CameraLook>();
    // The limits differ in size, so mixing up the two ends or their signs would show in the
    // results.
    look->minPitch = -60;
    look->maxPitch = 70;
    Step();
    // Goes straight to the component, past the input system. Dragging up lowers the pitch, so this
    // ends at minPitch, and the distance is so large that the look speed does not matter.
    look->Look({0, 100000});
    EXPECT_FLOAT_EQ(look->pitch(), -60);
    look->Look({0, -100000});
    EXPECT_FLOAT_EQ(look->pitch(), 70);
}

TEST_F(InputTest, TapsTheUIDoesNotTakeReachTheObjectUnderThePointer) {
    SceneObject* camObj = engine.CreateObject("Camera");
    camObj->AddComponent<Camera>();
    SceneObject* box = engine.CreateObject("Box");
    // Straight ahead of the camera at the origin, so the box lies under the middle of the screen,
    // pixel (960, 540).
    box->transform().SetPosition({0, 0, 5});
    box->AddComponent<BoxCollider>();
    auto* tap = box->AddComponent<Tappable>();
    SceneObject* hud = engine.CreateObject("HUD");
    hud->AddComponent<Canvas>();
    SceneObject* panel = engine.CreateObject("Panel", &hud->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    // The anchors are left as they are, and the panel covers the 200 x 200 px in the middle, over
    // the box.
    rt->sizeDelta = Vec2(200, 200);
    panel->AddComponent<Image>();
    Step();

    // The box is behind the panel in the middle of the screen.
    FeedSDLEvent(*input, Mouse(true, {960, 540}));
    FeedSDLEvent(*input, Mouse(false, {960, 540}));
    Step();
    EXPECT_EQ(tap->taps, 0);
    panel->SetActive(false);
    Step();
    FeedSDLEvent(*input, Mouse(true, {960, 540}));
    FeedSDLEvent(*input, Mouse(false, {960, 540}));
    Step();
    EXPECT_EQ(tap->taps, 1);
    // A drag is a look, not a tap; a tap beside the box hits nothing.
    FeedSDLEvent(*input, Finger(SDL_FINGERDOWN, 5, {960, 540}));
    Step();
    // The finger went down over the box, so position alone would make this a hit; the 140 px it
    // travels before lifting is what rules out a tap.
    FeedSDLEvent(*input, Finger(SDL_FINGERMOTION, 5, {1100, 540}, {140, 0}));
    FeedSDLEvent(*input, Finger(SDL_FINGERUP, 5, {1100, 540}));
    Step();
    FeedSDLEvent(*input, Finger(SDL_FINGERDOWN, 6, {100, 1000}));
    FeedSDLEvent(*input, Finger(SDL_FINGERUP, 6, {100, 1000}));
    Step();
    EXPECT_EQ(tap->taps, 1);
    // Counts taps passed on to the world whether or not they hit something: the one on the box and
    // the miss at (100, 1000). The tap the panel took and the drag are not among them.
    EXPECT_EQ(UISystem::Of(engine)->worldTapCount, 2);
}

// A button's keys are named in scene files as SDL names them; the input layer reads the
// names itself (any case), and a name it does not know presses nothing.
TEST(KeyNames, SceneKeyNamesReadAsTheKeysSDLWouldReport) {
    struct Case {
        const char* name;
        Key key;
        SDL_Scancode sdl;
    };
    const Case cases[] = {
        {"E", Key::E, SDL_SCANCODE_E},
        {"e", Key::E, SDL_SCANCODE_E},
        {"0", Key::Num0, SDL_SCANCODE_0},
        {"7", Key::Num7, SDL_SCANCODE_7},
        {".", Key::Period, SDL_SCANCODE_PERIOD},
        {"Return", Key::Return, SDL_SCANCODE_RETURN},
        {"Backspace", Key::Backspace, SDL_SCANCODE_BACKSPACE},
        {"Delete", Key::Delete, SDL_SCANCODE_DELETE},
        {"Space", Key::Space, SDL_SCANCODE_SPACE},
        {"Left Shift", Key::LeftShift, SDL_SCANCODE_LSHIFT},
        {"F11", Key::F11, SDL_SCANCODE_F11},
        {"Keypad 0", Key::Keypad0, SDL_SCANCODE_KP_0},
        {"Keypad 9", Key::Keypad9, SDL_SCANCODE_KP_9},
        {"Keypad .", Key::KeypadPeriod, SDL_SCANCODE_KP_PERIOD},
        {"Keypad ,", Key::KeypadComma, SDL_SCANCODE_KP_COMMA},
        {"Keypad Enter", Key::KeypadEnter, SDL_SCANCODE_KP_ENTER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
        // Key values equal SDL's scancodes number for number, so one can be cast to the other
        // without a table. A new Key has to keep to this.
        EXPECT_EQ(int(c.key), int(c.sdl)) << c.name;
        // SDL's own lookup must agree, which ties the names in the table to SDL's spelling and not
        // just to this test's.
        EXPECT_EQ(int(KeyFromName(c.name)), int(SDL_GetScancodeFromName(c.name))) << c.name;
    }
    // The whole name has to match: "Keypad" is just the start of known names and "EE" begins with
    // one. SDL does know F13, so the set of names here is narrower than SDL's.
    for (const char* unknown : {"", "F13", "F0", "Keypad", "Nope", "EE"}) EXPECT_EQ(KeyFromName(unknown), Key::Unknown) << unknown;
}
