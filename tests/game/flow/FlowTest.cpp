#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/Loading.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/OptionsPanel.h"
#include "game/flow/TextChanger.h"
#include "game/flow/menuuimanager.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/ads/AdService.h"
#include "platform/app/Modules.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/FirstPersonController.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

constexpr float kSilent = -138.1551f;

// The real game content: splash, menu, loading screens and the store.
class FlowTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine = std::make_unique<StandardEngine>(EngineConfig{.seed = 5, .dataDir = dir.str()});

    // Frames until `done` holds (or `limit` frames); the number of frames run.
    int StepUntil(const std::function<bool()>& done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            engine->Step(0.02f);
            ++n;
        }
        return n;
    }
    bool In(const char* scene) const { return engine->activeScene().name == scene; }
    template <class T>
    int CountEverywhere() const {
        int n = 0;
        for (Scene* s : {&engine->activeScene(), &engine->persistentScene()})
            for (SceneObject* r : s->Roots()) n += int(r->GetComponentsInChildren<T>(true).size());
        return n;
    }
    float Level(const char* name) {
        float dB = 12345;
        EXPECT_TRUE(AudioMixer("MainMixer").GetFloat(name, dB)) << name;
        return dB;
    }
    int MusicStreams() {
        int n = 0;
        for (const PlayingSound& p : AudioSystem::Find()->PlayingNow())
            if (p.loop && p.source.find("Music") != std::string::npos && p.source.find("Dance") == std::string::npos)
                ++n;
        return n;
    }
};

// Splash -> menu -> store -> menu, three times: every load fills the whole bar before
// the scene shows, effects are silent while the bar runs and come back after, and the
// managers kept across scenes stay one of each with one music stream.
TEST_F(FlowTest, SplashMenuStoreAndHomeAgainKeepOneOfEachManager) {
    ASSERT_TRUE(engine->LoadScene("Splash"));
    StepUntil([&] { return In("menu"); }, 400);
    ASSERT_TRUE(In("menu"));
    engine->Step(0.02f);  // the menu starts
    ASSERT_NE(LoadingManager::instance, nullptr);
    ASSERT_NE(SoundManager::Instance, nullptr);
    EXPECT_EQ(LoadingManager::instance->gameObject().scene(), &engine->persistentScene());
    EXPECT_EQ(Screen::sleepTimeout, Screen::NeverSleep);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto* menu = engine->activeScene().FindComponent<menuuimanager>();
        ASSERT_NE(menu, nullptr);
        menu->onplayclicked();
        Loading* screen = LoadingManager::instance->LoadingCanvasWithAds.Get();
        ASSERT_TRUE(screen->gameObject().activeSelf());
        engine->Step(0.02f);
        EXPECT_FLOAT_EQ(Level("environment"), kSilent);
        EXPECT_FLOAT_EQ(Level("sfx"), kSilent);
        int frames = 1 + StepUntil([&] { return In("NewGamePlay"); });
        ASSERT_TRUE(In("NewGamePlay"));
        EXPECT_GE(frames, 63);  // 1 / (0.8 x 0.02) frames of bar, however fast the load
        EXPECT_FLOAT_EQ(screen->filler_image->fillAmount, 1.0f);
        EXPECT_FALSE(screen->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(Level("environment"), 0.0f);
        engine->Step(0.02f);

        ASSERT_NE(UIManager::instance, nullptr);
        UIManager::instance->PauseClick();
        UIManager::instance->HomeClick();
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        frames = StepUntil([&] { return In("menu"); });
        ASSERT_TRUE(In("menu"));
        EXPECT_GE(frames, 42);  // fill speed 1.2
        engine->Step(0.02f);  // the menu starts
        EXPECT_EQ(CountEverywhere<SoundManager>(), 1);
        EXPECT_EQ(CountEverywhere<LoadingManager>(), 1);
        EXPECT_EQ(MusicStreams(), 1);
    }
}

// The bar follows the load: it stops at the load's share and waits, and the scene
// shows only once the load is done and the bar full.
TEST_F(FlowTest, BarWaitsForTheLoadAndFillsBeforeTheSceneShows) {
    SceneObject* o = engine->CreateObject("Screen");
    o->SetActive(false);
    auto* bar = o->AddComponent<Image>();
    auto* screen = o->AddComponent<Loading>();
    screen->filler_image = bar;
    screen->nextSceneName = "menu";
    screen->fillSpeed = 0.8f;
    o->SetActive(true);
    ASSERT_TRUE(screen->asyncLoad);
    screen->asyncLoad->progressLimit = 0.45f;
    StepUntil([] { return false; }, 100);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    EXPECT_FALSE(In("menu"));
    screen->asyncLoad->progressLimit = 0.9f;
    // The bar goes with the scene it was in: read it through a weak reference on the way.
    Ref<Image> barRef(bar);
    float lastFill = 0;
    int frames = StepUntil([&] {
        if (Image* b = barRef.Get()) lastFill = b->fillAmount;
        return In("menu");
    });
    EXPECT_TRUE(In("menu"));
    EXPECT_GE(frames, 31);  // the other half of the bar at 0.016 a frame
    EXPECT_FLOAT_EQ(lastFill, 1.0f);
}

TEST_F(FlowTest, SmoothFillStepsByTheFixedStepNeverLowersAndFillsAtOnceWithoutSpeed) {
    struct Case {
        float start, target, speed;
        int frames;  // frames until the routine ends
        float end;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.8f, 63, 1.0f},   // 1 / 0.016 = 62.5 steps
        {0.0f, 1.0f, 1.2f, 42, 1.0f},
        {0.7f, 0.5f, 0.8f, 0, 0.7f},    // already past the target: left alone
        {0.2f, 1.0f, 0.0f, 0, 1.0f},    // no speed: at once, not never
        {0.2f, 1.0f, -3.0f, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target) + " at " + std::to_string(c.speed));
        // An idle screen lends its routine; another object runs it.
        SceneObject* idle = engine->CreateObject("Idle");
        idle->SetActive(false);
        auto* screen = idle->AddComponent<Loading>();
        SceneObject* o = engine->CreateObject("Bar");
        auto* img = o->AddComponent<Image>();
        img->fillAmount = c.start;
        bool ended = false;
        img->StartCoroutine([](Loading* l, Image* i, float t, float s, bool* e) -> Routine {
            co_await l->SmoothFill(i, t, s);
            *e = true;
        }(screen, img, c.target, c.speed, &ended));
        int frames = StepUntil([&] { return ended; }, 500);
        EXPECT_EQ(frames, c.frames);
        EXPECT_FLOAT_EQ(img->fillAmount, c.end);
        engine->Destroy(o);
        engine->Destroy(idle);
        engine->Step(0.02f);
    }
}

TEST_F(FlowTest, TextChangerRotatesItsLinesOrReportsWhatIsMissing) {
    SceneObject* o = engine->CreateObject("Tips");
    o->SetActive(false);
    auto* text = o->AddComponent<Text>();
    auto* tips = o->AddComponent<TextChanger>();
    tips->uiText = text;
    tips->textArray = {"one", "two", "three"};
    tips->interval = 2;
    o->SetActive(true);
    // Read halfway between the changes: at 1, 3, 5 and 7 seconds.
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        StepUntil([] { return false; }, i == 0 ? 50 : 100);
        seen.push_back(text->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "one"}));
    // Activated again, it starts over at the first line.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(text->text, "one");

    for (bool withText : {true, false}) {
        SceneObject* e = engine->CreateObject("Empty");
        e->SetActive(false);
        auto* t = e->AddComponent<Text>();
        t->text = "as it was";
        auto* c = e->AddComponent<TextChanger>();
        if (withText) c->uiText = t;
        else c->textArray = {"a line"};
        LogCapture log;
        e->SetActive(true);
        StepUntil([] { return false; }, 150);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "UI Text or textArray is not set.")) << withText;
        EXPECT_EQ(t->text, "as it was");
    }
}

// Links go to a browser only when they are web addresses; the options store the
// player's choices and the look follows them.
TEST_F(FlowTest, MenuLinksAndOptions) {
    ASSERT_TRUE(engine->LoadScene("menu"));
    engine->Step(0.02f);
    auto* menu = engine->activeScene().FindComponent<menuuimanager>();
    ASSERT_NE(menu, nullptr);
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b", "-https://x"}) {
        LogCapture log;
        menu->OpenURL(bad);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "not opening link")) << bad;
    }
    {
        LogCapture log;
        menu->OpenURL("https://example.com/minimart");
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    }

    menu->OpenOptions();
    EXPECT_TRUE(menu->optionsPanel->activeSelf());
    EXPECT_FALSE(menu->mainPanel->activeSelf());
    OptionsPanel* options = menu->options.Get();
    ASSERT_NE(options, nullptr);
    options->ToggleInvertLook();
    EXPECT_EQ(PlayerPrefs::GetInt(kInvertLookKey), 1);
    EXPECT_EQ(options->invertLookText->text, "Inverted");
    options->lookSensitivitySlider->SetValue(2.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(kLookSensitivityKey), 2.0f);
    EXPECT_EQ(options->lookSensitivityText->text, "2.00x");
    options->ToggleFullScreen();
    EXPECT_EQ(PlayerPrefs::GetInt("DisplayFullscreen"), 1);
    EXPECT_EQ(options->displayModeText->text, "Full screen");
    menu->Back();
    EXPECT_FALSE(menu->optionsPanel->activeSelf());
    EXPECT_TRUE(menu->mainPanel->activeSelf());

    // The look turns twice as fast and the other way up.
    SceneObject* body = engine->CreateObject("Body");
    auto* look = body->AddComponent<CameraLook>();
    look->dragSensitivity = 0.1f;
    float pitch = look->pitch();
    look->Look({0, 50});
    EXPECT_GT(look->pitch(), pitch);  // dragging up now looks down
    EXPECT_NEAR(look->pitch() - pitch, 50 * 0.1f * 2.0f * 1080.0f / float(RenderSystem::Of(*engine)->screenSize().y),
                1e-3f);
}

}  // namespace

// Home from the pause menu: while its loading screen runs, Escape, B and Start reach
// nothing underneath (no resumed store, no card), the pause menu's focus frame is gone,
// and the menu comes as it should.
TEST_F(FlowTest, BackKeysDoNothingWhileALoadingScreenShows) {
    ASSERT_TRUE(engine->LoadScene("NewGamePlay"));
    engine->Step(0.02f);
    AdService::Of(*engine)->interstitialSpacing = 0;  // a resume would be free to show one
    scenario::Runner runner(*engine, 0.02f, dir.str());
    std::string error;
    for (const char* step : {R"({"tap": "PauseButton"})", R"({"tap": "HomeButton"})"})
        ASSERT_TRUE(runner.Step(nlohmann::json::parse(step), error)) << step << ": " << error;
    for (const char* step : {R"({"key": "Escape"})", R"({"pad": "start"})", R"({"pad": "b"})"}) {
        ASSERT_TRUE(runner.Step(nlohmann::json::parse(step), error)) << step << ": " << error;
        ASSERT_TRUE(In("NewGamePlay"));
        EXPECT_TRUE(UIManager::instance->pausePanel->activeSelf()) << step;
        // The pause menu under the loading screen holds no focus: no frame over the screen.
        EXPECT_EQ(UISystem::Of(*engine)->focused(), nullptr) << step;
    }
    EXPECT_EQ(AdService::Of(*engine)->card(), AdCard::None);
    EXPECT_LT(StepUntil([&] { return In("menu"); }), 2000);
}
