/*
 * Builds a playable store in code: the options shape the templates, the templates become the
 * prefabs of a GameManager, and a UIManager and a PlayerInteract are wired by hand to the objects
 * they work on. Build must run before a helper that reaches the engine, the manager or the player,
 * and Start adds the first frame to it. After that a test places units, aims the player and steps
 * frames, then reads the outcome from the live objects or from the JSON files in the data folder.
 * The folder outlives each engine, so saved state passes to the next run through its files.
 */
#pragma once
// A small store built in code for the tests of saving, carrying and stocking: a floor,
// walls on layers 8 and 10, a pillar on the default layer, the player with its camera
// and hold points, a HUD with the throw button and the level display, the controller
// with its templates (six shelf units of two sections by four slots, a box of nine
// slots, three products in a catalogue) and the delivery point. Restart() ends the
// engine and starts a new one on the same data folder: the next run of the game.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "game/core/GameManager.h"
#include "game/core/ProductLIst.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/weather/WeatherClock.h"

namespace testsupport {

// Shared by the box template, the shelf sections and the player's target mask, so all three change
// together. Floor, walls, pillar and the body of a shelf unit are on other layers.
constexpr int kTargetLayer = 6;

// Build reads these when it defines the templates and the scene, so a change shows only after the
// next Build, Start or Restart. The exception is frameTime, which is read again at each step.
struct StoreOptions {
    std::vector<std::string> initialBoxes{"Cola", "Chips"};
    // Slots are laid out three to a row around the middle of the box for nine; more slots add rows
    // towards +z. A tenth slot would lie at z = 0.24, outside the collider, which ends at 0.2.
    int boxSlots = 9;
    int sectionSlots = 4;
    int sections = 2;
    bool withSound = false;
    bool backgroundSaves = false;  // as the game writes: a writer thread, commits at the end of each frame
    float frameTime = 0.02f;       // of every frame Start, Frames and Seconds step
};

// The raw pointers point at objects the engine owns, and Build destroys that engine before making
// the next. Pointers a test copied out before a Restart are therefore dangling afterwards and must
// be read again from the members.
class StockingStore {
public:
    // Declared before the engine so that it is destroyed after it: members go in reverse order,
    // and the folder still exists while the engine shuts down.
    TempDir dir;
    StoreOptions options;
    std::unique_ptr<platform::Engine> engine;
    GameManager* gm = nullptr;
    PlayerInteract* player = nullptr;
    UIManager* ui = nullptr;
    platform::SceneObject* floor = nullptr;
    platform::SceneObject* throwButton = nullptr;
    platform::SceneObject* takeBackButton = nullptr;
    platform::SceneObject* interactButton = nullptr;
    platform::SceneObject* hintPanel = nullptr;
    platform::Text* hintText = nullptr;
    platform::SceneObject* saveProblemPanel = nullptr;
    platform::Text* saveProblemText = nullptr;
    platform::SceneObject* levelUp = nullptr;
    platform::Text* levelText = nullptr;
    platform::Slider* levelSlider = nullptr;

    std::string ShelvesFile() const { return dir.file("shelvesData.json"); }
    std::string GameFile() const { return dir.file("gamedata.json"); }
    std::string BoxesFile() const { return dir.file("boxdata.json"); }
    // A file that cannot be read gives JSON null, so a test can tell "nothing saved" with
    // is_null(). Text that is not valid JSON throws from parse instead.
    static nlohmann::json ReadJson(const std::string& path) {
        std::string text;
        if (!platform::ReadFile(path, text)) return nullptr;
        return nlohmann::json::parse(text);
    }
    static void WriteText(const std::string& path, const std::string& text) {
        platform::WriteFileAtomically(path, text);
    }
    // A shelves file of units 3 m apart along x, facing -z at z = 3 (their sections' fronts
    // look at a player standing south of them): one list of section records per unit.
    void WriteUnits(const std::vector<std::vector<nlohmann::json>>& units) const {
        // Starts as an array so that no units still writes an empty list rather than null.
        nlohmann::json list = nlohmann::json::array();
        float x = 0;
        for (const auto& secs : units) {
            // Every unit gets shelfId 0, and x runs 0, 3, 6 and so on in list order. The yaw of
            // 180 turns the sections, which sit on the +z side of their template, towards -z.
            list.push_back({{"position", {{"x", x}, {"y", 0}, {"z", 3}}},
                            {"rotation", {{"x", 0}, {"y", 180}, {"z", 0}}},
                            {"shelfId", 0},
                            {"interactableObjects", secs}});
            x += 3;
        }
        WriteText(ShelvesFile(), nlohmann::json{{"shelfData", list}}.dump());
    }

    // Builds the store and runs its first frame (the start-up sequence). `beforeStart`
    // runs after the objects exist and before that frame.
    void Start(const std::function<void()>& beforeStart = {}) {
        // beforeStart is the last chance to write files or change objects ahead of the first
        // frame.
        Build(beforeStart);
        engine->Step(options.frameTime);
    }
    // The same without the first frame.
    void Build(const std::function<void()>& beforeStart = {}) {
        gm = nullptr;
        player = nullptr;
        ui = nullptr;
        // The old engine must be gone before the new one is created on the same data folder,
        // otherwise two would hold it at once.
        engine.reset();
        platform::EngineConfig cfg{.seed = 3, .dataDir = dir.str()};
        cfg.backgroundSaves = options.backgroundSaves;
        engine = std::make_unique<platform::StandardEngine>(cfg);
        // Templates come first because BuildScene looks up the racks, products, box and catalogue
        // by name.
        DefineTemplates();
        BuildScene();
        if (beforeStart) beforeStart();
    }
    void Restart(const std::function<void()>& beforeStart = {}) { Start(beforeStart); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(options.frameTime);
    }
    // Rounds to the nearest whole frame, since plain truncation could lose one to float error: 1 s
    // at 0.02 gives 50.5, cut to 50. Less than half a frame runs none.
    void Seconds(float s) { Frames(int(s / options.frameTime + 0.5f)); }

    // Entries whose object is gone are skipped, so an index here can differ from the index in
    // Deliveredboxes. The order is kept.
    std::vector<InteractableObjects*> Boxes() const {
        std::vector<InteractableObjects*> out;
        for (auto& b : gm->Deliveredboxes)
            if (b) out.push_back(b.Get());
        return out;
    }
    // Units count in the order of the manager's list, sections from the lowest up. An index out of
    // range throws instead of reading past the end.
    InteractableObjects* Section(size_t unit, size_t section) const {
        return gm->shelfes.at(unit)->shelfList.at(section)->GetComponent<InteractableObjects>();
    }
    // Gives the component on the template itself, not on a unit in the scene. The index equals the
    // template's rackType because BuildScene adds the racks in order; a negative one turns into a
    // huge size_t and throws.
    ShelfManager* Prefab(int rack) const { return gm->shelfPrefabs.at(size_t(rack)).Get(); }

    // Puts a unit of that rack type at a place without saving (a unit the scene had).
    ShelfManager* PlaceUnit(int rack, const platform::Vec3& at, float yaw = 0) {
        platform::SceneObject* o =
            platform::Instantiate(Prefab(rack)->gameObject(), at, platform::QuatFromEuler({0, yaw, 0}));
        auto* sm = o->GetComponent<ShelfManager>();
        // Registering the unit by hand is what lets Section and the manager find it; it goes last
        // in the list.
        gm->shelfes.push_back(sm);
        return sm;
    }

    // Aims the player at an object: stands `distance` in front of it on the side its
    // forward axis points to, looking at it, and runs a frame so the targeting sees it.
    void Aim(platform::SceneObject& target, float distance = 1.2f) {
        // Only the horizontal part of the forward axis counts, and a target facing straight up or
        // down falls back to -z. The camera ends at the target's own height, so the player may be
        // moved below the floor. Example: the lowest section of a unit at (0, 0, 3) with yaw 180
        // is at (0, 0.5, 2.8); the camera goes to (0, 0.5, 1.6) and the player, 0.6 lower, to (0,
        // -0.1, 1.6).
        platform::Transform& t = target.transform();
        platform::Vec3 f = t.forward();
        f.y = 0;
        f = glm::length(f) > 0 ? glm::normalize(f) : platform::Vec3(0, 0, -1);
        platform::Vec3 eye = t.position() + f * distance;
        platform::Transform& camT = player->cam->transform();
        // Measured before the move. The camera sits straight above the player, so the turn made by
        // Look does not shift it away from the eye point.
        platform::Vec3 camOffset = camT.position() - player->transform().position();
        player->transform().SetPosition(eye - camOffset);
        Look(t.position());
        Frames(1);
    }
    // The body takes only the yaw and the camera the full direction. The point must not be
    // straight above or below the camera, as the flat vector would then have no length to
    // normalize. No frame is run, so targeting notices at the next step.
    void Look(const platform::Vec3& point) {
        platform::Transform& camT = player->cam->transform();
        platform::Vec3 d = point - camT.position();
        platform::Vec3 flat(d.x, 0, d.z);
        // The player turns first: the camera is its child, and turning the body afterwards would
        // carry the camera off the point.
        player->transform().SetRotation(platform::LookRotation(glm::normalize(flat)));
        camT.SetRotation(platform::LookRotation(glm::normalize(d)));
    }
    // The player stands at `at` and looks horizontally along yaw (degrees).
    void Face(const platform::Vec3& at, float yaw) {
        player->transform().SetPosition(at);
        player->transform().SetRotation(platform::QuatFromEuler({0, yaw, 0}));
        // The identity rotation drops any pitch an earlier Look or Aim left on the camera.
        player->cam->transform().SetLocalRotation(platform::Quat(1, 0, 0, 0));
    }

private:
    using Json = nlohmann::json;

    // Makes the JSON of one template child. Keys in `extra` are copied over the name, so a "name"
    // there would win.
    static Json Obj(const std::string& name, Json extra = Json::object()) {
        Json j = {{"name", name}};
        for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
        return j;
    }

    // References inside a template are paths from its root, "." being the root itself, and an
    // index in brackets picks among siblings of the same name. The paths and the children are
    // built in the same loops so that their counts agree.
    void DefineTemplates() {
        platform::TemplateLibrary& lib = engine->templates();
        struct P {
            const char* name;
            int type;
            float cost, price;
        } products[] = {{"Cola", 0, 1.5f, 2.5f}, {"Chips", 0, 1.0f, 1.75f}, {"Apple", 1, 0.5f, 0.8f}};
        Json entries = Json::array();
        for (auto& p : products) {
            lib.Define(p.name,
                       {{"name", p.name},
                        {"components",
                         {{{"type", "Product"}, {"fields", {{"meshObj", "Mesh"}, {"p_type", p.type}}}}}},
                        {"children", {Obj("Mesh")}}});
            // The market price is 1.2 times the picked one: Cola costs 1.5, has a market price of
            // 3 and sells at 2.5.
            entries.push_back({{"productPrefab", {{"template", p.name}}},
                               {"productSprite", std::string(p.name) + "Icon"},
                               {"productOriginalPrice", p.cost},
                               {"productMarketPrice", p.price * 1.2f},
                               {"productPickedPrice", p.price},
                               {"productType", p.type}});
        }
        lib.Define("Catalogue",
                   {{"name", "Catalogue"},
                    {"components", {{{"type", "ProductLIst"}, {"fields", {{"products", entries}}}}}}});

        Json slots = Json::array(), slotRefs = Json::array();
        for (int i = 0; i < options.boxSlots; ++i) {
            // i % 3 is the column and the integer division i / 3 the row: slot 5 has column 2 and
            // row 1, so x = 0.15 and z = 0.
            slots.push_back(Obj("Slot", {{"position", {0.15 * (i % 3) - 0.15, 0.1, 0.12 * (i / 3) - 0.12}}}));
            slotRefs.push_back("Slots/Slot[" + std::to_string(i) + "]");
        }
        lib.Define(
            "Box",
            {{"name", "Box"},
             {"tag", "Box"},
             {"layer", kTargetLayer},
             {"components",
              {{{"type", "Rigidbody"}, {"fields", {{"mass", 2}}}},
               {{"type", "BoxCollider"}, {"fields", {{"size", {0.6, 0.4, 0.4}}, {"center", {0, 0.2, 0}}}}},
               {{"type", "Animation"},
                {"fields",
                 {{"clips",
                   {{{"name", "Open"}, {"clip", "BoxLidOpen"}},
                    {{"name", "Close_0"}, {"clip", "BoxLidClose"}}}}}}},
               {{"type", "InteractableObjects"},
                {"fields",
                 {{"type", 0}, {"productsPlaceHolderBox", slotRefs}, {"meshObj", "Mesh"}, {"anim", "."}}}}}},
             {"children",
              {Obj("Mesh", {{"position", {0, 0.2, 0}}}),
               Obj("Lid", {{"position", {0, 0.4, -0.2}}, {"children", {Obj("LidPanel")}}}),
               Obj("Slots", {{"children", slots}})}}});

        // The six racks differ only in name, rackType and product type. Rack 2 alone has type 1,
        // the type of Apple; the others have type 0, like Cola and Chips.
        for (int rack = 0; rack < 6; ++rack) {
            Json sections = Json::array(), sectionRefs = Json::array();
            for (int s = 0; s < options.sections; ++s) {
                std::string path = "Model/Section[" + std::to_string(s) + "]";
                Json secSlots = Json::array(), secRefs = Json::array();
                for (int i = 0; i < options.sectionSlots; ++i) {
                    // Four slots come out centred, at x = -0.375, -0.125, 0.125 and 0.375. Further
                    // slots extend to the right only, and a fifth at 0.625 passes the collider's
                    // edge at 0.6.
                    secSlots.push_back(Obj("Slot", {{"position", {0.25 * i - 0.375, 0.05, 0}}}));
                    secRefs.push_back(path + "/Slots/Slot[" + std::to_string(i) + "]");
                }
                // The collider spans z = 0.15 to 0.25, right in front of the body, which ends at
                // 0.15, so a look from the front meets the section first. Heights are 0.5 and 1.1;
                // a third section at 1.7 would be above the 1.6 m body.
                sections.push_back(
                    Obj("Section", {{"layer", kTargetLayer},
                                    {"position", {0, 0.5 + 0.6 * s, 0.2}},
                                    {"components",
                                     {{{"type", "BoxCollider"}, {"fields", {{"size", {1.2, 0.3, 0.1}}}}},
                                      {{"type", "InteractableObjects"},
                                       {"fields",
                                        {{"type", 1},
                                         {"productsPlaceHolderShelf", secRefs},
                                         {"priceTag", path + "/Label"}}}}}},
                                    {"children",
                                     {Obj("Slots", {{"children", secSlots}}),
                                      Obj("Label", {{"components", {{{"type", "Text"}}}}})}}}));
                sectionRefs.push_back(path);
            }
            std::string name = "Rack" + std::to_string(rack);
            lib.Define(
                name, {{"name", name},
                       {"tag", "Shelf"},
                       {"components",
                        {{{"type", "ShelfManager"},
                          {"fields",
                           {{"rackType", rack},
                            {"containProductType", rack == 2 ? 1 : 0},
                            {"wallOffset", 0.4},
                            {"shelfList", sectionRefs},
                            {"shelfPositions", {"StandPoint"}},
                            {"placeHolderObj", "PlaceHolder"},
                            {"orignalObject", "Model"},
                            {"ShelfSpawnGlowParticle", "Glow"}}}}}},
                       {"children",
                        {Obj("Model", {{"components",
                                        {{{"type", "BoxCollider"},
                                          {"fields", {{"size", {1.2, 1.6, 0.3}}, {"center", {0, 0.8, 0}}}}}}},
                                       {"children", sections}}),
                         Obj("PlaceHolder", {{"active", false}}),
                         Obj("Glow", {{"components",
                                       {{{"type", "ParticleSystem"},
                                         {"fields", {{"playOnAwake", false}, {"looping", false}}}}}}}),
                         Obj("StandPoint", {{"position", {0, 0, 1}}})}}});
        }
    }

    // `at` is the centre of the block, not its foot.
    platform::SceneObject* Solid(const std::string& name, int layer, const platform::Vec3& at,
                                 const platform::Vec3& size) {
        platform::SceneObject* o = engine->CreateObject(name);
        o->layer = layer;
        o->transform().SetPosition(at);
        o->AddComponent<platform::BoxCollider>()->SetSize(size);
        return o;
    }

    void BuildScene() {
        using platform::Vec3;
        platform::Engine& e = *engine;
        // DefineTemplates does not define this template, so the library must already hold it when
        // sound is asked for.
        if (options.withSound) platform::Instantiate(*e.templates().Get("SoundManager"));
        // One metre thick and centred at -0.5, which puts the walking surface at y = 0.
        floor = Solid("Floor", 0, {0, -0.5f, 0}, {40, 1, 40});
        Solid("WallN", 8, {0, 2, 10}, {40, 4, 0.2f});
        Solid("WallE", 10, {10, 2, 0}, {0.2f, 4, 40});
        Solid("Pillar", 0, {-6, 2, 0}, {1, 4, 1});

        // HUD: only the parts these operations touch.
        platform::SceneObject* hud = e.CreateObject("HUD");
        throwButton = e.CreateObject("ThrowButton", &hud->transform());
        takeBackButton = e.CreateObject("TakeBackButton", &hud->transform());
        takeBackButton->SetActive(false);
        interactButton = e.CreateObject("InteractButton", &hud->transform());
        hintPanel = e.CreateObject("HintPanel", &hud->transform());
        hintPanel->SetActive(false);
        hintText = e.CreateObject("HintText", &hintPanel->transform())->AddComponent<platform::Text>();
        saveProblemPanel = e.CreateObject("SaveProblem", &hud->transform());
        saveProblemPanel->SetActive(false);
        saveProblemText = e.CreateObject("Text", &saveProblemPanel->transform())->AddComponent<platform::Text>();
        levelUp = e.CreateObject("LevelUp", &hud->transform());
        levelUp->SetActive(false);
        levelText = e.CreateObject("LevelText", &hud->transform())->AddComponent<platform::Text>();
        levelSlider = e.CreateObject("LevelBar", &hud->transform())->AddComponent<platform::Slider>();
        levelSlider->maxValue = 10;  // shows the progress as given, also beyond 1
        // Components made in code get no references from a template, so each field used by the
        // tests is set here, before the first step.
        ui = hud->AddComponent<UIManager>();
        ui->_throwButton = throwButton;
        ui->_interractButton = interactButton;
        ui->hintPanel = hintPanel;
        ui->hinttext = hintText;
        ui->saveProblemPanel = saveProblemPanel;
        ui->saveProblemText = saveProblemText;
        ui->shopLevelUpUI = levelUp;
        ui->shoplevel_text = levelText;
        ui->shopLevelSlider = levelSlider;

        platform::SceneObject* store = e.CreateObject("Store");
        platform::SceneObject* delivery = e.CreateObject("DeliveryPoint", &store->transform());
        delivery->transform().SetPosition({-5, 0.5f, 5});

        platform::SceneObject* p = e.CreateObject("Player");
        p->transform().SetPosition({0, 1, 0});
        platform::SceneObject* camObj = e.CreateObject("Camera", &p->transform());
        // With the player at y = 1 the eyes are at 1.6.
        camObj->transform().SetLocalPosition({0, 0.6f, 0});
        auto* cam = camObj->AddComponent<platform::Camera>();
        // The box hold hangs from the camera and follows its pitch as well. The shelf hold below
        // hangs from the player, so it only turns with the body and stays at floor level, 2.5 m
        // ahead.
        platform::SceneObject* boxHold = e.CreateObject("BoxHold", &camObj->transform());
        boxHold->transform().SetLocalPosition({0, -0.5f, 0.9f});
        platform::SceneObject* shelfHold = e.CreateObject("ShelfHold", &p->transform());
        shelfHold->transform().SetLocalPosition({0, -1, 2.5f});
        player = p->AddComponent<PlayerInteract>();
        player->cam = cam;
        player->camHolder = &p->transform();
        // A bit mask, not a layer number: layer 6 becomes 64.
        player->targetLayer = 1 << kTargetLayer;
        player->placeHolder = &boxHold->transform();
        player->shelfPlaceHolder = &shelfHold->transform();
        player->takeBackButton = takeBackButton;

        platform::SceneObject* g = e.CreateObject("GameManager");
        gm = g->AddComponent<GameManager>();
        // The position in shelfPrefabs must match the rackType in the template; Prefab and
        // PlaceUnit count on it.
        for (int rack = 0; rack < 6; ++rack)
            gm->shelfPrefabs.push_back(
                e.templates().Get("Rack" + std::to_string(rack))->GetComponent<ShelfManager>());
        // Same order as the catalogue entries in DefineTemplates, so an index means the same
        // product in both lists.
        for (const char* n : {"Cola", "Chips", "Apple"}) gm->product.push_back(e.templates().Get(n));
        gm->boxPrefab = e.templates().Get("Box");
        gm->generateProcutPose = &delivery->transform();
        gm->productList = e.templates().Get("Catalogue")->GetComponent<ProductLIst>();
        gm->initialboxitems = options.initialBoxes;
    }
};

}  // namespace testsupport
