/*
 * Plays a parsed scenario against the engine, one step at a time, and stops at the first that
 * fails. RunScenario reads the file and hands it to Run, which runs a starting frame and passes
 * each step to Step. Step chooses the action by the key it finds; actions reach the store through
 * input events, buttons, taps or the player's transform, then run frames so it can respond.
 * Expectations build a new dump and compare it using Matches. Frames and Wait share the pending
 * hitch, and a failure travels back as false with an error text.
 */
#include "game/scenario/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <SDL.h>

#include "game/ads/AdsManager.h"
#include "game/core/CollectableSpawner.h"
#include "game/core/Pref.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/ui/BuyButton.h"
#include "platform/ads/AdService.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/input/FirstPersonController.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/weather/WeatherClock.h"
#include "platform/window/SDLInput.h"

using namespace platform;
using nlohmann::json;

namespace scenario {

namespace {

// Keeps a quoted step within 120 characters in the failure message: longer ones are cut to 117
// plus three dots.
std::string Short(const json& step) {
    std::string s = step.dump();
    return s.size() > 120 ? s.substr(0, 117) + "..." : s;
}

// Does `have` hold everything `want` names? Numbers match to a thousandth.
// {"atLeast": a, "atMost": b} (either or both): a number that only has to lie within bounds,
// for what grows at its own pace (how far the music has played).
bool IsRange(const json& want) {
    // An empty object is not a range; it goes on to the object comparison, where it matches any
    // object. One key other than the two bounds also makes the whole thing an ordinary object.
    if (!want.is_object() || want.empty()) return false;
    for (auto it = want.begin(); it != want.end(); ++it)
        if ((it.key() != "atLeast" && it.key() != "atMost") || !it.value().is_number()) return false;
    return true;
}

// Walks both values together and stops at the first difference, leaving its place and both values
// in `why`. Expecting {"ledger": {"day": 3}} when the day is 2 gives "/ledger/day is 2, expected
// 3". The range test has to come before the object test, since a range is itself an object.
bool Matches(const nlohmann::ordered_json& have, const json& want, const std::string& at, std::string& why) {
    if (IsRange(want) && have.is_number()) {
        const double v = have.get<double>();
        // A bound that is not given does not count. The tolerance applies to each bound, so
        // {"atLeast": 5} accepts 4.9995.
        if ((!want.contains("atLeast") || v >= want["atLeast"].get<double>() - 1e-3) &&
            (!want.contains("atMost") || v <= want["atMost"].get<double>() + 1e-3))
            return true;
        why = at + " is " + have.dump() + ", expected " + want.dump();
        return false;
    }
    // Exact equality would fail for floats in the dump: 0.1 stored as a float and widened to a
    // double is no longer the 0.1 read from the scenario.
    if (want.is_number() && have.is_number()) {
        if (std::fabs(have.get<double>() - want.get<double>()) <= 1e-3) return true;
        why = at + " is " + have.dump() + ", expected " + want.dump();
        return false;
    }
    if (want.is_object()) {
        if (!have.is_object()) {
            why = at + " is " + have.dump() + ", expected an object";
            return false;
        }
        // Only the keys that are wanted get compared, so extra keys in the dump never cause a
        // failure. A key present with a null value counts as present.
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!have.contains(it.key())) {
                why = at + "/" + it.key() + " is missing";
                return false;
            }
            if (!Matches(have[it.key()], it.value(), at + "/" + it.key(), why)) return false;
        }
        return true;
    }
    if (want.is_array()) {
        // Unlike objects, lists must agree in length and order, so an expected [] means the list
        // has to be empty.
        if (!have.is_array() || have.size() != want.size()) {
            why = at + " is " + have.dump() + ", expected " + want.dump();
            return false;
        }
        for (size_t i = 0; i < want.size(); ++i)
            if (!Matches(have[i], want[i], at + "/" + std::to_string(i), why)) return false;
        return true;
    }
    // Strings, booleans and nulls end up here, as do values of different kinds, which compare
    // unequal.
    if (have == nlohmann::ordered_json(want)) return true;  // one json kind on both sides (clang finds the mixed compare ambiguous)
    why = at + " is " + have.dump() + ", expected " + want.dump();
    return false;
}

}  // namespace

bool SafeName(const std::string& n) {
    if (n.empty() || n.size() > 100 || n.find("..") != std::string::npos) return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127. Slashes are refused, so the name cannot lead into another folder.
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

Runner::Runner(Engine& engine, float dt, std::string dumpDir)
    : engine_(engine), dt_(dt), dumpDir_(std::move(dumpDir)) {
    // The runner speaks to the store the way a player does: keys and buttons.
    if (!InputSystem::Of(engine_)) engine_.OwnModule<InputSystem>(engine_);
    // Modules are added only if the engine has none yet. Key, Pad and FollowGuide use the input
    // module without a null check, so they depend on this having run.
    if (!UISystem::Of(engine_)) engine_.OwnModule<UISystem>(engine_);
}

// A quit request ends the run of frames early. The frame time is asked for anew each time round,
// so a pending hitch stretches the first frame only.
void Runner::Frames(int n) {
    for (int i = 0; i < n && !engine_.QuitRequested(); ++i) engine_.Step(NextFrameTime());
}

// Hands out the hitch once and clears it in the same move, so the frame after it is back to the
// normal length.
float Runner::NextFrameTime() {
    if (hitch_ <= 0) return dt_;
    return std::exchange(hitch_, 0.0f);
}

void Runner::Wait(double seconds) {
    // Counted in frames of the frame time; a hitch inside stands for the frames it took the
    // place of, so the wait still ends on time.
    int left = int(std::lround(seconds / dt_));
    // With a frame time of 0.02, a wait of 1 s starts at 50 frames. A pending hitch of 0.5 s is
    // one step that takes off 25, leaving 25 normal ones. Taking off at least 1 makes sure the
    // loop ends even when a hitch is shorter than half a frame.
    while (left > 0 && !engine_.QuitRequested()) {
        const float d = NextFrameTime();
        engine_.Step(d);
        left -= std::max(1, int(std::lround(d / dt_)));
    }
}

Result Runner::Run(const json& doc) {
    Result r;
    const json* steps = &doc;
    // The list may be the whole document or sit under "steps" in an object; other keys of that
    // object are not read.
    if (doc.is_object() && doc.contains("steps")) steps = &doc["steps"];
    if (!steps->is_array()) {
        r.ok = false;
        // Zero means the document itself was at fault, since real steps are counted from 1.
        r.failedStep = 0;
        r.message = "a scenario is a JSON list of steps";
        return r;
    }
    // The first frame: every object starts before anything is asked of it.
    Frame();
    int index = 0;
    // Later steps build on the state left by earlier ones, so the first failure ends the run. An
    // empty list passes after the starting frame.
    for (const json& step : *steps) {
        ++index;
        std::string error;
        if (!Step(step, error)) {
            r.ok = false;
            r.failedStep = index;
            r.message = "step " + std::to_string(index) + " " + Short(step) + ": " + error;
            return r;
        }
    }
    return r;
}

// Tries the known keys in a fixed order and acts on the first one found; further keys in the same
// step, such as "distance" or "timeout", serve as its options. The returns use the comma operator:
// the error text is assigned, then false is returned.
bool Runner::Step(const json& s, std::string& error) {
    if (!s.is_object() || s.empty()) return error = "a step is an object such as {\"wait\": 1}", false;
    try {
        // The two helpers return whether the step was theirs, and `ok` tells how it went, so a
        // step of theirs that fails is not tried against the keys below.
        if (bool ok = false; CheckoutStep(s, error, ok)) return ok;
        if (bool ok = false; RecordStep(s, error, ok)) return ok;
        if (s.contains("wait")) {
            double sec = s["wait"].get<double>();
            // Put as a negated test so that a NaN is refused too. The upper bound is ten hours.
            if (!(sec >= 0) || sec > 36000) return error = "wait needs seconds between 0 and 36000", false;
            Wait(sec);
            return true;
        }
        if (s.contains("hitch")) {
            double sec = s["hitch"].get<double>();
            if (!(sec > 0) || sec > 10) return error = "hitch needs seconds between 0 and 10", false;
            // Only stored here, with no frame run: the next step that runs a frame uses it up. A
            // second hitch before then replaces the first.
            hitch_ = float(sec);
            return true;
        }
        if (s.contains("hour")) {
            // The weather clock jumps to that time of day (a night, a morning) and a frame runs.
            double h = s["hour"].get<double>();
            if (!(h >= 0 && h < 24)) return error = "hour needs a time of day in hours, 0 to 24", false;
            WeatherClock* clock = WeatherClock::instance;
            if (!clock) return error = "there is no weather clock in the scene", false;
            clock->SetTimeOfDay(float(h));
            Frame();
            return true;
        }
        if (s.contains("approach"))
            return Approach(s["approach"].get<std::string>(), s.value("distance", 1.2f), error);
        if (s.contains("goto")) {
            const json& p = s["goto"];
            if (!p.is_array() || p.size() != 3) return error = "goto needs [x, y, z]", false;
            PlayerInteract* pi = engine_.activeScene().FindComponent<PlayerInteract>();
            if (!pi) return error = "there is no player (PlayerInteract) in the scene", false;
            FirstPersonController* body = engine_.activeScene().FindComponent<FirstPersonController>();
            // The first person controller's transform is the one to move when there is one, as in
            // Approach; the interaction component's is only a fallback.
            Transform& t = body ? body->transform() : pi->transform();
            t.SetPosition(Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()));
            Frame();
            return true;
        }
        if (s.contains("look")) {
            const json& a = s["look"];
            if (!a.is_array() || a.size() != 2) return error = "look needs [yaw, pitch]", false;
            // Look turns the view but runs no frame, so each caller adds its own.
            if (!Look(a[0].get<float>(), a[1].get<float>(), error)) return false;
            Frame();
            return true;
        }
        if (s.contains("tap")) return Button(s["tap"].get<std::string>(), "tap", error);
        if (s.contains("press")) return Button(s["press"].get<std::string>(), "press", error);
        if (s.contains("release")) return Button(s["release"].get<std::string>(), "release", error);
        if (s.contains("tapObject")) return TapObject(s["tapObject"].get<std::string>(), error);
        if (s.contains("key")) return Key(s["key"].get<std::string>(), error);
        if (s.contains("pad")) return Pad(s["pad"].get<std::string>(), error);
        if (s.contains("dump")) return Dump(s["dump"].get<std::string>(), error);
        if (s.contains("buy")) return Buy(s["buy"].get<std::string>(), error);
        if (s.contains("followGuide")) return FollowGuide(s["followGuide"], error);
        if (s.contains("waitUntil")) return WaitUntil(s["waitUntil"], s.value("timeout", 60.0), error);
        if (s.contains("adsAccepted")) {
            // The player said yes to advertising and a loading screen left its banners up.
            if (auto* ads = platform::AdService::Of(engine_)) ads->GiveConsent();
            // The width is held to at least 1, in case the screen reports 0.
            AdsManager::ShowAdaptiveTopBanner(float(std::max(1, platform::Screen::width())));
            AdsManager::ShowBottomLeftRectangleBanner();
            Frame();
            return true;
        }
        if (s.contains("setMoney")) {
            PlayerPrefs::SetFloat(Prefs::Pref::PREF_MONEY_COUNT, s["setMoney"].get<float>());
            Frame();
            return true;
        }
        if (s.contains("expect")) {
            // Compares the state as it is now, without running a frame. Use waitUntil for what
            // still needs time.
            auto dump = BuildDump(engine_);
            return Matches(dump, s["expect"], "", error);
        }
        if (s.contains("expectEntry")) {
            // The dump's entry with that path (an interactable, shelf unit, box, customer or HUD object).
            std::string path = s["expectEntry"].get<std::string>();
            // Everything in the step apart from the path is an expectation on the entry. With the
            // path alone, it is enough that the entry exists.
            json want = s;
            want.erase("expectEntry");
            // An object may be listed more than once (a section is an interactable and part
            // of its shelf unit); its entries are read as one.
            auto dump = BuildDump(engine_);
            nlohmann::ordered_json merged = nlohmann::ordered_json::object();
            auto take = [&](const nlohmann::ordered_json& list) {
                // Where two entries share a key, the one taken later wins. The sections are taken
                // last, so their values replace those from the lists.
                for (const auto& entry : list)
                    if (entry.value("path", "") == path) merged.update(entry);
            };
            for (const char* list : {"interactables", "shelves", "boxes", "customers", "hud"})
                take(dump[list]);
            for (const auto& unit : dump["shelves"]) take(unit["sections"]);
            if (merged.empty()) return error = "the dump has no entry " + path, false;
            return Matches(merged, want, path, error);
        }
        if (s.contains("expectObject")) {
            std::string path = s["expectObject"].get<std::string>();
            SceneObject* o = FindObject(engine_, path);
            if (!o) return error = "no object at " + path, false;
            // Both "active" and "text" are optional; with neither, the step only checks that the
            // object exists. Active means shown in the hierarchy, so a hidden parent makes it
            // hidden.
            if (s.contains("active") && o->activeInHierarchy() != s["active"].get<bool>())
                return error = path + (o->activeInHierarchy() ? " is shown" : " is hidden"), false;
            if (s.contains("text")) {
                platform::Text* t = o->GetComponent<platform::Text>();
                if (!t) return error = path + " has no text", false;
                if (t->text != s["text"].get<std::string>())
                    return error = path + " reads \"" + t->text + "\"", false;
            }
            return true;
        }
    } catch (const json::exception& e) {
        // A value of the wrong type, such as {"wait": "1"}, throws in get<>. Turning that into an
        // error here lets Run report the step by number.
        error = std::string("bad step: ") + e.what();
        return false;
    }
    error = "unknown step";
    return false;
}

bool Runner::Look(float yaw, float pitch, std::string& error) {
    PlayerInteract* pi = engine_.activeScene().FindComponent<PlayerInteract>();
    if (!pi || !pi->cam) return error = "there is no player camera", false;
    CameraLook* look = engine_.activeScene().FindComponent<CameraLook>(true);
    if (!look) {
        // With no CameraLook to keep in step, the angles can be set directly.
        pi->cam->transform().SetEulerAngles(Vec3(pitch, yaw, 0));
        return true;
    }
    // Turn the way a drag would, so the look's own angles and limits stay true.
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a > 180) a -= 360;
        if (a < -180) a += 360;
        return a;
    };
    // A drag counts in pixels of a 1080-line screen; undo that for the screen in use.
    RenderSystem* rs = RenderSystem::Of(engine_);
    // A screen 540 pixels high gives 0.5, so half as many pixels make the same turn. Without a
    // render system the factor is 1.
    float fromReference = rs ? float(std::max(rs->screenSize().y, 1)) / 1080.0f : 1.0f;
    float dx = wrap(yaw - look->yaw()) / look->dragSensitivity * fromReference;
    // Vertical drag runs against pitch: a positive dy lowers it, hence current minus wanted. At a
    // sensitivity of 0.2 on 1080 lines, 20 degrees take 100 pixels.
    float dy = (look->pitch() - pitch) / look->dragSensitivity * fromReference;
    look->Look(Vec2(dx, dy));
    return true;
}

bool Runner::Approach(const std::string& path, float distance, std::string& error) {
    SceneObject* target = FindObject(engine_, path);
    if (!target) return error = "no object at " + path, false;
    PlayerInteract* pi = engine_.activeScene().FindComponent<PlayerInteract>();
    if (!pi || !pi->cam) return error = "there is no player camera", false;
    FirstPersonController* fpc = engine_.activeScene().FindComponent<FirstPersonController>();
    Transform& body = fpc ? fpc->transform() : pi->transform();
    Vec3 aim = target->transform().position();
    // The collider's centre is a better aim than the object's origin, which may lie at its foot or
    // edge.
    if (auto* col = target->GetComponent<Collider>()) aim = target->transform().TransformPoint(col->center);
    Vec3 fwd = target->transform().forward();
    fwd.y = 0;
    // An object whose forward axis points straight up or down has no level direction left, and
    // normalizing a zero vector would give NaN, so world Z is used.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    Vec3 want = aim + fwd * distance;
    Vec3 camPos = pi->cam->transform().position();
    // Moves the body by the distance the camera is off, so that the camera and not the body ends
    // up at the wanted spot. If the spot is at x 5, the camera at 3 and the body at 2.9, the body
    // goes to 4.9. Height is left alone.
    body.SetPosition(body.position() + Vec3(want.x - camPos.x, 0, want.z - camPos.z));
    // Read again because the move above carries the camera along; the old position would give
    // wrong angles.
    camPos = pi->cam->transform().position();
    Vec3 d = aim - camPos;
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Yaw 0 faces +Z and 90 faces +X, so x comes first in atan2. Pitch takes -d.y because positive
    // looks down: a target 1 m below and 1 m away gives 45.
    float yaw = glm::degrees(std::atan2(d.x, d.z));
    float pitch = glm::degrees(std::atan2(-d.y, flat));
    if (!Look(yaw, pitch, error)) return false;
    // Two frames: the frame in which the target changes only lets go of the old one;
    // the controls follow the new target in the next.
    Frames(2);
    return true;
}

bool Runner::Button(const std::string& name, const std::string& how, std::string& error) {
    SceneObject* o = FindByNameOrPath(engine_, name);
    if (!o) return error = "no button named " + name, false;
    platform::Button* b = o->GetComponent<platform::Button>();
    if (!b) return error = o->Path() + " is not a button", false;
    // A release skips these checks, so a button hidden or greyed out while held can still be let
    // go. It must be held, though, which is tested further down.
    if (how != "release") {
        if (!o->activeInHierarchy()) return error = o->Path() + " is hidden", false;
        if (!b->interactable) return error = o->Path() + " is greyed out", false;
    }
    if (how == "tap") {
        // Press and release fall within the same frame. To keep a button down over several frames,
        // use separate press and release steps.
        b->ActionPress();
        b->ActionRelease(true);
    } else if (how == "press") {
        b->ActionPress();
    } else {
        if (!b->isPressed()) return error = o->Path() + " is not held", false;
        b->ActionRelease(true);
    }
    Frame();
    return true;
}

bool Runner::TapObject(const std::string& path, std::string& error) {
    SceneObject* target = FindObject(engine_, path);
    if (!target) return error = "no object at " + path, false;
    PlayerInteract* pi = engine_.activeScene().FindComponent<PlayerInteract>();
    // The player's camera is preferred, and the main camera is used when there is no player or it
    // has none.
    Camera* cam = pi && pi->cam ? pi->cam.Get() : Camera::main();
    if (!cam) return error = "there is no camera to tap from", false;
    Vec3 aim = target->transform().position();
    Collider* col = target->GetComponent<Collider>();
    if (!col) return error = path + " has no collider", false;
    aim = target->transform().TransformPoint(col->center);
    Ray ray;
    ray.origin = cam->transform().position();
    Vec3 d = aim - ray.origin;
    // Normalizing a direction of almost no length would not give a usable ray.
    if (glm::length(d) < 1e-5f) return error = "the camera is inside " + path, false;
    ray.direction = glm::normalize(d);
    RaycastHit hit;
    // The ray is tried out before the tap is sent, so a blocked target fails with the name of what
    // is in the way instead of the tap landing on something else.
    if (!Physics::Raycast(ray, hit) || !hit.object)
        return error = "a tap towards " + path + " hits nothing", false;
    // A hit on a child of the target counts as a hit on the target.
    if (hit.object != target && !hit.object->transform().IsChildOf(&target->transform()))
        return error = "a tap towards " + path + " hits " + hit.object->Path() + " first", false;
    Physics::SendTap(ray);
    Frame();
    return true;
}

bool Runner::Key(const std::string& name, std::string& error) {
    SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return error = "no key named \"" + name + "\"", false;
    InputSystem* input = InputSystem::Of(engine_);
    // The same event is sent twice with only its type changed, so the key that goes up is the one
    // that went down.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    FeedSDLEvent(*input, e);
    // A frame runs between down and up so the game sees the key held for one frame; the one after
    // lets it respond to the release.
    Frame();
    e.type = SDL_KEYUP;
    FeedSDLEvent(*input, e);
    Frame();
    return true;
}

// A gamepad button pressed and let go (SDL's names: "a", "b", "start", "dpdown", ...).
bool Runner::Pad(const std::string& name, std::string& error) {
    // SDL matches the name, and an unknown one fails before any event is sent.
    SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return error = "no gamepad button named \"" + name + "\"", false;
    InputSystem* input = InputSystem::Of(engine_);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = uint8_t(button);
    FeedSDLEvent(*input, e);
    Frame();
    e.type = SDL_CONTROLLERBUTTONUP;
    FeedSDLEvent(*input, e);
    Frame();
    return true;
}

bool Runner::Dump(const std::string& name, std::string& error) {
    // The name becomes part of a path, so it is checked before any folder is made.
    if (!SafeName(name)) return error = "a dump name is letters, digits, '-', '_' and '.'", false;
    std::string dir = dumpDir_ + "/dumps";
    if (!EnsureDirectory(dir)) return error = "cannot make " + dir, false;
    if (!WriteFileAtomically(dir + "/" + name + ".json", BuildDump(engine_).dump(2) + "\n"))
        return error = "cannot write " + dir + "/" + name + ".json", false;
    return true;
}

// Finds the entry by its product name and leaves the tap to Button, so an order button that is
// hidden or greyed out fails with Button's message. The first entry of that name decides.
bool Runner::Buy(const std::string& product, std::string& error) {
    // The order entry of that product, wherever its page is; the tap itself needs it on screen.
    for (BuyButton* entry : engine_.activeScene().FindComponents<BuyButton>(true)) {
        if (entry->ProductName() != product) continue;
        if (!entry->button) return error = entry->gameObject().Path() + " has no order button", false;
        return Button(entry->button->gameObject().Path(), "tap", error);
    }
    return error = "the purchase panel has no entry for " + product, false;
}

bool Runner::FollowGuide(const json& how, std::string& error) {
    // Anything but an object, such as true, means the defaults: within 1.2 m and 60 s.
    float within = how.is_object() ? how.value("within", 1.2f) : 1.2f;
    double timeout = how.is_object() ? how.value("timeout", 60.0) : 60.0;
    CollectableSpawner* guide = CollectableSpawner::instance;
    if (!guide || !guide->activeInstance) return error = "there is no guide target to follow", false;
    if (!guide->Path || !guide->gameObject().activeInHierarchy())
        return error = "the guide line is hidden", false;
    FirstPersonController* body = engine_.activeScene().FindComponent<FirstPersonController>();
    InputSystem* input = InputSystem::Of(engine_);
    if (!body) return error = "there is no player (FirstPersonController) to walk", false;
    // Walking is done by holding W through the input system, so the player moves by the game's own
    // movement and can be stopped by doors.
    auto key = [&](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_W;
        FeedSDLEvent(*input, e);
    };
    // Distance on the ground only; a difference in height does not keep the player from arriving.
    auto flat = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    PlayerInteract* hands = engine_.activeScene().FindComponent<PlayerInteract>();
    // From here on each way out has to let the key go, or the player would keep walking during
    // later steps. That is why the loop leaves by break, and arrival releases the key itself.
    key(true);
    int frames = int(timeout / dt_);
    Vec3 last = body->transform().position();
    int still = 0;
    for (int i = 0; i < frames && !engine_.QuitRequested(); ++i) {
        // Fetched each frame because the target can vanish on the way; the loop then ends and the
        // step fails.
        Collectable* target = guide->activeInstance.Get();
        if (!target) break;
        Vec3 at = body->transform().position();
        // Held up for a moment with a closed door in view: open it, as a player would.
        still = flat(at, last) < 0.005f ? still + 1 : 0;
        last = at;
        InteractableObjects* door =
            hands && hands->newtarget ? hands->newtarget->GetComponent<InteractableObjects>() : nullptr;
        if (still > 10 && door && door->type == enums::Type::door && !door->isDoorOpen()) {
            if (!Button("InteractButton", "tap", error)) break;
            still = 0;
        }
        if (flat(at, target->transform().position()) <= within) {
            key(false);
            Frame();
            return true;
        }
        // Towards the first point of the line that is not under the player's feet.
        Vec3 next = target->transform().position();
        // Points within 0.25 m are passed over, since the direction to a point underfoot swings
        // wildly. If all are that close, the player heads for the target itself.
        for (const Vec3& p : guide->Path->WorldPoints())
            if (flat(p, at) > 0.25f) {
                next = p;
                break;
            }
        // Pitch 10 looks slightly down.
        if (!Look(glm::degrees(std::atan2(next.x - at.x, next.z - at.z)), 10, error)) break;
        Frame();
    }
    key(false);
    Frame();
    Vec3 at = body->transform().position();
    char where[96];
    std::snprintf(where, sizeof where, "; the player stopped at (%.2f, %.2f, %.2f)", at.x, at.y, at.z);
    std::string target =
        guide->activeInstance ? guide->activeInstance->gameObject().Path() : "a target now gone";
    // An error from Button or Look says more than the general timeout text, so it is kept.
    if (error.empty()) error = "the guide line did not lead to " + target + " within the timeout" + where;
    return false;
}

bool Runner::WaitUntil(const json& want, double timeout, std::string& error) {
    if (!(timeout > 0) || timeout > 36000)
        return error = "waitUntil needs a timeout between 0 and 36000", false;
    int frames = int(std::lround(timeout / dt_));
    // Compares before running a frame, so a condition already met costs no time. At a frame time
    // of 0.02, a timeout of 1 s gives 51 comparisons.
    for (int i = 0; i <= frames && !engine_.QuitRequested(); ++i) {
        // Cleared each round so that the final message tells of the latest mismatch.
        error.clear();
        if (Matches(BuildDump(engine_), want, "", error)) return true;
        Frame();
    }
    error = "after " + std::to_string(int(timeout)) + " s: " + error;
    return false;
}

// Returns 0 when each step passed, 1 when the run failed and 2 when the file could not be read or
// parsed, so a calling script can tell these apart.
int RunScenario(Engine& engine, const AppOptions& options) {
    std::string text;
    if (!ReadFile(options.scenario, text)) {
        std::fprintf(stderr, "scenario: cannot read %s\n", options.scenario.c_str());
        return 2;
    }
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
    // next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        std::fprintf(stderr, "scenario: %s is not valid JSON\n", options.scenario.c_str());
        return 2;
    }
    Runner runner(engine, options.dt, engine.dataDir());
    // Kept in a variable to last until the function returns; an unnamed result would be released
    // before Run starts.
    auto shots = ScreenshotSession(options.width, options.height);
    Result r = runner.Run(doc);
    if (!r.ok) {
        Log::Error("scenario " + options.scenario + ": " + r.message);
        std::fprintf(stderr, "scenario: %s failed at %s\n", options.scenario.c_str(), r.message.c_str());
        return 1;
    }
    Log::Debug("scenario " + options.scenario + ": all steps passed");
    return 0;
}

}  // namespace scenario
