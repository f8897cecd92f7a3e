// The store's authored content: the scene and templates load without a loader
// warning beyond components still to come, every reference in them points at
// something, and the facts the game depends on hold (shelf spot offers, the
// catalogue against the product templates, the layers of the street, the box).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/interaction/InteractableObjects.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

using json = nlohmann::json;
using platform::ComponentRegistry;
using platform::Engine;
using platform::StandardEngine;
using platform::EngineConfig;
using platform::LogCapture;
using platform::LogEntry;
using platform::LogLevel;

namespace {

// Asks a short-lived engine where its content lies, so tests that only read JSON look in the
// folder the engine itself loads from. An engine is built for each call, and so for each Template
// or TemplateExists.
std::string ContentDir() {
    StandardEngine e(EngineConfig{.dataDir = testsupport::TempDir().str()});
    return e.contentDir();
}

// A file that cannot be opened is a recorded failure and yields an empty object, so the test runs
// on. A file that opens but holds bad JSON makes json::parse throw, which ends the test.
json ReadJson(const std::string& path) {
    std::ifstream f(path);
    EXPECT_TRUE(f.good()) << path;
    if (!f.good()) return json::object();
    return json::parse(f);
}

// Reads the file anew and returns it by value. A pointer that Resolve takes from SceneDoc()
// directly lasts only to the end of that statement; keep the document in a variable to hold one
// longer.
json SceneDoc() {
    return ReadJson(ContentDir() + "/scenes/NewGamePlay.json");
}
json Template(const std::string& name) {
    return ReadJson(ContentDir() + "/templates/" + name + ".json");
}
// Opens the file itself instead of going through ReadJson, which would fail the test at once.
// RefCheck can then list the missing template with the place that names it.
bool TemplateExists(const std::string& name) {
    return std::ifstream(ContentDir() + "/templates/" + name + ".json").good();
}

// "A/B[1]/C" gives "A", "B[1]" and "C"; the index stays with its name for Resolve to take off. An
// empty path gives no segments, so Resolve returns null for it.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    std::stringstream ss(path);
    std::string s;
    while (std::getline(ss, s, '/')) out.push_back(s);
    return out;
}

// Follows a path of names ("A/B[1]/C") through a list of objects.
const json* Resolve(const json& roots, const std::string& path) {
    // The siblings that the next segment is looked up in. The result points into the caller's
    // roots, which must outlive it.
    const json* list = &roots;
    const json* found = nullptr;
    for (const std::string& seg : Split(path)) {
        std::string name = seg;
        int index = 0;
        // An index follows the name in brackets and counts from 0; without one the first object of
        // that name is meant. stoi stops at the closing bracket.
        if (auto b = seg.find('['); b != std::string::npos) {
            name = seg.substr(0, b);
            index = std::stoi(seg.substr(b + 1));
        }
        // Needed for each segment: otherwise a name that is missing would leave its parent here,
        // and the path would pass as resolved.
        found = nullptr;
        if (!list || !list->is_array()) return nullptr;
        // Counts only siblings of the wanted name, since the increment below runs after the name
        // has matched. "Customer[1]" is thus the second Customer, however many other objects stand
        // between the two.
        int seen = 0;
        for (const json& o : *list)
            if (o.value("name", std::string()) == name && seen++ == index) {
                found = &o;
                break;
            }
        if (!found) return nullptr;
        // An object without children leaves no list, so a path that goes on below it fails at the
        // next segment.
        list = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return found;
}

// Returns the first component of that type, or null. Callers that dereference the result at once
// rely on the content having it.
const json* FindComponent(const json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (const json& c : o["components"])
        if (c.value("type", std::string()) == type) return &c;
    return nullptr;
}

// Returns a copy, so it may be called on a temporary document. A missing component gives an empty
// object, in which a lookup by key yields null: comparing that with a number fails the
// expectation, while converting it to one throws.
json Fields(const json& o, const std::string& type) {
    const json* c = FindComponent(o, type);
    return c && c->contains("fields") ? (*c)["fields"] : json::object();
}

// Game components whose text fields are references (objects or components by
// path), apart from the names below, which are sprites and clips.
const std::set<std::string> kGameComponents = {
    "GameManager", "UIManager",   "InteractableObjects", "ShelfManager",
    "Product",     "ProductLIst", "ShopLevelData",       "ProductWaitingSlider",
    "BuyButton",   "ShopManager", "PlayerInteract",      "CashierTable",
    "TrashBin",    "Door",        "BoxScript",           "GetCashTrigger",
    "ShelfBuyer",  "Collectable", "MyLayerCulling"};
// These names are skipped both as direct fields and inside nested objects. initialboxitems holds
// product names, which the catalogue test looks up instead.
const std::set<std::string> kNotReferences = {"productSprite",    "shelficonSprite",    "CashIon",
                                              "btnImageSelected", "btnImageUnselected", "initialboxitems"};

// Gathers the broken references instead of failing on the first, so one run names them all.
struct RefCheck {
    std::vector<std::string> broken;
    // Goes by the shape of the value: a string is a path, an array or plain object is searched
    // further, an object with a "template" key names a template file, and numbers, booleans and
    // null are passed over. For a ProductLIst entry, productPrefab is reported as
    // "ProductLIst.products.productPrefab".
    void Value(const json& roots, const std::string& where, const std::string& field, const json& v) {
        if (v.is_string()) {
            std::string p = v.get<std::string>();
            // "." means the object itself and an empty string a reference left unset; neither has
            // a path to follow.
            if (p == "." || p.empty()) return;
            if (!Resolve(roots, p)) broken.push_back(where + " " + field + ": " + p);
        } else if (v.is_array()) {
            for (const json& e : v) Value(roots, where, field, e);
        } else if (v.is_object() && v.contains("template")) {
            // This case must come before the plain object below, which would take the template's
            // name for a path in the scene. Only the file's existence is checked here; its insides
            // are walked when TemplateNames lists it.
            if (!TemplateExists(v["template"].get<std::string>()))
                broken.push_back(where + " " + field + ": template " + v["template"].dump());
        } else if (v.is_object()) {
            for (auto& [k, e] : v.items())
                if (!kNotReferences.count(k)) Value(roots, where, field + "." + k, e);
        }
    }
    // Every object below `o`: game component references and button/slider bindings.
    void Tree(const json& roots, const json& o, const std::string& path) {
        if (o.contains("components"))
            for (const json& c : o["components"]) {
                std::string type = c.value("type", std::string());
                if (!c.contains("fields")) continue;
                for (auto& [k, v] : c["fields"].items()) {
                    // Other components are left out because their strings may be any text, not
                    // paths. Their bindings are still checked below.
                    if (kGameComponents.count(type) && !kNotReferences.count(k))
                        Value(roots, path, type + "." + k, v);
                    // Bindings are known by their shape, a list of calls with a method and a
                    // target, so a button or slider needs no entry in kGameComponents.
                    if (v.is_array())
                        for (const json& call : v)
                            if (call.is_object() && call.contains("method") && call.contains("target"))
                                Value(roots, path, type + "." + k + " target", call["target"]);
                }
            }
        // The reported path carries no index, so siblings of the same name show the same place in
        // the list of broken references.
        if (o.contains("children"))
            for (const json& ch : o["children"])
                Tree(roots, ch, path + "/" + ch.value("name", std::string()));
    }
};

std::vector<std::string> TemplateNames() {
    // Fields copies what it finds, so gm stays valid after the temporary scene document is gone.
    json gm = Fields(*Resolve(SceneDoc()["objects"], "GameManager"), "GameManager");
    std::vector<std::string> out;
    // The two lists hold one template per entry, the four fields below a single one each. A
    // template that hangs on neither is not walked by the tests that use these names.
    for (const char* list : {"shelfPrefabs", "product"})
        for (const json& t : gm[list]) out.push_back(t["template"].get<std::string>());
    for (const char* one : {"boxPrefab", "productList", "waitingProductForInstantiat", "shopLevelData"})
        out.push_back(gm[one]["template"].get<std::string>());
    return out;
}

// Loads the real store without its loader lines on stderr and runs its first frame.
bool LoadTheStore(Engine& engine) {
    platform::Log::SetStderr(false);
    bool loaded = engine.LoadScene("NewGamePlay");
    platform::Log::SetStderr(true);
    if (loaded) engine.Step(0.02f);
    return loaded;
}

}  // namespace

TEST(StoreContent, EveryReferenceInTheSceneAndTemplatesPointsAtSomething) {
    json scene = SceneDoc();
    RefCheck check;
    // Paths in the scene start at its top level, so every object is checked against the same
    // roots, however deep it lies.
    for (const json& o : scene["objects"]) check.Tree(scene["objects"], o, o.value("name", std::string()));
    for (const std::string& name : TemplateNames()) {
        json t = Template(name);
        EXPECT_EQ(t.value("name", std::string()), name) << "a template's root bears the template's name";
        // References in a template start at its root: wrap it so that "." and its
        // children resolve as paths.
        json roots = t.contains("children") ? t["children"] : json::array();
        check.Tree(roots, t, name);
    }
    EXPECT_TRUE(check.broken.empty()) << [&] {
        std::string s;
        for (auto& b : check.broken) s += b + "\n";
        return s;
    }();
}

TEST(StoreContent, TheStoreLoadsWithNoLoaderWarningButComponentsStillToCome) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    // Stands before the load so that the loader's lines are among its entries, which the loop at
    // the end judges one by one.
    LogCapture log;
    platform::Log::SetStderr(false);
    bool loaded = engine.LoadScene("NewGamePlay");
    // Names are collected first and judged later, once the log goes to stderr again. Fetching the
    // templates while the capture is up lets warnings raised here be judged with those of the
    // scene.
    std::vector<std::string> missing;
    for (const std::string& name : TemplateNames())
        if (!engine.templates().Get(name)) missing.push_back(name);
    // Comes before the first ASSERT, which leaves the test at once and would keep stderr off for
    // the tests that run after this one.
    platform::Log::SetStderr(true);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(missing.empty()) << missing.front();
    for (const LogEntry& e : log.entries()) {
        if (e.level == LogLevel::Debug) continue;
        const std::string& m = e.message;
        if (m.find("content/") == std::string::npos) continue;  // not a loader line
        // Accepted until the store's components land: components not yet registered,
        // their fields, and references to them.
        bool pending = false;
        // Each key is the text just before a component's type, which ends at the next quote or
        // space: from unknown component "Foo" the name taken is Foo. The line is accepted only if
        // the registry does not know that type, so a complaint about a registered component fails.
        for (auto& [type, _] : std::map<std::string, int>{{"unknown component \"", 0}, {" has no ", 0}}) {
            auto at = m.find(type);
            if (at == std::string::npos) continue;
            std::string rest = m.substr(at + type.size());
            std::string comp = rest.substr(0, rest.find_first_of("\" "));
            pending = ComponentRegistry::Get().Find(comp) == nullptr;
        }
        // The verdict here replaces the one above. In "... ShelfManager.foo: no such field" the
        // type lies between the last space and the last dot before the phrase. If no space comes
        // before it, npos + 1 wraps to 0 and the type starts the line.
        if (m.find(": no such field") != std::string::npos) {
            auto dot = m.rfind('.', m.find(": no such field"));
            auto start = m.rfind(' ', dot) + 1;
            std::string comp = m.substr(start, dot - start);
            // Only the game's own controllers are still growing their field tables.
            pending = kGameComponents.count(comp) > 0;
        }
        EXPECT_TRUE(pending) << m;
    }
}

TEST(StoreContent, OneShelfSpotPerRackTypeAndOnlyTheFirstOneIsForANewStore) {
    json scene = SceneDoc();
    const json* spots = Resolve(scene["objects"], "Store/ShelfSpots");
    ASSERT_NE(spots, nullptr);
    std::set<int> ids, racks;
    int openAtStart = 0;
    for (const json& s : (*spots)["children"]) {
        json f = Fields(s, "InteractableObjects");
        EXPECT_EQ(f["type"], 7);
        ids.insert(f["spawnerID"].get<int>());
        // The rack type is read from the unit the spot offers, so this also ties each spot to a
        // template that exists.
        json unit = Template(f["shelf"]["template"].get<std::string>());
        racks.insert(Fields(unit, "ShelfManager")["rackType"].get<int>());
        int price = f["shelfPrice"], level = f["requiedLevel"];
        EXPECT_GT(price, 0);
        EXPECT_GE(level, 1);
        EXPECT_FALSE(f["shelficonSprite"].get<std::string>().empty());
        EXPECT_NE(Resolve(scene["objects"], f["posToSpawn"].get<std::string>()), nullptr);
        // A new store has 300 at level 1.
        if (level <= 1) {
            // Levels are at least 1 by the check above, so this counts the spots of level 1
            // exactly.
            ++openAtStart;
            EXPECT_LE(price, 300) << "the first shelf unit is affordable at the first start";
        }
    }
    EXPECT_EQ(ids.size(), 6u) << "spot ids are unique";
    EXPECT_EQ(racks, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(openAtStart, 1);
}

TEST(StoreContent, ShelfTemplatesAreInRackTypeOrderWithSectionsSlotsAndLabels) {
    json gm = Fields(*Resolve(SceneDoc()["objects"], "GameManager"), "GameManager");
    ASSERT_EQ(gm["shelfPrefabs"].size(), 6u);
    // The place in shelfPrefabs must equal the unit's rackType, so a new unit or a reordering has
    // to change both together.
    for (int i = 0; i < 6; ++i) {
        std::string name = gm["shelfPrefabs"][i]["template"];
        json unit = Template(name);
        json sm = Fields(unit, "ShelfManager");
        EXPECT_EQ(sm["rackType"], i) << name;
        EXPECT_GT(sm["wallOffset"].get<float>(), 0.0f) << name;
        EXPECT_FALSE(sm["shelfPositions"].empty()) << name;
        json roots = unit["children"];
        ASSERT_FALSE(sm["shelfList"].empty()) << name;
        for (const json& path : sm["shelfList"]) {
            const json* sec = Resolve(roots, path.get<std::string>());
            // Has to stop the test, as the section is dereferenced just below.
            ASSERT_NE(sec, nullptr) << name << " " << path;
            json f = Fields(*sec, "InteractableObjects");
            EXPECT_EQ(f["type"], 1);
            EXPECT_GE(f["productsPlaceHolderShelf"].size(), 8u) << name;
            for (const char* k : {"highLight", "priceTag", "icon"})
                EXPECT_TRUE(f.contains(k)) << name << " " << k;
            EXPECT_EQ(sec->value("layer", 0), 6) << "sections are targets";
        }
    }
}

TEST(StoreContent, TheCatalogueCoversEveryProductTemplateOnce) {
    json gm = Fields(*Resolve(SceneDoc()["objects"], "GameManager"), "GameManager");
    json cat = Fields(Template(gm["productList"]["template"]), "ProductLIst");
    std::map<std::string, json> entries;
    for (const json& e : cat["products"]) {
        std::string n = e["productPrefab"]["template"];
        EXPECT_FALSE(entries.count(n)) << "twice in the catalogue: " << n;
        entries[n] = e;
    }
    std::set<int> kinds;
    ASSERT_GE(gm["product"].size(), 18u);
    // With every product found in the catalogue below, equal counts leave no entry over, as long
    // as the product list names none twice.
    EXPECT_EQ(entries.size(), gm["product"].size());
    for (const json& t : gm["product"]) {
        std::string n = t["template"];
        ASSERT_TRUE(entries.count(n)) << n << " is not in the catalogue";
        const json& e = entries[n];
        // The three prices must keep cost < picked <= market. A cost of 2 and a picked price of 3
        // pass only with a market price of 3 or more.
        float cost = e["productOriginalPrice"], market = e["productMarketPrice"],
              pick = e["productPickedPrice"];
        EXPECT_GT(cost, 0.0f) << n;
        EXPECT_GT(market, cost) << n;
        EXPECT_GT(pick, cost) << n << " sells at a profit by default";
        EXPECT_LE(pick, market) << n;
        // Icons are found by name: the template "Chips" needs the sprite "Chips icon".
        EXPECT_EQ(e["productSprite"], n + " icon");
        json tmpl = Template(n);
        json p = Fields(tmpl, "Product");
        EXPECT_EQ(p["p_type"], e["productType"]) << n;
        kinds.insert(e["productType"].get<int>());
        // Only products that have landed on the counter react to taps.
        EXPECT_EQ((*FindComponent(tmpl, "BoxCollider")).value("enabled", true), false) << n;
        const json* mesh = Resolve(tmpl["children"], p["Outline"].get<std::string>());
        ASSERT_NE(mesh, nullptr) << n;
        // A missing "enabled" counts as true, so the template has to say false outright for the
        // outline to start off.
        EXPECT_EQ((*FindComponent(*mesh, "Outline")).value("enabled", true), false) << n;
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));
    ASSERT_EQ(gm["initialboxitems"].size(), 2u);
    for (const json& n : gm["initialboxitems"]) EXPECT_TRUE(entries.count(n.get<std::string>())) << n;
}

TEST(StoreContent, TheBoxHasNineSlotsItsLidClipsAndABody) {
    json box = Template("Box");
    EXPECT_EQ(box["tag"], "Box");
    json f = Fields(box, "InteractableObjects");
    EXPECT_EQ(f["type"], 0);
    EXPECT_EQ(f["productsPlaceHolderBox"].size(), 9u);
    EXPECT_NE(FindComponent(box, "Rigidbody"), nullptr);
    std::set<std::string> clips;
    json anim = Fields(box, "Animation");
    for (const json& c : anim["clips"]) clips.insert(c["name"].get<std::string>());
    EXPECT_TRUE(clips.count("Open") && clips.count("Close_0"));
}

TEST(StoreContent, StreetObjectsAreOnTheLayersTheCameraViewDistancesName) {
    json scene = SceneDoc();
    const std::map<std::string, int> layerOf = {
        {"Ground", 13},       {"Pavement", 13},   {"Road", 13},     {"FarPavement", 13}, {"Curb", 13},
        {"RoadMarkings", 13}, {"House", 15},      {"Sidewall", 15}, {"Car", 12},         {"Pedestrian", 9},
        {"StreetLamp", 14},   {"StreetTree", 14}, {"Bench", 14},    {"Hydrant", 14},     {"StreetBin", 14},
        {"RoadEast", 13},     {"RoadWest", 13}};
    const json* street = Resolve(scene["objects"], "Street");
    ASSERT_NE(street, nullptr);
    std::set<std::string> seen;
    for (const json& o : (*street)["children"]) {
        // The people walking the far pavement are drawn by their limbs, under a root that walks.
        if (!FindComponent(o, "MeshRenderer") && !FindComponent(o, "NavMeshAgent")) continue;
        std::string n = o["name"];
        ASSERT_TRUE(layerOf.count(n)) << "street object without a layer rule: " << n;
        EXPECT_EQ(o.value("layer", 0), layerOf.at(n)) << n;
        seen.insert(n);
    }
    // Keeps the loop above from passing on an empty street, where it would have nothing to check.
    for (const char* n : {"Ground", "Road", "House", "Car", "Pedestrian", "StreetLamp"})
        EXPECT_TRUE(seen.count(n)) << n;
    json cull = Fields(*Resolve(scene["objects"], "Player/CamHolder/MainCamera"), "MyLayerCulling");
    for (const char* k : {"ground", "padestrian", "prop", "building", "traffic"})
        EXPECT_GT(cull[k].get<float>(), 0) << k;
}

TEST(StoreContent, DeskBoardDoorsAndWallsAreWhereTheGameLooksForThem) {
    json scene = SceneDoc();
    json roots = scene["objects"];
    json desk = Fields(*Resolve(roots, "Store/Desk"), "InteractableObjects");
    EXPECT_EQ(desk["type"], 2);
    EXPECT_GE(desk["productsPlaceHolderDesk"].size(), 4u);
    EXPECT_GE(desk["customerPlaceHolderDesk"].size(), 6u);
    json board = Fields(*Resolve(roots, "Store/Board"), "InteractableObjects");
    EXPECT_EQ(board["type"], 3);
    EXPECT_EQ(Fields(*Resolve(roots, board["animatorDoor"].get<std::string>()), "Animator")["controller"],
              "MainDoor");
    EXPECT_FALSE(Resolve(roots, "Store/Board")->contains("rotation"))
        << "the board turns to (0, 180, 0) to open";
    EXPECT_EQ(Fields(*Resolve(roots, "Store/BackRoom/BackDoor"), "InteractableObjects")["type"], 6);
    EXPECT_EQ(Fields(*Resolve(roots, "Store/BackRoom/FreeCash"), "InteractableObjects")["type"], 8);
    // Shelf units stand against walls on layers 8 and 10, the player's cover mask.
    json pi = Fields(*Resolve(roots, "Player"), "PlayerInteract");
    // 1280 is 256 + 1024, the bits 1 << 8 and 1 << 10, which are the two wall layers expected
    // below.
    EXPECT_EQ(pi["coverMask"], 1280);
    std::set<int> wallLayers;
    for (const json& o : (*Resolve(roots, "Store"))["children"])
        if (o["name"].get<std::string>().rfind("Wall", 0) == 0 || o["name"] == "Partition")
            wallLayers.insert(o.value("layer", 0));
    EXPECT_EQ(wallLayers, (std::set<int>{8, 10}));
    // Every interactable's collider is on a layer the view ray looks at.
    int mask = pi["targetLayer"];
    // The mask has one bit per layer: an object on layer 6 needs bit 64. An object without a layer
    // counts as on layer 0.
    for (const char* p : {"Store/Desk", "Store/Board", "Store/BackRoom/BackDoor", "Store/BackRoom/FreeCash",
                          "Store/ShelfSpots/ShelfSpot[0]"})
        EXPECT_TRUE(mask & (1 << Resolve(roots, p)->value("layer", 0))) << p;
}

// Walks through the real store with the scenario runner: a first visit (the offers at two
// shelf spots, the board, the back room door, the free-cash kiosk, the desk focus and leave)
// and stocking the first shelf unit from a starting box.
TEST(StoreContent, ScenariosOnTheRealStoreFindEverythingWhereTheStepsLookForIt) {
    for (const char* file : {"FirstVisit.json", "StockTheFirstShelf.json"}) {
        SCOPED_TRACE(file);
        // Each scenario has its own folder and engine, so the first leaves nothing behind for the
        // second. The folder is declared first and so outlives the engine that writes to it.
        testsupport::TempDir dir;
        StandardEngine engine(EngineConfig{.dataDir = dir.str()});
        ASSERT_TRUE(LoadTheStore(engine));
        scenario::Runner runner(engine, 0.02f, dir.str());
        scenario::Result r = runner.Run(ReadJson(std::string(MINIMART_TEST_DATA) + "/" + file));
        EXPECT_TRUE(r.ok) << r.message;
    }
}

TEST(StoreContent, ShelfPriceTagsAreWorldCanvasesThatReadFromTheAisle) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    for (const char* name :
         {"GrossraySmall", "GrossrayLarge", "Fruit", "Vegetable", "FridgeSmall", "FridgeLarge"}) {
        SCOPED_TRACE(name);
        platform::SceneObject* tpl = engine.templates().Get(name);
        ASSERT_NE(tpl, nullptr);
        platform::SceneObject* unit = engine.Instantiate(*tpl);
        auto sections = unit->GetComponentsInChildren<InteractableObjects>();
        ASSERT_FALSE(sections.empty());
        for (InteractableObjects* s : sections) {
            ASSERT_TRUE(s->priceTag.Get());
            auto* canvas = s->priceTag.Get()->gameObject().GetComponentInParent<platform::Canvas>();
            ASSERT_NE(canvas, nullptr);
            // The facing check that follows compares unit vectors: below -0.99 they may be at most
            // about 8 degrees away from exactly opposite.
            EXPECT_TRUE(canvas->IsWorld());
            // A world canvas reads from the side its forward points away from: the aisle.
            EXPECT_LT(glm::dot(canvas->transform().forward(), unit->transform().forward()), -0.99f);
            // Measured in the section's own space, so the result does not depend on where the unit
            // stands or how it is turned.
            EXPECT_GT(s->transform().InverseTransformPoint(canvas->transform().position()).z, 0.1f)
                << "in front of its section's products";
        }
    }
}

// The controls at the desk never cover one another, on wide and on square screens: the
// Interact circle, Leave Desk and Open / Close while the player serves, and with a payment
// panel open the panel beside them (its CASH / CARD badge sits in its corner on purpose).
TEST(StoreContent, TheDeskControlsNeverCoverOneAnother) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    ASSERT_TRUE(LoadTheStore(engine));
    auto rectOf = [&](const std::string& path) {
        platform::SceneObject* o = scenario::FindObject(engine, path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<platform::RectTransform>()->screenRect : platform::Vec4(0);
    };
    // Rects are x, y, width, height. The comparisons are strict, so controls that only touch pass:
    // one from 0 to 100 and the next starting at 100 do not overlap.
    auto overlap = [](const platform::Vec4& a, const platform::Vec4& b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    // Each inner list is a set of controls shown at the same time, and only controls of the same
    // list are compared. A new control at the desk must be added to each view it appears in.
    const std::vector<std::vector<std::string>> views = {
        {"HUD/InteractButton", "HUD/LeaveDeskButton", "HUD/OpenShopButton", "HUD/MoneyPanel", "HUD/ClockPanel"},
        {"HUD/InteractButton", "HUD/OpenShopButton", "HUD/CashierChange", "HUD/MoneyPanel"},
        {"HUD/InteractButton", "HUD/OpenShopButton", "HUD/CashierCard", "HUD/MoneyPanel"},
    };
    for (const glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        platform::RenderSystem::Of(engine)->SetScreenSize(screen);
        for (const auto& shown : views) {
            for (const std::string& path : shown) scenario::FindObject(engine, path)->SetActive(true);
            // No frame runs between showing the controls and reading their rects, so the layout is
            // done by hand; otherwise the rects could be those of the last screen size or view.
            platform::UISystem::Of(engine)->Layout();
            for (size_t i = 0; i < shown.size(); ++i) {
                platform::Vec4 a = rectOf(shown[i]);
                EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.z <= screen.x && a.y + a.w <= screen.y) << shown[i];
                // Starting at i + 1 takes each pair once: the five controls of the first view make
                // ten pairs.
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(overlap(a, rectOf(shown[j]))) << shown[i] << " and " << shown[j];
            }
            // Hides this view's controls again so that the next one starts without them; those it
            // shares, such as the money panel, are switched on anew.
            for (const std::string& path : shown) scenario::FindObject(engine, path)->SetActive(false);
        }
    }
}
