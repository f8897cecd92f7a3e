/*
 * Gathers the state of the running store into one JSON object without changing anything in the
 * game. BuildDump drives it: it reads the active scene, the game manager and a few services, and
 * hands each group of keys to a helper that turns objects into paths, names and numbers. Most
 * helpers take a missing object and write null or an empty list, so a dump can be taken when there
 * is no game manager. The two Find functions serve callers that need to turn a path or name back
 * into an object.
 */
#include "game/scenario/ScenarioDump.h"

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/customers/NpcCustomer.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/interaction/ShelfManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/ProductWaitingSlider.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace platform;
using json = nlohmann::ordered_json;

namespace scenario {

// The number is used as an index, so the names must stay in the order of the enum that callers
// cast from, and the bound must match the list: 1 gives "Shelf", 8 gives "GetFreeCash", and 9 or
// -1 gives "unknown".
const char* TypeName(int type) {
    static const char* names[] = {"box",   "Shelf", "desk",         "board",      "product",
                                  "money", "door",  "ShelfSpawner", "GetFreeCash"};
    return type >= 0 && type < 9 ? names[type] : "unknown";
}

const char* CustomerStateName(int state) {
    static const char* names[] = {"Shoping", "Leave", "CheckOut", "Pay"};
    return state >= 0 && state < 4 ? names[state] : "unknown";
}

// Same scheme as TypeName with six entries, so 5 gives "FridgeLarge" and 6 gives "unknown". A new
// rack type needs both a name here and a higher bound.
const char* RackTypeName(int rack) {
    static const char* names[] = {"GrossraySmall", "GrossrayLarge", "Fruit",
                                  "Vegetable",     "FridgeSmall",   "FridgeLarge"};
    return rack >= 0 && rack < 6 ? names[rack] : "unknown";
}

namespace {

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// A missing object becomes JSON null rather than an empty string, so the key stays in the dump and
// can still be compared.
json PathOf(const SceneObject* o) {
    return o ? json(o->Path()) : json(nullptr);
}

// An emptied reference is written as null instead of being skipped, so the array is as long as the
// list and each position still matches.
json Names(const std::vector<Ref<SceneObject>>& list) {
    json out = json::array();
    for (const auto& r : list) out.push_back(r ? json(r->name) : json(nullptr));
    return out;
}

// Walks the hierarchy depth first, parents before children, with its own stack instead of
// recursion. Roots and children are pushed in reverse because the last one pushed comes off first:
// for roots A and D, where A has children B and C, the result is A, B, C, D. The order of the
// "hud" entries depends on this.
std::vector<SceneObject*> AllObjects(Scene& scene) {
    std::vector<SceneObject*> out;
    std::vector<Transform*> stack;
    auto roots = scene.Roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(&(*it)->transform());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        out.push_back(&t->gameObject());
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// The flag picks which of the two product lists is read, so it must agree with the object's kind.
// The count comes from the stored field and not from the length of the list, so a dump can show
// the two disagreeing.
json Container(InteractableObjects& c, bool box) {
    json j;
    j["path"] = c.gameObject().Path();
    j["productName"] = c.productName;
    j["productCount"] = c.productCount;
    j["products"] = Names(box ? c.productPlacedBox : c.productPlacedShelf);
    return j;
}

// The UI objects a player reads or sees toggled: texts, buttons, sliders, and the
// panels the HUD controller switches.
void AddHud(json& hud, Scene& scene) {
    std::vector<SceneObject*> seen;
    auto inCanvas = [](SceneObject* o) { return o->GetComponentInParent<Canvas>() != nullptr; };
    for (SceneObject* o : AllObjects(scene)) {
        if (!inCanvas(o)) continue;
        Text* t = o->GetComponent<Text>();
        Button* b = o->GetComponent<Button>();
        Slider* s = o->GetComponent<Slider>();
        bool toggled = o->GetComponent<Canvas>() != nullptr;
        // A childless object with no text, button, slider or canvas, such as a plain picture, is
        // left out to keep the list to what can be read or toggled.
        if (!t && !b && !s && !toggled) {
            // Panels: an object with children that the HUD can show or hide.
            toggled = o->transform().childCount() > 0;
        }
        if (!t && !b && !s && !toggled) continue;
        json j;
        j["path"] = o->Path();
        // Both flags are needed: a panel switched on under a hidden parent has activeSelf true but
        // active false.
        j["active"] = o->activeInHierarchy();
        j["activeSelf"] = o->activeSelf();
        if (t) j["text"] = t->text;
        if (b) j["interactable"] = b->interactable;
        if (s) j["value"] = s->value();
        hud.push_back(j);
    }
}

// Each order on its way, in queue order: the product and the seconds left on its bar.
json WaitingOrders(GameManager* gm) {
    json list = json::array();
    if (!gm || !gm->rectWaitingProduct) return list;
    for (Transform* child : gm->rectWaitingProduct->children()) {
        auto* item = child->gameObject().GetComponent<ProductWaitingSlider>();
        // An order already marked for destruction can still hang under the parent, and would
        // otherwise be listed as waiting.
        if (!item || child->gameObject().IsDestroying()) continue;
        json j;
        j["path"] = child->gameObject().Path();
        j["product"] = item->productName;
        j["secondsLeft"] = item->SecondsLeft();
        list.push_back(j);
    }
    return list;
}

// The tutorial's task and where the guide line leads: its target and its points.
void AddTutorial(json& d, GameManager* gm) {
    TutorialManager* t = gm ? gm->tutorialManager.Get() : nullptr;
    d["tutorialTask"] = t ? json(t->currenttask) : json(nullptr);
    // The tutorial's own drawer goes first, then the shared one, so the guide can be reported even
    // when there is no tutorial manager.
    CollectableSpawner* drawer = t && t->pathfinder ? t->pathfinder.Get() : CollectableSpawner::instance;
    if (!drawer) {
        d["guide"] = nullptr;
        return;
    }
    json g;
    // Target and points are filled in whether or not the line is visible, so this flag has to be
    // read along with them.
    g["shown"] = drawer->gameObject().activeInHierarchy() && drawer->Path &&
                 drawer->Path->gameObject().activeInHierarchy();
    g["target"] = drawer->activeInstance ? PathOf(&drawer->activeInstance->gameObject()) : json(nullptr);
    json points = json::array();
    if (drawer->Path)
        for (const Vec3& p : drawer->Path->WorldPoints()) points.push_back(Vec(p));
    g["points"] = points;
    d["guide"] = g;
}

}  // namespace

SceneObject* FindObject(Engine& engine, const std::string& path) {
    if (SceneObject* o = engine.activeScene().FindPath(path)) return o;
    return engine.persistentScene().FindPath(path);
}

SceneObject* FindByNameOrPath(Engine& engine, const std::string& nameOrPath) {
    // A bracket alone also means a path: "Shelf[1]" carries an index that is not part of the
    // object's name.
    if (nameOrPath.find('/') != std::string::npos || nameOrPath.find('[') != std::string::npos)
        return FindObject(engine, nameOrPath);
    // Both scenes are searched for active objects before either is searched for inactive ones, so
    // an active match among the kept objects wins over a hidden one in the active scene.
    for (Scene* s : {&engine.activeScene(), &engine.persistentScene()})
        if (SceneObject* o = s->Find(nameOrPath, false)) return o;
    for (Scene* s : {&engine.activeScene(), &engine.persistentScene()})
        if (SceneObject* o = s->Find(nameOrPath, true)) return o;
    return nullptr;
}

json BuildDump(Engine& engine) {
    Scene& scene = engine.activeScene();
    const TimeState& time = engine.time();
    GameManager* gm = GameManager::instance;
    json d;
    d["scene"] = scene.name;
    d["time"] = time.time;
    d["unscaledTime"] = time.unscaledTime;
    d["frame"] = time.frameCount;
    d["timeScale"] = time.timeScale;
    // Read from the saved preferences and not from the game manager, so it is present even without
    // one.
    d["money"] = Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT);
    d["storeState"] = gm ? (gm->storeState == enums::StoreState::open ? "open" : "closed") : json(nullptr);
    d["shopLevel"] = gm ? json(gm->shopLevel) : json(nullptr);
    d["shopPoints"] = gm ? json(gm->currentShopPoints) : json(nullptr);
    AddTutorial(d, gm);
    AddBooks(d, gm);

    if (PlayerInteract* p = scene.FindComponent<PlayerInteract>(true)) {
        json j;
        j["path"] = p->gameObject().Path();
        j["position"] = Vec(p->transform().position());
        if (p->cam) {
            j["cameraPosition"] = Vec(p->cam->transform().position());
            j["cameraRotation"] = Vec(p->cam->transform().eulerAngles());
        }
        j["state"] = p->state == enums::State::full ? "full" : "empty";
        j["newtarget"] = PathOf(p->newtarget.Get());
        j["oldtarget"] = PathOf(p->oldtarget.Get());
        j["pickedObject"] = PathOf(p->pickedObject.Get());
        j["focused"] = p->isFocused();
        j["placeProducts"] = p->placeProducts;
        d["player"] = j;
    } else {
        d["player"] = nullptr;
    }

    // One pass fills both arrays, so a box appears in each: briefly among the interactables, and
    // with its products and position among the boxes.
    json inter = json::array(), boxes = json::array();
    for (InteractableObjects* c : scene.FindComponents<InteractableObjects>(true)) {
        json j;
        j["path"] = c->gameObject().Path();
        j["kind"] = TypeName(int(c->type));
        j["active"] = c->gameObject().activeInHierarchy();
        if (c->type == enums::Type::door) j["open"] = c->isDoorOpen();
        if (c->type == enums::Type::board || c->type == enums::Type::door)
            j["rotation"] = Vec(c->transform().eulerAngles());
        inter.push_back(j);
        if (c->type == enums::Type::box) {
            json b = Container(*c, true);
            // The bin only deactivates a box, so a binned one is still listed here, with this flag
            // false.
            b["active"] = c->gameObject().activeInHierarchy();
            b["position"] = Vec(c->transform().position());
            boxes.push_back(b);
        }
    }
    d["interactables"] = inter;

    json shelves = json::array();
    for (ShelfManager* s : scene.FindComponents<ShelfManager>(true)) {
        json j;
        j["path"] = s->gameObject().Path();
        j["rackType"] = RackTypeName(int(s->rackType));
        j["position"] = Vec(s->transform().position());
        j["rotation"] = Vec(s->transform().eulerAngles());
        json sections = json::array();
        std::vector<InteractableObjects*> list;
        // Empty references are skipped here, unlike in Names, so with three entries and the second
        // one empty, the third section is written at index 1.
        for (auto& r : s->shelfList)
            if (r)
                if (auto* c = r->GetComponent<InteractableObjects>()) list.push_back(c);
        // Used only when the authored list yields nothing. The children are filtered by kind
        // because a search below the unit can meet other interactables too.
        if (list.empty())
            for (InteractableObjects* c : s->gameObject().GetComponentsInChildren<InteractableObjects>(true))
                if (c->type == enums::Type::Shelf) list.push_back(c);
        for (InteractableObjects* c : list) sections.push_back(Container(*c, false));
        j["sections"] = sections;
        shelves.push_back(j);
    }
    d["shelves"] = shelves;
    d["boxes"] = boxes;

    json pending;
    pending["shelfToSpawn"] =
        gm && gm->shelfToSpawn ? json(gm->shelfToSpawn->gameObject().name) : json(nullptr);
    pending["shelfSpawnPos"] =
        gm ? PathOf(gm->shelfSpawnPos ? &gm->shelfSpawnPos->gameObject() : nullptr) : json(nullptr);
    pending["shelfSpawnerObj"] = gm ? PathOf(gm->shelfSpawnerObj.Get()) : json(nullptr);
    // Without a game manager these two fall back to 0 and not to null, so a 0 alone does not show
    // that a manager was there.
    pending["currentSpawnerId"] = gm ? gm->currentSpawnerId : 0;
    pending["buyShelfPrice"] = gm ? gm->buyShelfPrice : 0;
    d["pendingShelf"] = pending;
    d["waitingOrders"] = WaitingOrders(gm);
    AddCheckout(d, engine);

    json hud = json::array();
    // Both scenes add to the same array, the active scene's objects first, followed by those kept
    // across scene loads.
    AddHud(hud, scene);
    AddHud(hud, engine.persistentScene());
    d["hud"] = hud;
    if (UIManager* ui = UIManager::instance) d["priceProduct"] = ui->productName;

    if (AdService* ads = AdService::Of(engine)) {
        json a;
        // The card's number is the index into this list, so a new kind of card needs its name
        // added at the matching place.
        static const char* cards[] = {"none", "consent", "interstitial", "rewarded"};
        a["enabled"] = ads->enabled();
        a["consent"] = ads->consent();
        a["card"] = cards[int(ads->card())];
        a["banners"] = int(ads->banners().size());
        d["ads"] = a;
    }

    // The sound controller's music, and where the sound goes ("OpenAL" or "silent").
    if (AudioSystem* audio = engine.FindModule<AudioSystem>()) {
        json m;
        // Each step allows for a missing link: with no controller, source or clip, the clip is
        // null, playing and streamed are false, and the output name is still written.
        AudioSource* bgm = SoundManager::Instance ? SoundManager::Instance->bgm.Get() : nullptr;
        const auto* data = bgm && bgm->clip ? bgm->clip.Data().get() : nullptr;
        m["output"] = audio->BackendName();
        m["clip"] = bgm && bgm->clip ? json(bgm->clip.name()) : json(nullptr);
        m["playing"] = bgm && bgm->isPlaying();
        m["time"] = bgm ? bgm->time() : 0.0f;
        m["streamed"] = data && data->streamed;
        d["music"] = m;
    }
    return d;
}

}  // namespace scenario
