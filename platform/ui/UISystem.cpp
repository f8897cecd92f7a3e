/*
 * Lays out the canvases, fills the draw lists and sends pointer and key input to the widgets.
 * OnInput first runs Traverse without drawing, so the lists of hit rectangles, buttons and
 * focusable widgets match the current layout, then handles pointers, hover, focus and action keys
 * in that order. Drawing runs Traverse again, this time filling the draw lists. Both passes go
 * through the recursive Visit, which shares its safe-area and focus-scope state through members
 * and restores it on the way out. Presses outlive a pass, so they are kept as captures that check
 * their target is still there.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIParticleBurst.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::SafeArea, "SafeArea")
MINIMART_COMPONENT_NAMED(platform::ShowWhereClear, "ShowWhereClear")

UISystem::UISystem(Engine& engine) : engine_(engine) {}
UISystem::~UISystem() = default;

UISystem* UISystem::Of(Engine& engine) {
    return engine.FindModule<UISystem>();
}
UISystem* UISystem::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

void UISystem::Enlist(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UISystem::Delist(Canvas* c) {
    std::erase(canvases_, c);
}

// A capture is kept across frames, so its raw handler pointer may be used only after the handle
// says the target still exists. An empty capture counts as not alive.
bool UISystem::Capture::alive() const {
    return handle && handle->target && handler;
}

// Places one object, notes its widgets, draws its graphics and then does the same for its
// children, so parents lie under their children and earlier siblings under later ones. Canvas
// roots and children placed by a layout group pass their rectangle in `forced`, which replaces the
// one their anchors would give. An inactive object ends the walk for its whole subtree.
void UISystem::Visit(SceneObject& o, const Vec4& parentRect, float scale, const Vec4& tint, bool draw,
                     const Vec4* forced) {
    if (!o.activeSelf()) return;
    // NoteFocusable sets this shared flag when it pushes a scope. It is copied to a local at once,
    // because visiting the children overwrites it and the pop at the end depends on it.
    pushedScope_ = false;
    NoteFocusable(o);
    bool scoped = pushedScope_;
    Vec4 rect = parentRect;
    RectTransform* rt = nullptr;
    Button* button = nullptr;
    LayoutGroup* group = nullptr;
    for (const auto& c : o.components()) {
        Component* p = c.get();
        if (!rt) rt = p->As<RectTransform>();
        if (!button) button = p->As<Button>();
        if (!group) group = p->As<LayoutGroup>();
    }
    // The few safe areas and overlays are listed as they are enabled: no look-up per object.
    ShowWhereClear* onlyWhereClear = nullptr;
    SafeArea* safeArea = nullptr;
    for (Component* m : marked_) {
        if (m->Owner() != &o) continue;
        if (!onlyWhereClear) onlyWhereClear = m->As<ShowWhereClear>();
        if (!safeArea) safeArea = m->As<SafeArea>();
    }
    if (rt) {
        if (forced) {
            rt->rect = *forced;
            rt->screenRect = *forced * scale;
            rt->scaleFactor = scale;
        } else {
            rt->Compute(parentRect, scale);
            // Below the reserved strip: what hangs from its parent's top edge moves with that
            // edge, anything else only as far as it reaches into the strip. A group that
            // stretches with its parent stays, so the middle stays the middle (the
            // crosshair); a stretched panel gives up its top, unless it is the backdrop of
            // the whole screen.
            if (inSafe_) {
                // Y grows upwards, so the top is y + height. With safeTop_ at 1000, a
                // middle-anchored object at y 940 and height 100 reaches 40 into the strip and
                // drops to 900. Under a parent whose top is 1080, a top-anchored one at y 950 and
                // height 50 drops by the full 80, to 870. Once the parent's top is at or below
                // safeTop_, that second amount is no more than zero, so children are not moved
                // twice.
                Vec4& r = rt->rect;
                float into = r.y + r.w - safeTop_;
                if (rt->anchorMin.y == rt->anchorMax.y) {
                    float shift = into;
                    if (rt->anchorMin.y >= 1) shift = std::max(shift, parentRect.y + parentRect.w - safeTop_);
                    if (shift > 0) r.y -= shift;
                } else if (into > 0 &&
                           !(r.x <= canvasRoot_.x + 1 && r.x + r.z >= canvasRoot_.x + canvasRoot_.z - 1)) {
                    bool drawsItself = false;
                    // Only an object with an enabled graphic is shortened. The bottom edge stays
                    // where it is, and the height stops at zero.
                    for (const auto& c : o.components()) drawsItself |= c->enabled() && c->As<Graphic>();
                    if (drawsItself) r.w = std::max(0.0f, r.w - into);
                }
                rt->screenRect = r * scale;
            }
        }
        rect = rt->rect;
    }
    Vec4 screenRect = rect * scale;
    if (onlyWhereClear) {
        // The overlap must exceed half a pixel both ways, so rectangles that merely touch do not
        // hide the overlay. keptClear_ holds what this pass has visited so far, so anything
        // visited after the overlay has no say in its verdict.
        auto covers = [&](const Vec4& k) {
            return std::min(screenRect.x + screenRect.z, k.x + k.z) - std::max(screenRect.x, k.x) > 0.5f &&
                   std::min(screenRect.y + screenRect.w, k.y + k.w) - std::max(screenRect.y, k.y) > 0.5f;
        };
        onlyWhereClear->clear = std::none_of(keptClear_.begin(), keptClear_.end(), covers);
        if (!onlyWhereClear->clear) {
            // This early way out has to undo the scope push as well, or the objects visited next
            // would be taken as part of this scope.
            if (scoped) scopeStack_.pop_back();
            return;
        }
    }
    const bool wasInSafe = inSafe_;
    const float wasSafeTop = safeTop_;
    if (safeArea && !worldPass_) {
        inSafe_ = true;
        // The strip is given in screen pixels, so it is divided by the scale: 120 pixels at scale
        // 1.5 are 80 canvas units, and a top edge at 720 gives a limit of 640. Taking the minimum
        // means a nested safe area can lower the limit but not raise it.
        safeTop_ = std::min(safeTop_, rect.y + rect.w - reservedTopPixels / scale);
    }

    // The disabled colour goes into the tint for the children only. The button's own graphics
    // receive its state through stateTint instead.
    Vec4 childTint = tint;
    Vec4 stateTint(1);
    if (button && button->enabled()) {
        stateTint = button->CurrentTint();
        if (!button->interactable) childTint *= button->disabledColor;
        if ((!button->action.empty() || !button->keys.empty()) && !worldPass_) {
            // The two lists are filled together and share an index: ActionAllowed looks up a
            // button's scope by its position in actionButtons_.
            actionButtons_.push_back(button);
            actionScopes_.push_back(scopeStack_.empty() ? nullptr : scopeStack_.back());
        }
        NoteWidget(button, screenRect);
    }
    for (const auto& c : o.components())
        if (auto* sl = c->As<Slider>(); sl && sl->enabled()) NoteWidget(sl, screenRect);
    bool keptClear = !inSafe_;  // noted once, by its first graphic that shows something
    for (const auto& c : o.components()) {
        auto* g = c->As<Graphic>();
        if (!g || !g->enabled() || g->IsDestroying()) continue;
        if (!keptClear) keptClear = NoteKeptClear(o, *g, rect, scale);
        g->stateTint = stateTint;
        if (draw) {
            UIPaint paint{screenRect, scale, tint};
            target_->BeginItem(o.InstanceId(), screenRect);
            g->Populate(*target_, paint);
            target_->EndItem();
        }
        // Added in drawing order, which is why Raycast searches from the end. A graphic that is
        // fully transparent, by its own colour or the inherited tint, takes no pointer.
        if (g->raycastTarget && g->color.a * tint.a > 0.0f && !worldPass_) hits_.push_back({g, screenRect});
    }

    const auto& children = o.transform().children();
    if (group) {
        // Children with a rect are placed by the group, in sibling order.
        std::vector<std::pair<SceneObject*, Vec2>> items;
        // Inactive children and those without a RectTransform take no slot, so they leave no gap.
        // Outside a grid, the size is the child's own, multiplied by its local scale.
        for (Transform* ch : children) {
            SceneObject& co = ch->gameObject();
            if (!co.activeSelf()) continue;
            auto* crt = co.GetComponent<RectTransform>();
            if (!crt) continue;
            Vec3 ls = ch->localScale();
            Vec2 size = group->direction == "Grid" ? group->cellSize : crt->sizeDelta * Vec2(ls.x, ls.y);
            items.push_back({&co, size});
        }
        Vec2 align = AlignmentFromName(group->childAlignment);
        float left = rect.x + group->padding.x, right = rect.x + rect.z - group->padding.y;
        float top = rect.y + rect.w - group->padding.z, bottom = rect.y + group->padding.w;
        std::vector<Vec4> placed(items.size());
        if (group->direction == "Vertical") {
            float total = 0;
            for (auto& [_, s] : items) total += s.y;
            total += group->spacing * float(items.empty() ? 0 : items.size() - 1);
            // The spare height is shared out by the alignment. With top 500, bottom 100 and 200
            // units of content, align.y 1 starts at 500, 0.5 at 400 and 0 at 300, where the
            // content ends exactly at the bottom.
            float y = top - ((top - bottom) - total) * (1 - align.y);
            for (size_t i = 0; i < items.size(); ++i) {
                Vec2 s = items[i].second;
                y -= s.y;
                placed[i] = Vec4(left + ((right - left) - s.x) * align.x, y, s);
                y -= group->spacing;
            }
        } else if (group->direction == "Grid") {
            Vec2 cell = group->cellSize;
            // A row of n cells has n - 1 gaps, so one gap is added to the width before dividing:
            // 320 wide with cells of 100 and spacing 10 gives 330 / 110 = 3 columns. There is at
            // least one column, which also keeps the divisions below valid. Cells fill from the
            // upper left, so item 4 lands in the second column of the second row; childAlignment
            // has no effect here.
            int cols = std::max(1, int((right - left + group->spacing) / (cell.x + group->spacing)));
            for (size_t i = 0; i < items.size(); ++i) {
                int cx = int(i) % cols, cy = int(i) / cols;
                placed[i] = Vec4(left + float(cx) * (cell.x + group->spacing),
                                 top - cell.y - float(cy) * (cell.y + group->spacing), cell);
            }
        } else {
            float total = 0;
            for (auto& [_, s] : items) total += s.x;
            total += group->spacing * float(items.empty() ? 0 : items.size() - 1);
            // With 400 units of room and 300 of content, align.x 0.5 starts the row 50 units in
            // from the left.
            float x = left + ((right - left) - total) * align.x;
            for (size_t i = 0; i < items.size(); ++i) {
                Vec2 s = items[i].second;
                placed[i] = Vec4(x, bottom + ((top - bottom) - s.y) * align.y, s);
                x += s.x + group->spacing;
            }
        }
        // Items were collected in sibling order, so one index is enough to match them up. A child
        // that took no slot does not advance it and is laid out by its own anchors.
        size_t k = 0;
        for (Transform* ch : children) {
            SceneObject& co = ch->gameObject();
            if (k < items.size() && items[k].first == &co) {
                Visit(co, rect, scale, childTint, draw, &placed[k]);
                ++k;
            } else {
                Visit(co, rect, scale, childTint, draw, nullptr);
            }
        }
    } else {
        for (Transform* ch : children) Visit(ch->gameObject(), rect, scale, childTint, draw, nullptr);
    }
    if (scoped) scopeStack_.pop_back();
    // Siblings visited next must see the state from before this object, or a safe area would reach
    // beyond its own subtree.
    inSafe_ = wasInSafe;
    safeTop_ = wasSafeTop;
}

// Returns true when the object is settled, so Visit stops asking, and false when this graphic
// shows nothing and the object's next one should be tried. An empty rectangle settles it at once,
// since all the object's graphics share it.
bool UISystem::NoteKeptClear(SceneObject& o, Graphic& g, const Vec4& rect, float scale) {
    if (rect.z <= 0 || rect.w <= 0) return true;
    const Vec4& root = canvasRoot_;
    // A backdrop that dims the whole screen is not something the player reads or presses;
    // an opaque one hides whatever lies under it (a loading screen over the menu).
    if (rect.x <= root.x + 1 && rect.y <= root.y + 1 && rect.x + rect.z >= root.x + root.z - 1 &&
        rect.y + rect.w >= root.y + root.w - 1) {
        auto* image = o.GetComponent<Image>();
        if (image && image->enabled() && image->spriteName.empty() && image->color.a >= 0.99f)
            keptClear_.clear();
        return true;
    }
    // A text is judged by whether it has a string, any other graphic by its alpha.
    if (auto* t = g.As<Text>(); t ? t->text.empty() : g.color.a <= 0.0f) return false;
    keptClear_.push_back(rect * scale);
    return true;
}

// Erasing first keeps a component listed once however often it is marked. The list holds raw
// pointers that Visit follows, so a component has to be unmarked before it goes away; OnDisable
// does this.
void UISystem::Mark(Component* c, bool on) {
    std::erase(marked_, c);
    if (on) marked_.push_back(c);
}

// Null while the component has no owner, scene, engine or UI system; the callers then skip the
// marking.
UISystem* UISystem::For(const Component& c) {
    Scene* s = c.Owner() ? c.Owner()->scene() : nullptr;
    Engine* e = s ? s->engine() : nullptr;
    return e ? UISystem::Of(*e) : nullptr;
}

void SafeArea::OnEnable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Mark(this, true);
}
void SafeArea::OnDisable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Mark(this, false);
}
void ShowWhereClear::OnEnable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Mark(this, true);
}
void ShowWhereClear::OnDisable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Mark(this, false);
}

namespace {
// World canvases are laid out at this many canvas pixels per metre whatever their own
// units, so glyph placement and rounded corners keep sub-millimetre detail.
constexpr float kWorldLayoutPixelsPerMetre = 2000;
}  // namespace

// Rebuilds the per-pass lists from nothing, screen canvases first and world canvases after them.
// Without `draw`, the draw lists keep what the last drawing pass put there.
void UISystem::Traverse(bool draw) {
    hits_.clear();
    keptClear_.clear();
    actionButtons_.clear();
    actionScopes_.clear();
    focusables_.clear();
    scopes_.clear();
    scopeStack_.clear();
    if (draw) {
        list_.Clear();
        world_.Clear();
    }
    RenderSystem* rs = RenderSystem::Of(engine_);
    // Without a render system the layout assumes a 1920 by 1080 screen, so input still has
    // rectangles to work with.
    Vec2 screen = rs ? Vec2(rs->screenSize()) : Vec2(1920, 1080);
    std::vector<Canvas*> roots, worldRoots;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        Transform* parent = c->transform().parent();
        if (parent && parent->gameObject().GetComponentInParent<Canvas>())
            continue;  // nested: drawn by its root
        (c->IsWorld() ? worldRoots : roots).push_back(c);
    }
    // The sort is stable, so canvases with equal sortingOrder stay in the order they were
    // enlisted.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    target_ = &list_;
    worldPass_ = false;
    for (Canvas* c : roots) {
        float scale = c->ScaleFor(screen);
        c->scaleFactor = scale;
        // The root is in canvas units: a 1920 by 1080 screen at scale 1.5 is 1280 by 720.
        Vec4 root(0, 0, screen.x / scale, screen.y / scale);
        canvasRoot_ = root;
        inSafe_ = false;
        safeTop_ = root.w;
        // The canvas itself fills the screen whatever its rect says.
        Visit(c->gameObject(), root, scale, Vec4(1), draw, &root);
    }
    target_ = &world_.list;
    // While this is set, Visit and the functions that note widgets add no hits, action buttons,
    // focus scopes or safe areas.
    worldPass_ = true;
    inSafe_ = false;
    // World canvases (price tags, signs) take no taps and hold no keyboard focus, so the
    // layout pass, which serves input, leaves them out; the draw pass lays them out as it
    // draws them. Headless nothing draws: a grown store's 200 tags cost nothing there.
    if (!draw) worldRoots.clear();
    for (Canvas* c : worldRoots) {
        Vec2 size = glm::max(c->worldSize, Vec2(1e-4f));
        float unitsPerMetre = c->pixelsPerMetre > 0 ? c->pixelsPerMetre : 1000.0f;
        // At 1000 units per metre the scale is 2, so a canvas half a metre wide is 500 units and
        // 1000 layout pixels.
        float scale = kWorldLayoutPixelsPerMetre / unitsPerMetre;
        c->scaleFactor = scale;
        Vec4 root(0, 0, size * unitsPerMetre);
        UIWorldCanvas wc;
        const uint32_t mirrored = world_.list.mirroredQuads();
        if (draw) {
            // Starts a new batch, so that the range from firstBatch on holds this canvas's quads
            // and none of the previous one's.
            world_.list.BreakBatch();
            wc.firstBatch = uint32_t(world_.list.batches.size());
        }
        Visit(c->gameObject(), root, scale, Vec4(1), draw, &root);
        if (!draw) continue;
        wc.batchCount = uint32_t(world_.list.batches.size()) - wc.firstBatch;
        // The counter runs over the whole list, so a change since the start means this canvas
        // added mirrored quads.
        wc.mirrored = world_.list.mirroredQuads() != mirrored;
        if (!wc.batchCount) continue;
        // Applied from right to left: pixels become metres, the canvas is centred on the origin,
        // then the object's own transform follows. For a canvas half a metre wide, pixel 1000
        // becomes 0.5 and then 0.25, its right edge.
        const Mat4& m = c->transform().localToWorldMatrix();
        // Canvas pixels from the bottom left corner to metres about the object's origin.
        wc.model = m * glm::translate(Mat4(1), Vec3(-size * 0.5f, 0)) *
                   glm::scale(Mat4(1), Vec3(1.0f / kWorldLayoutPixelsPerMetre));
        wc.centre = Vec3(m[3]);
        // The column lengths are the object's scale along each axis, so this is the full width and
        // height in the world. Half the diagonal bounds the canvas: 3 by 4 metres gives 2.5.
        Vec2 half(glm::length(Vec3(m[0])) * size.x, glm::length(Vec3(m[1])) * size.y);
        wc.radius = glm::length(half) * 0.5f;
        wc.layer = c->gameObject().layer;
        wc.objectId = c->gameObject().InstanceId();
        world_.canvases.push_back(wc);
    }
    target_ = &list_;
    worldPass_ = false;
}

void UISystem::Layout() {
    Traverse(false);
}

void UISystem::BuildDrawList() {
    Traverse(true);
    // Must follow Traverse, which clears the list and notes the current rectangles. Added last,
    // the frame lies over the screen canvases.
    DrawFocus();
    // Lets drawList and worldDrawList return the same lists for the rest of this frame without
    // building them again.
    builtFrame_ = uint64_t(engine_.time().frameCount);
    if (RenderSystem* rs = RenderSystem::Of(engine_)) {
        rs->uiDrawList = &list_;
        rs->uiWorldDrawList = &world_;
    }
}

Graphic* UISystem::Raycast(const Vec2& p) {
    // The last hit added was drawn on top, so it is tested first.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        const Vec4& r = it->rect;
        if (p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w) return it->graphic;
    }
    return nullptr;
}

// Climbs from the graphic to the nearest enabled handler, so a press on a button's label reaches
// the button. The search ends at the first object with a Canvas, after trying that object too, and
// gives an empty capture if nothing is found. Whether the handler is interactable is left to the
// caller.
UISystem::Capture UISystem::FindHandler(Graphic* g) {
    Capture cap;
    for (Transform* t = &g->transform(); t; t = t->parent()) {
        SceneObject& o = t->gameObject();
        for (const auto& c : o.components()) {
            if (auto* h = c->As<PointerHandler>(); h && c->enabled() && !c->IsDestroying()) {
                cap.handle = c->Handle();
                cap.handler = h;
                cap.component = c.get();
                return cap;
            }
        }
        if (o.GetComponent<Canvas>()) break;
    }
    return cap;
}

void UISystem::WorldTap(const Vec2& p) {
    // Counts the tap even when there is no camera or nothing is hit.
    ++worldTapCount;
    Camera* cam = Camera::main();
    auto* world = engine_.FindModule<WorldQueries>();
    if (!cam || !world) return;
    RaycastHit hit;
    if (!world->Raycast(cam->ScreenPointToRay(p), cam->farClipPlane, kDefaultRaycastMask, hit) || !hit.object)
        return;
    // Taps may destroy or add components; call the ones there now that are still alive.
    std::vector<std::pair<std::shared_ptr<ObjectHandle>, Component*>> targets;
    for (const auto& c : hit.object->components()) targets.push_back({c->Handle(), c.get()});
    for (auto& [h, c] : targets)
        if (h->target && c->isActiveAndEnabled()) c->OnTap();
}

// Buttons bound to an action are pressed when it goes down and released when it comes up, with the
// pressed ones remembered per action in between. Buttons with keys of their own are pressed and
// released in one go.
void UISystem::HandleActions() {
    InputSystem* input = InputSystem::Of(engine_);
    if (!input) return;
    for (int i = 0; i < int(Action::Count); ++i) {
        Action a = static_cast<Action>(i);
        if (input->GetActionDown(a)) {
            auto& pressed = actionPresses_[i];
            for (size_t bi = 0; bi < actionButtons_.size(); ++bi) {
                Button* b = actionButtons_[bi];
                if (b->action != ActionName(a) || !b->interactable || !b->isActiveAndEnabled()) continue;
                // While a panel holds the focus, keys reach only its own buttons.
                if (!ActionAllowed(bi)) continue;
                b->ActionPress();
                Capture c;
                c.handle = b->Handle();
                c.handler = b;
                c.component = b;
                pressed.push_back(c);
            }
        }
        // Not an else: an action that goes down and up within one frame is pressed and then
        // released here.
        if (input->GetActionUp(a)) {
            // Taken out of the map before any release runs, so nothing a release sets off can
            // change the list being walked.
            auto pressed = std::move(actionPresses_[i]);
            actionPresses_.erase(i);
            for (Capture& c : pressed)
                if (c.alive()) static_cast<Button*>(c.component)->ActionRelease(true);
        }
    }
    for (size_t bi = 0; bi < actionButtons_.size(); ++bi) {
        Button* b = actionButtons_[bi];
        if (!OwnKeyDown(bi, nullptr)) continue;
        // Enter with the focus frame on screen has pressed the framed button already.
        if (focusShown_ && OwnKeyDown(bi, kEnterKeys)) continue;
        // The press may destroy the button, so the release depends on this reference still
        // holding.
        Ref<Button> alive(b);
        b->ActionPress();
        if (alive) b->ActionRelease(true);
        focusShown_ = false;  // typing, not moving the frame
    }
}

const char* const UISystem::kEnterKeys[] = {"Return", "Keypad Enter", nullptr};
const char* const UISystem::kBackKeys[] = {"Backspace", nullptr};

// True if one of the button's '|'-separated keys went down this frame and the button may take it.
// With `only`, a null-terminated list, just the names found there count: for "Return|A" and
// kEnterKeys, A is ignored.
bool UISystem::OwnKeyDown(size_t bi, const char* const* only) const {
    Button* b = actionButtons_[bi];
    if (b->keys.empty() || !b->interactable || !b->isActiveAndEnabled() || !ActionAllowed(bi)) return false;
    size_t start = 0;
    while (start <= b->keys.size()) {
        size_t end = b->keys.find('|', start);
        if (end == std::string::npos) end = b->keys.size();
        std::string name = b->keys.substr(start, end - start);
        bool listed = !only;
        for (const char* const* k = only; k && *k && !listed; ++k) listed = name == *k;
        if (!name.empty() && listed && Input::GetKeyDown(name)) return true;
        // Steps past the separator. After the last name this exceeds the length and ends the loop:
        // for "A|B" the starts are 0, 2 and 4.
        start = end + 1;
    }
    return false;
}

bool UISystem::OwnKeyTakes(const char* const* only) const {
    for (size_t bi = 0; bi < actionButtons_.size(); ++bi)
        if (OwnKeyDown(bi, only)) return true;
    return false;
}

void UISystem::OnInput() {
    // Comes first, as the hit tests, focus and action keys below all read the lists this pass
    // rebuilds.
    Layout();
    InputSystem* input = InputSystem::Of(engine_);
    if (!input) return;
    RenderSystem* rs = RenderSystem::Of(engine_);
    float half = rs ? float(rs->screenSize().x) * 0.5f : 960.0f;
    double now = engine_.time().unscaledTime;
    for (const PointerEvent& e : input->pointerEvents()) {
        PointerEventData data;
        data.pointerId = e.pointerId;
        data.position = e.position;
        data.delta = e.delta;
        Pointer* ptr = input->FindPointer(e.pointerId);
        if (ptr) data.pressPosition = ptr->startPosition;
        switch (e.type) {
            case PointerEvent::Down: {
                if (Graphic* g = Raycast(e.position)) {
                    // Taken even if the graphic has no handler or a disabled one, so a press on a
                    // plain panel does not reach the world behind it.
                    if (ptr) ptr->takenByUI = true;
                    Capture c = FindHandler(g);
                    if (c.alive() && c.handler->Interactable()) {
                        captures_[e.pointerId] = c;
                        c.handler->OnPointerDown(data);
                    }
                } else {
                    // Remembers that the press began outside the UI; only such a pointer can end
                    // as a world tap. In the right half of the screen it also becomes the look
                    // pointer.
                    worldPointers_[e.pointerId] = true;
                    if (e.position.x >= half) input->SetLookPointer(e.pointerId, true);
                }
                break;
            }
            case PointerEvent::Move: {
                auto it = captures_.find(e.pointerId);
                // Drags go to the widget that was pressed, even when the pointer has left its
                // rectangle.
                if (it != captures_.end() && it->second.alive()) it->second.handler->OnDrag(data);
                break;
            }
            case PointerEvent::Up:
            case PointerEvent::Cancel: {
                auto it = captures_.find(e.pointerId);
                if (it != captures_.end()) {
                    // Copied and erased before the handler runs, so the capture is already gone
                    // whatever the handler does.
                    Capture c = it->second;
                    captures_.erase(it);
                    if (c.alive()) {
                        auto* rt = c.component->GetComponent<RectTransform>();
                        // A cancelled pointer counts as outside wherever it is.
                        bool inside = e.type == PointerEvent::Up && rt && rt->Contains(e.position);
                        c.handler->OnPointerUp(data, inside);
                    }
                } else if (worldPointers_.erase(e.pointerId) && e.type == PointerEvent::Up && ptr) {
                    // A press that moved too far or lasted too long was a drag or a hold, not a
                    // tap.
                    float travelled = glm::length(e.position - ptr->startPosition);
                    if (travelled <= tapMaxTravel && now - ptr->downTime <= tapMaxSeconds)
                        WorldTap(e.position);
                }
                break;
            }
        }
    }
    // Hover follows the mouse while no button of it is held.
    Capture hover;
    // While the button is held, `hover` stays empty, so the widget under the mouse is told the
    // hover ended and is told again after the release.
    if (!input->FindPointer(0) || !input->FindPointer(0)->pressed)
        if (Graphic* g = Raycast(input->mousePosition())) hover = FindHandler(g);
    if (hover.component != hovered_.component) {
        if (hovered_.alive()) hovered_.handler->OnHover(false);
        if (hover.alive()) hover.handler->OnHover(true);
        hovered_ = hover;
    }
    // Runs before HandleActions, which reads focusShown_ to tell whether Enter has already gone to
    // the framed button.
    Navigate();
    HandleActions();
}

void UISystem::OnRender() {
    RenderSystem* rs = RenderSystem::Of(engine_);
    // Without a graphics context nothing is built here; the two getters below build the lists when
    // asked.
    if (rs && rs->gl()) BuildDrawList();
}

const UIDrawList& UISystem::drawList() {
    if (builtFrame_ != uint64_t(engine_.time().frameCount)) BuildDrawList();
    return list_;
}

const UIWorldDrawList& UISystem::worldDrawList() {
    if (builtFrame_ != uint64_t(engine_.time().frameCount)) BuildDrawList();
    return world_;
}

}  // namespace platform
