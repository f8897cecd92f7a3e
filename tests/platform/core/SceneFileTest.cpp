/*
 * Writes small scene and template files into a temporary folder, loads them through the engine and
 * checks the objects that result. The Authored component offers its members by name through
 * Fields, and the JSON fills them, including refs given as paths or templates. Bad entries are put
 * in on purpose: a load must still succeed, leave defaults in their place and log a warning that
 * says where the trouble is.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// A plain struct, not a component: its own Fields lets the loader fill each entry of the spots
// list by name.
struct Spot {
    // This default is what remains when the file's value is refused.
    int rackType = 0;
    Ref<Transform> point;
    void Fields(FieldVisitor& v) {
        v("rackType", rackType);
        v("point", point);
    }
};
class Authored : public Behaviour<Authored> {
public:
    float speed = 1;
    std::string label;
    Vec3 offset{0};
    Ref<SceneObject> target;
    // Refers to a template rather than to an object in the scene; the file gives it as
    // {"template": ...} instead of a path.
    Ref<SceneObject> prefab;
    std::vector<Spot> spots;
    void Fields(FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("target", target);
        v("prefab", prefab);
        v("spots", spots);
    }
};
}  // namespace
// The "type" entries in the JSON below use this same name.
MINIMART_COMPONENT(Authored)

TEST(SceneFileTest, LoadsFieldsReferencesAndTemplatesAndReportsProblems) {
    testsupport::TempDir dir;
    std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/scenes");
    std::filesystem::create_directories(content + "/templates");
    // The target path "Lid" starts from the template's own root, so each instance can resolve it
    // within itself.
    std::ofstream(content + "/templates/Crate.json") << R"({"name": "Crate", "children": [{"name": "Lid", "position": [0, 0.5, 0]}],
        "components": [{"type": "Authored", "fields": {"target": "Lid"}}]})";
    std::ofstream(content + "/scenes/Test.json") << R"({"objects": [
        {"name": "Store", "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
            {"name": "Point", "position": [0, 0, 2]},
            {"name": "Ctl", "components": [{"type": "Authored", "fields": {
                "speed": 2.5, "label": "hi", "offset": [1, 2, 3], "target": "Store/Point",
                "prefab": {"template": "Crate"},
                "spots": [{"rackType": 3, "point": "Store/Point"}, {"rackType": "x", "point": "Store/Nope"}],
                "bogus": 1}},
              {"type": "NoSuchThing"}]}
        ]},
        {"template": "Crate", "name": "Crate", "position": [5, 0, 0], "fields": {"Authored": {"speed": 9}}}
    ]})";
    StandardEngine engine(EngineConfig{.contentDir = content, .dataDir = dir.file("data")});
    // Has to exist before the load, since the warnings checked below are logged during it.
    LogCapture log;
    // True in spite of the bad entries: a wrong field or an unknown component costs only itself.
    ASSERT_TRUE(engine.LoadScene("Test"));
    Scene& s = engine.activeScene();
    auto* a = s.FindPath("Store/Ctl")->GetComponent<Authored>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->label, "hi");
    EXPECT_EQ(a->offset, Vec3(1, 2, 3));
    EXPECT_EQ(a->target.Get(), s.FindPath("Store/Point"));
    ASSERT_EQ(a->spots.size(), 2u);
    EXPECT_EQ(a->spots[0].rackType, 3);
    EXPECT_EQ(a->spots[0].point.Get(), &s.FindPath("Store/Point")->transform());
    // The path Store/Nope leads nowhere, so the ref stays empty, while the entry keeps its place
    // in the list.
    EXPECT_FALSE(a->spots[1].point);
    ASSERT_TRUE(a->prefab);
    EXPECT_EQ(a->prefab->name, "Crate");
    EXPECT_FALSE(a->prefab->scene()->IsLive());  // the template itself never wakes
    // World placement through the rotated parent: local (0,0,2) turned 90 about Y is +X.
    EXPECT_NEAR(glm::distance(s.FindPath("Store/Point")->transform().position(), Vec3(3, 2, 3)), 0, 1e-4);

    SceneObject* crate = s.FindPath("Crate");
    ASSERT_NE(crate, nullptr);
    auto* ca = crate->GetComponent<Authored>();
    // The scene's entry sets speed to 9 for this instance, over the default of 1 that the template
    // leaves alone.
    EXPECT_FLOAT_EQ(ca->speed, 9);
    EXPECT_EQ(ca->target.Get(), s.FindPath("Crate/Lid"));  // into the instance, not the template

    // Each warning carries the object's path, the component, the field and, in a list, the index,
    // so an author can find the entry.
    for (const char* expected : {"Store/Ctl: Authored.spots[1].rackType: expected an integer",
                                 "Store/Ctl: Authored.spots[1].point: nothing at path \"Store/Nope\"",
                                 "Store/Ctl: Authored.bogus: no such field", "unknown component \"NoSuchThing\""})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, expected)) << expected;
    EXPECT_TRUE(log.Contains("Test.json"));

    // The scene loaded before must stay whole, so its object is looked up once more and compared
    // with the same component's owner.
    EXPECT_FALSE(engine.LoadScene("Missing"));
    EXPECT_EQ(engine.activeScene().FindPath("Store/Ctl"), a->Owner());  // a failed load leaves the scene
}

TEST(SceneFileTest, PersistentObjectsSurviveASceneLoad) {
    testsupport::TempDir dir;
    std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/scenes");
    std::ofstream(content + "/scenes/One.json") << R"({"objects": [{"name": "Sound"}, {"name": "Level"}]})";
    std::ofstream(content + "/scenes/Two.json") << R"({"objects": [{"name": "Other"}]})";
    StandardEngine engine(EngineConfig{.contentDir = content, .dataDir = dir.file("data")});
    engine.LoadScene("One");
    Ref<SceneObject> sound(engine.activeScene().FindPath("Sound"));
    Ref<SceneObject> level(engine.activeScene().FindPath("Level"));
    // Moves the object out of reach of the next load; it is found in the persistent scene
    // afterwards. Level gets no such call and serves as the contrast.
    DontDestroyOnLoad(sound);
    engine.Step(0.02f);
    engine.LoadScene("Two");
    EXPECT_TRUE(sound);
    // Checked with no Step after the load: the old scene's objects are already gone when LoadScene
    // returns.
    EXPECT_FALSE(level);
    EXPECT_NE(engine.activeScene().FindPath("Other"), nullptr);
    EXPECT_EQ(engine.persistentScene().FindPath("Sound"), sound.Get());
}

TEST(SceneFileTest, ANameOrComponentTypeThatIsNotATextSkipsThatEntryWithItsFile) {
    testsupport::TempDir dir;
    std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/scenes");
    std::filesystem::create_directories(content + "/templates");
    // The name is a list, not a text. Kept refers to this template below, so the error must be
    // logged without costing Kept itself.
    std::ofstream(content + "/templates/Odd.json") << R"({"name": ["Odd"], "components": []})";
    std::ofstream(content + "/scenes/Test.json") << R"({"objects": [
        {"name": 5, "children": [{"name": "Lost"}]},
        {"name": "Store", "components": [{"type": 7}, {"type": {"x": 1}}, {"type": "Authored", "fields": {"speed": 3, "spots": [{"rackType": 1e60}, {"rackType": 3000000000}, {"rackType": 2}]}}]},
        {"name": "Kept", "components": [{"type": "Authored", "fields": {"prefab": {"template": "Odd"}}}]}
    ]})";
    StandardEngine engine(EngineConfig{.contentDir = content, .dataDir = dir.file("data")});
    LogCapture log;
    ASSERT_TRUE(engine.LoadScene("Test"));
    Scene& s = engine.activeScene();
    // The child goes with the parent whose name was refused; it is not moved up to the root.
    EXPECT_EQ(s.FindPath("Lost"), nullptr);
    auto* a = s.FindPath("Store")->GetComponent<Authored>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 3);
    // Whole numbers beyond the int range are reported, not converted.
    ASSERT_EQ(a->spots.size(), 3u);
    // Both 1e60 and 3000000000 lie above the largest int, 2147483647, so the default 0 stays. The
    // entries are not dropped, which keeps the valid 2 at index 2.
    EXPECT_EQ(a->spots[0].rackType, 0);
    EXPECT_EQ(a->spots[1].rackType, 0);
    EXPECT_EQ(a->spots[2].rackType, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Authored.spots[0].rackType: expected an integer"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Authored.spots[1].rackType: expected an integer"));
    ASSERT_NE(s.FindPath("Kept"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Test.json: (root): name: the object's name must be a text"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Test.json: Store: components: a component's type must be a text"));
    EXPECT_TRUE(log.Contains("Odd.json"));
}
