// Keyboard and gamepad focus for the UI (see FocusScope.h): which widgets may take the
// focus this frame, moving it by direction, pressing, cancelling, and its frame on screen.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/FirstPersonController.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UISystem.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::FocusScope, "FocusScope")

namespace {
constexpr double kRepeatDelay = 0.4;     // seconds before a held left/right repeats on a slider
constexpr double kRepeatInterval = 0.06;
Vec2 Centre(const Vec4& r) { return {r.x + r.z * 0.5f, r.y + r.w * 0.5f}; }
// Whether the spans [a, a + al] and [b, b + bl] share more than a sliver.
bool Overlap(float a, float al, float b, float bl) { return std::min(a + al, b + bl) - std::max(a, b) > 1.0f; }
}  // namespace

void UISystem::NoteFocusable(SceneObject& o) {
    if (worldPass_) return;
    for (const auto& c : o.components()) {
        Component* p = c.get();
        if (!p->enabled() || p->IsDestroying()) continue;
        if (auto* s = p->As<FocusScope>()) {
            scopes_.push_back(s);
            scopeStack_.push_back(s);
            pushedScope_ = true;
        }
    }
}

void UISystem::NoteWidget(Component* widget, const Vec4& screenRect) {
    if (worldPass_ || !widget) return;
    Focusable f;
    f.handle = widget->Handle();
    f.component = widget;
    f.rect = screenRect;
    f.scope = scopeStack_.empty() ? nullptr : scopeStack_.back();
    focusables_.push_back(f);
}

bool UISystem::FocusOk(const Focusable& f) const {
    if (!f.handle || !f.handle->target || !f.component->isActiveAndEnabled()) return false;
    if (auto* b = f.component->As<Button>()) return b->interactable;
    if (auto* s = f.component->As<Slider>()) return s->interactable;
    return false;
}

FocusScope* UISystem::TopScope() const {
    return scopes_.empty() ? nullptr : scopes_.back();
}

Component* UISystem::focused() const {
    return focusHandle_ && focusHandle_->target ? focus_ : nullptr;
}

void UISystem::Navigate() {
    InputSystem* input = InputSystem::Of(engine_);
    FocusScope* top = TopScope();
    bool menu = false;
    if (!top) {
        // A scene without a walking player (the menu) navigates all its buttons.
        menu = !FirstPersonController::Walking(engine_);
    }
    if (input) input->navigationCaptured = top != nullptr;
    std::vector<const Focusable*> cands;
    if (top || menu)
        for (const Focusable& f : focusables_)
            if ((menu || f.scope == top) && FocusOk(f)) cands.push_back(&f);
    auto find = [&](Component* c) -> const Focusable* {
        for (const Focusable* f : cands)
            if (f->component == c) return f;
        return nullptr;
    };
    auto setFocus = [&](const Focusable* f) {
        focus_ = f ? f->component : nullptr;
        focusHandle_ = f ? f->handle : nullptr;
    };
    auto pickFirst = [&]() -> const Focusable* {
        if (top && top->firstSelected)
            for (const Focusable* f : cands)
                if (&f->component->gameObject() == top->firstSelected.Get()) return f;
        return cands.empty() ? nullptr : cands.front();
    };
    // Enter or Backspace that a shown button takes as its own key (a keypad's Confirm and
    // clear) is typing, not moving the frame.
    const bool ownEnter = !focusShown_ && OwnKeyTakes(kEnterKeys), ownBack = OwnKeyTakes(kBackKeys);
    bool keysUsed = false;
    if (input)
        for (int i = 0; i < int(Nav::Count); ++i)
            if (!(ownEnter && Nav(i) == Nav::Submit) && !(ownBack && Nav(i) == Nav::Cancel))
                keysUsed |= input->GetNavDown(Nav(i));
    if (input && !input->pointerEvents().empty()) focusShown_ = false;  // the mouse or a finger took over
    if (keysUsed) focusShown_ = true;

    // A panel that opens takes the focus (shown when the player is on the keys).
    const ObjectHandle* topHandle = top ? top->Handle().get() : nullptr;
    if (topHandle != lastScope_.get()) {
        lastScope_ = top ? top->Handle() : nullptr;
        setFocus(pickFirst());
    }
    if (!top && !menu) {
        setFocus(nullptr);
        return;
    }
    const Focusable* cur = find(focused());
    if (!cur) setFocus(nullptr);
    if (!input) return;

    double now = engine_.time().unscaledTime;
    const Nav dirs[] = {Nav::Up, Nav::Down, Nav::Left, Nav::Right};
    const Vec2 vecs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (int d = 0; d < 4; ++d) {
        Nav n = dirs[d];
        auto* slider = cur ? cur->component->As<Slider>() : nullptr;
        bool sideways = n == Nav::Left || n == Nav::Right;
        if (input->GetNavDown(n)) {
            if (!cur) {
                cur = pickFirst();
                setFocus(cur);
                continue;
            }
            if (slider && sideways) {
                slider->Step(n == Nav::Right ? 1 : -1);
                repeatAt_ = now + kRepeatDelay;
                continue;
            }
            // The nearest widget that way, straight lines first: one that shares the current
            // one's row (left/right) or column (up/down) beats any off to the side, so a
            // key never jumps diagonally past a button right beside the focus.
            Vec2 from = Centre(cur->rect), dir = vecs[d];
            const Focusable* best = nullptr;
            float bestScore = std::numeric_limits<float>::max();
            bool bestInLine = false;
            for (const Focusable* f : cands) {
                if (f == cur) continue;
                Vec2 delta = Centre(f->rect) - from;
                float along = delta.x * dir.x + delta.y * dir.y;
                if (along <= 1.0f) continue;
                float across = std::abs(delta.x * dir.y - delta.y * dir.x);
                float score = along + 2.0f * across;
                bool inLine = sideways ? Overlap(f->rect.y, f->rect.w, cur->rect.y, cur->rect.w)
                                       : Overlap(f->rect.x, f->rect.z, cur->rect.x, cur->rect.z);
                if ((inLine && !bestInLine) || (inLine == bestInLine && score < bestScore))
                    bestScore = score, best = f, bestInLine = inLine;
            }
            if (best) setFocus(cur = best);
        } else if (slider && sideways && input->GetNav(n) && now >= repeatAt_) {
            slider->Step(n == Nav::Right ? 1 : -1);
            repeatAt_ = now + kRepeatInterval;
        }
    }
    if (input->GetNavDown(Nav::Submit) && cur) {
        auto* b = cur->component->As<Button>();
        Action a{};
        // A button bound to this very key is pressed by its action already.
        if (b && !b->action.empty() && ActionFromName(b->action, a) && input->GetActionDown(a)) b = nullptr;
        // Enter that a shown button takes as its own key (the keypad's Confirm) is that
        // button's, unless the player is moving the frame.
        if (ownEnter) b = nullptr;
        // A key that is another shown button's own (pad A is Interact's) does that button's
        // job only: pressing the focused one as well would do two things at once.
        for (const Focusable* f : cands) {
            if (!b) break;
            auto* other = dynamic_cast<Button*>(f->component);
            if (other && other != b && !other->action.empty() && ActionFromName(other->action, a) &&
                input->GetActionDown(a))
                b = nullptr;
        }
        if (b) {
            b->ActionPress();
            if (focusHandle_ && focusHandle_->target) b->ActionRelease(true);
        }
    }
    // Backspace on a keypad clears it; Escape still leaves.
    if (input->GetNavDown(Nav::Cancel) && top && !ownBack) top->onCancel.Invoke();
}

bool UISystem::ActionAllowed(size_t actionButtonIndex) const {
    FocusScope* top = TopScope();
    if (!top) return true;
    return actionButtonIndex < actionScopes_.size() && actionScopes_[actionButtonIndex] == top;
}

void UISystem::DrawFocus() {
    Component* c = focused();
    if (!c || !focusShown_) return;
    for (const Focusable& f : focusables_) {
        if (f.component != c) continue;
        const Vec4& r = f.rect;
        float t = std::max(3.0f, std::min(r.z, r.w) * 0.06f), pad = t * 1.2f;
        Vec2 p0(r.x - pad, r.y - pad), p1(r.x + r.z + pad, r.y + r.w + pad);
        const Vec4 gold(1.0f, 0.84f, 0.2f, 1.0f);
        list_.AddRoundedRect(p0, Vec2(p1.x, p0.y + t), gold, t * 0.5f);
        list_.AddRoundedRect(Vec2(p0.x, p1.y - t), p1, gold, t * 0.5f);
        list_.AddRoundedRect(p0, Vec2(p0.x + t, p1.y), gold, t * 0.5f);
        list_.AddRoundedRect(Vec2(p1.x - t, p0.y), p1, gold, t * 0.5f);
        return;
    }
}

}  // namespace platform
