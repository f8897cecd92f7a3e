// Night at the store: the lamps and signs burn from dusk to dawn, the HUD shows the
// moon over a clear night sky, and the board reads the same from the street and from
// inside.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/GameManager.h"
#include "game/interaction/MarkerComponents.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/ui/UIManager.h"
#include "game/weather/NightLights.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/weather/WeatherClock.h"
#include "support/RealStoreTest.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

TEST(NightLightsTest, LampsAndSignsBurnFromDuskToDawnAndGoOutByDay) {
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    auto* clock = engine.CreateObject("Weather")->AddComponent<WeatherClock>();
    clock->running = false;
    clock->changesWeather = false;
    SceneObject* pool = engine.CreateObject("Pool");
    pool->SetActive(false);
    auto* sign = engine.CreateObject("Sign")->AddComponent<MeshRenderer>();
    sign->material.emission = {0.1f, 0, 0, 1};
    auto* lights = engine.CreateObject("NightLights")->AddComponent<NightLights>();
    lights->weatherSystem = clock;
    lights->switchOn = {pool};
    lights->glow = {{sign, {1, 0.9f, 0.8f, 1}}};
    // The sun sets at 21:00 and rises at 6:00; the lamps come on while it is under 3 degrees.
    const struct {
        float hour;
        bool lit;
    } cases[] = {{12, false}, {20.5f, false}, {20.95f, true}, {22, true}, {23, true},
                 {2, true},   {6.0f, true},   {6.5f, false},  {9, false}};
    for (auto& c : cases) {
        clock->SetTimeOfDay(c.hour);
        engine.Step(0.02f);
        EXPECT_EQ(lights->lit(), c.lit) << c.hour;
        EXPECT_EQ(pool->activeSelf(), c.lit) << c.hour;
        EXPECT_EQ(sign->material.emission, c.lit ? Vec4(1, 0.9f, 0.8f, 1) : Vec4(0.1f, 0, 0, 1)) << c.hour;
    }
}

TEST(NightLightsTest, TheIconShowsTheMoonFromDuskToDawnWhenTheSkyIsClear) {
    const struct {
        const char* weather;
        float hour;
        const char* icon;
    } cases[] = {{"Sunny", 12, "Sunny"},        {"Sunny", 20.9f, "Sunny"},  {"Sunny", 21.1f, "Night"},
                 {"Sunny", 22.47f, "Night"},    {"Sunny", 23, "Night"},     {"Sunny", 5.9f, "Night"},
                 {"Sunny", 6.1f, "Sunny"},      {"Cloudy", 22.5f, "CloudyNight"}, {"Cloudy", 15, "Cloudy"},
                 {"Rain", 23, "Rain"},          {"Fog", 2, "Fog"}};
    for (auto& c : cases) EXPECT_EQ(WeatherClock::IconFor(c.weather, c.hour), c.icon) << c.weather << " " << c.hour;
}

// The real store, headless, at a forced hour under a clear sky.
class StoreAtNight : public testsupport::RealStoreTest {
protected:
    void Start(float hour) {
        ASSERT_TRUE(StartStore(EngineConfig{.seed = 5, .forcedStartHour = hour, .forcedWeather = "Sunny"}));
        Frames(2);
    }
};

TEST_F(StoreAtNight, At2228TheLampsBurnTheSignsShineAndTheHudShowsTheMoon) {
    Start(22.47f);
    EXPECT_EQ(UIManager::instance->WeatherIcon->textureName, "Night");
    for (int i = 0; i < 4; ++i) {
        std::string lamp = "Street/StreetLamp[" + std::to_string(i) + "]";
        EXPECT_TRUE(Obj(lamp + "/Glow")->activeInHierarchy()) << lamp;
        EXPECT_TRUE(Obj(lamp + "/Pool")->activeInHierarchy()) << lamp;
    }
    // The roof sign's words shine brighter than the board behind them.
    Vec4 words = Obj("Store/Front/Sign/Letters")->GetComponent<MeshRenderer>()->material.emission;
    Vec4 board = Obj("Store/Front/Sign")->GetComponent<MeshRenderer>()->material.emission;
    EXPECT_GT(words.r + words.g + words.b, 2.0f);
    EXPECT_LT(board.r + board.g + board.b, 0.6f);
    EXPECT_GT(board.r, 0.0f);
}

TEST_F(StoreAtNight, TheBoardShowsOneWordOnBothFacesAndTheWordFollowsTheStore) {
    Start(12);
    // First run: the store opens and the board has turned half round.
    ASSERT_EQ(GameManager::instance->storeState, enums::StoreState::open);
    std::string error;
    ASSERT_TRUE(runner->Step(json{{"wait", 1.2}}, error)) << error;
    EXPECT_TRUE(Obj("Store/Board/Sign/OpenFaces")->activeInHierarchy());
    EXPECT_FALSE(Obj("Store/Board/Sign/ClosedFaces")->activeInHierarchy());
    EXPECT_FALSE(Obj("Street/StreetLamp[0]/Pool")->activeInHierarchy()) << "no lamps at noon";
    // Closing turns it back and it says CLOSED, to the street and to the store alike.
    GameManager::instance->storeState = enums::StoreState::open;
    Obj("Store/Board")->GetComponent<InteractableObjects>()->BoardInteract();
    ASSERT_TRUE(runner->Step(json{{"wait", 1.2}}, error)) << error;
    EXPECT_EQ(GameManager::instance->storeState, enums::StoreState::closed);
    EXPECT_FALSE(Obj("Store/Board/Sign/OpenFaces")->activeInHierarchy());
    EXPECT_TRUE(Obj("Store/Board/Sign/ClosedFaces")->activeInHierarchy());
}
