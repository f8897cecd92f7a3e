// The scenario runner's desk steps: waiting for the queue and the counter, scanning,
// taking the payment and pressing the change panel's and the keypad's buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <SDL.h>

#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/ui/UIManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/window/GLContext.h"

using namespace platform;
using json = nlohmann::json;

namespace scenario {

namespace {

// Null when there is no GameManager instance or its desk reference is empty, so callers test the
// result before using it.
InteractableObjects* Desk() {
    return GameManager::instance ? GameManager::instance->cashierInteractableScript.Get() : nullptr;
}

// Entry 0 of customersDesk counts as the front of the queue. No desk, an empty queue, a null entry
// and an entry without an NpcCustomer all give null.
NpcCustomer* FirstInQueue() {
    InteractableObjects* desk = Desk();
    if (!desk || desk->customersDesk.empty() || !desk->customersDesk[0]) return nullptr;
    return desk->customersDesk[0]->GetComponent<NpcCustomer>();
}

// Goes by the desk's targetCustomer, not by the queue's first entry. The payment and idle waits,
// "offer" and "tapPayment" use this one, while the counter wait uses FirstInQueue.
NpcCustomer* Served() {
    InteractableObjects* desk = Desk();
    SceneObject* c = desk ? desk->targetCustomer.Get() : nullptr;
    return c ? c->GetComponent<NpcCustomer>() : nullptr;
}

// Landed products on the counter: loose in the scene, shown, collider on.
std::vector<Product*> CounterProducts(Engine& engine) {
    std::vector<Product*> out;
    for (Product* p : engine.activeScene().FindComponents<Product>(false))
        if (!p->gameObject().transform().parent() && p->p_collider && p->p_collider->enabled()) out.push_back(p);
    return out;
}

// Returns the first payment object that is itself active. It accepts a null customer, so callers
// can pass Served() straight in.
SceneObject* HeldPayment(NpcCustomer* c) {
    if (!c) return nullptr;
    for (auto& m : c->methodPayemet)
        if (m && m->activeSelf()) return m.Get();
    return nullptr;
}

}  // namespace

// A hidden window whose GL context draws every frame offscreen, for "screenshot" steps.
// It opens at the first such step, so the steps before it play exactly as without one.
struct ShotWindow {
    // Members are destroyed in reverse order after the destructor body has run, so the renderer
    // detaches while its context still exists, then the context goes, then the display.
    VirtualDisplay display;
    GLContext gl;
    RenderSystem* rs = nullptr;
    ~ShotWindow() {
        if (rs) rs->DetachGL();
    }
};

namespace {
struct ShotSession {
    int width = 1280, height = 720;
    std::unique_ptr<ShotWindow> window;
};
// Does not own the session: the handle from ScreenshotSession does. Null means that no screenshot
// can be taken.
ShotSession* g_shots = nullptr;

// Builds the window in a local and hands it to the session only once everything has started. A
// failed try therefore leaves the session without a window, and the next screenshot step starts
// afresh.
bool EnsureShotWindow(Engine& engine, std::string& error) {
    // The comma sets the error text first and then returns false; the same form is used for the
    // other failures here.
    if (!g_shots) return error = "screenshots are taken only by the --scenario front end", false;
    if (g_shots->window) return true;
    auto w = std::make_unique<ShotWindow>();
    if (!w->display.Ensure(error) ||
        !w->gl.Create("Minimart scenario", g_shots->width, g_shots->height, SDL_WINDOW_HIDDEN, error))
        return false;
    w->rs = RenderSystem::Of(engine);
    w->rs->SetScreenSize({g_shots->width, g_shots->height});
    if (!w->rs->AttachGL()) {
        // Cleared so that ~ShotWindow does not detach a renderer that never attached.
        w->rs = nullptr;
        return error = "the renderer does not start", false;
    }
    w->rs->gl()->options.offscreen = true;
    g_shots->window = std::move(w);
    return true;
}
}  // namespace

// The returned handle keeps the session alive through the deleter's capture. Hold one handle at a
// time, because g_shots is a single pointer, and release it while the render system still exists,
// because closing the window detaches from it.
std::shared_ptr<void> ScreenshotSession(int width, int height) {
    auto session = std::make_shared<ShotSession>();
    session->width = width;
    session->height = height;
    g_shots = session.get();
    return std::shared_ptr<void>(session.get(), [session](void*) mutable {
        // The global pointer is cleared before the session goes, so it never points at a destroyed
        // one.
        g_shots = nullptr;
        session.reset();
    });
}

// Aims a ray from the player's camera at the centre of the target's collider and taps only if the
// target, or a child of it, is the first thing hit. Otherwise the error names what is in the way.
bool Runner::TapFromCamera(SceneObject& target, std::string& error) {
    PlayerInteract* pi = engine_.activeScene().FindComponent<PlayerInteract>();
    Camera* cam = pi && pi->cam ? pi->cam.Get() : Camera::main();
    if (!cam) return error = "there is no camera to tap from", false;
    Collider* col = target.GetComponent<Collider>();
    if (!col) return error = target.Path() + " has no collider", false;
    Ray ray;
    ray.origin = cam->transform().position();
    // The collider's centre is in the target's local space, so it is moved to world space before
    // the camera position is subtracted.
    Vec3 d = target.transform().TransformPoint(col->center) - ray.origin;
    // A vector of almost no length cannot be normalized into a usable direction.
    if (glm::length(d) < 1e-5f) return error = "the camera is inside " + target.Path(), false;
    ray.direction = glm::normalize(d);
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit) || !hit.object) return error = "a tap towards " + target.Path() + " hits nothing", false;
    if (hit.object != &target && !hit.object->transform().IsChildOf(&target.transform()))
        return error = "a tap towards " + target.Path() + " hits " + hit.object->Path() + " first", false;
    Physics::SendTap(ray);
    Frame();
    return true;
}

// Finds a button by the call bound to its click, comparing the argument as text, so "1" does not
// match "1.0". The first match decides: if it is greyed out the press fails, and no further button
// is tried.
bool Runner::PressButtonCalling(const std::string& method, const std::string& argument, std::string& error) {
    for (platform::Button* b : engine_.activeScene().FindComponents<platform::Button>(false))
        for (const MethodCall& c : b->onClick.calls)
            if (c.method == method && c.argument == argument) {
                if (!b->interactable) return error = b->gameObject().Path() + " is greyed out", false;
                b->ActionPress();
                b->ActionRelease(true);
                Frame();
                return true;
            }
    return error = "no shown button calls " + method + "(" + argument + ")", false;
}

// The return value says whether the step was one of those handled here, and ok says whether it
// succeeded. The keys are tested in order, so a step holding two of them runs only the first.
bool Runner::CheckoutStep(const json& s, std::string& error, bool& ok) {
    auto fail = [&](const std::string& why) {
        error = why;
        ok = false;
        return true;
    };
    ok = true;
    if (s.contains("screenshot")) {
        std::string name = s["screenshot"].get<std::string>();
        // The name becomes part of a path, so slashes and dots are refused, and its length must be
        // 1 to 99.
        bool safe = !name.empty() && name.size() < 100 && name.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") == std::string::npos;
        if (!safe) return fail("a screenshot name is letters, digits, '-' and '_'");
        if (!EnsureShotWindow(engine_, error)) return fail("no window for a screenshot: " + error);
        RenderSystem* rs = RenderSystem::Of(engine_);
        Frames(2);  // the first frame with a screen fills it
        std::string dir = dumpDir_ + "/shots";
        if (!EnsureDirectory(dir) || !rs->SaveScreenshot(dir + "/" + name + ".png"))
            return fail("cannot write " + dir + "/" + name + ".png");
        return true;
    }
    if (s.contains("waitFor")) {
        std::string what = s["waitFor"].get<std::string>();
        int count = s.value("count", 1);
        double timeout = s.value("timeout", 120.0);
        // Looks the customers up again on each call, since they can change from one frame to the
        // next.
        auto done = [&]() -> bool {
            NpcCustomer* first = FirstInQueue();
            if (what == "queue") return Desk() && int(Desk()->customersDesk.size()) >= count;
            if (what == "counter") {
                if (!first || !first->IsArrived() || !first->isPlaceProductforBill) return false;
                size_t landed = CounterProducts(engine_).size();
                // With three products bought and two landed the wait goes on. A customer with an
                // empty list never satisfies it.
                return !first->boughtProducts.empty() && landed >= first->boughtProducts.size();
            }
            if (what == "payment") return HeldPayment(Served()) != nullptr;
            if (what == "idle") {
                NpcCustomer* c = Served();
                return !c || c->customerState != enums::CustomerState::CheckOut;
            }
            return false;
        };
        // Checked before any frame runs, so a misspelt word fails at once instead of using up the
        // timeout.
        if (what != "queue" && what != "counter" && what != "payment" && what != "idle")
            return fail("waitFor is \"queue\", \"counter\", \"payment\" or \"idle\"");
        // Turns seconds into frames: 120 s with a dt_ of 0.02 gives 6000.
        int frames = int(std::lround(timeout / dt_));
        // The condition is tested before each frame, so one that already holds costs no frame.
        for (int i = 0; i < frames && !done(); ++i) Frame();
        if (!done()) return fail("no \"" + what + "\" within " + std::to_string(int(timeout)) + " s");
        return true;
    }
    if (s.contains("scan")) {
        auto products = CounterProducts(engine_);
        if (products.empty()) return fail("no product on the counter to scan");
        // Each tap runs a frame that may remove products, so references are kept instead of bare
        // pointers and tested before use.
        std::vector<Ref<SceneObject>> refs;
        for (Product* p : products) refs.push_back(&p->gameObject());
        for (auto& r : refs)
            if (r && !TapFromCamera(*r, error)) return fail(error);
        return true;
    }
    if (s.contains("offer")) {
        std::string name = s["offer"].get<std::string>();
        NpcCustomer* c = Served();
        SceneObject* held = HeldPayment(c);
        if (!held) return fail("the served customer holds out nothing");
        SceneObject* want = nullptr;
        for (auto& m : c->methodPayemet)
            if (m && m->name == name) want = m.Get();
        if (!want) return fail("the served customer has no payment object named " + name);
        // Off comes before on, so when the wanted object is the one already held it still ends up
        // active.
        held->SetActive(false);
        want->SetActive(true);
        Frame();
        return true;
    }
    if (s.contains("tapPayment")) {
        SceneObject* held = HeldPayment(Served());
        if (!held) return fail("the served customer holds out nothing");
        if (!TapFromCamera(*held, error)) return fail(error);
        return true;
    }
    if (s.contains("giveChange")) {
        GameManager* gm = GameManager::instance;
        if (!gm) return fail("there is no GameManager");
        std::string how = s["giveChange"].get<std::string>();
        long long due = GameManager::Cents(gm->_change);
        // Works in whole cents: for a change of 340, "short" aims at 339 and "over" at 440.
        if (how == "short") due -= 1;
        else if (how == "over") due += 100;
        else if (how != "exact") return fail("giveChange is \"exact\", \"short\" or \"over\"");
        // The money buttons shown, largest value first.
        std::vector<std::pair<long long, std::string>> values;
        // The value is used for the sums, but the argument's text is kept because
        // PressButtonCalling needs an exact match.
        for (platform::Button* b : engine_.activeScene().FindComponents<platform::Button>(false))
            for (const MethodCall& c : b->onClick.calls)
                if (c.method == "SetGive") values.push_back({GameManager::Cents(std::stof(c.argument)), c.argument});
        std::sort(values.rbegin(), values.rend());
        // Takes the largest value that still fits: 340 with buttons of 200, 100 and 20 presses
        // 200, 100, 20, 20. The test for cents above zero keeps a zero-valued button from looping
        // forever.
        for (auto& [cents, arg] : values)
            while (cents > 0 && due >= cents) {
                if (!PressButtonCalling("SetGive", arg, error)) return fail(error);
                due -= cents;
            }
        // Any presses made before this failure stay entered.
        if (due != 0) return fail("the money buttons cannot make up the change");
        return true;
    }
    if (s.contains("type") || s.contains("typeTotal")) {
        std::string text;
        if (s.contains("type")) {
            text = s["type"].get<std::string>();
        } else {
            char buf[32];
            // Always two decimals, so a total of 12.5 is typed as "12.50".
            std::snprintf(buf, sizeof buf, "%.2f", GameManager::instance ? double(GameManager::instance->_total) : 0.0);
            text = buf;
        }
        // Each character, the decimal point included, needs its own button calling AddNumber.
        for (char ch : text)
            if (!PressButtonCalling("AddNumber", std::string(1, ch), error)) return fail(error);
        return true;
    }
    return false;
}

}  // namespace scenario
