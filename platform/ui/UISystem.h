#pragma once
// The UI service of an engine: lays out every canvas, sends pointer presses, drags
// and releases to widgets before the world sees them, maps action keys onto the
// buttons bound to them, and builds the frame's draw list.
//
// A press that no widget takes belongs to the world: on the right half of the screen
// it turns the view while held; released quickly without moving it is a tap, sent as
// OnTap() to the components of the object under it (a ray from the main camera
// through WorldQueries, when a physics module provides one).
//
// World canvases (Canvas::renderMode "World") are laid out the same way and go into a
// draw list of their own that the cameras draw in the scene; they take no pointer.

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/UIDrawList.h"

namespace platform {

class Canvas;
class Graphic;
class Button;
class PointerHandler;
class FocusScope;
class Component;
struct ObjectHandle;

class UISystem final : public EngineModule {
public:
    explicit UISystem(Engine& engine);
    ~UISystem() override;
    static UISystem* Of(Engine& engine);
    // The UI system of the engine running `c`'s scene; nullptr off scene or before one.
    static UISystem* For(const Component& c);
    static UISystem* Current();

    void OnInput() override;
    // Builds the draw list just before the renderer draws it; without a renderer nothing
    // is built until someone asks for the list.
    void OnRender() override;

    // Lays out every canvas for the current screen size (done each frame).
    void Layout();
    void BuildDrawList();
    const UIDrawList& drawList();
    const UIWorldDrawList& worldDrawList();
    // The top-most graphic that catches the pointer at a screen point (pixels, y up).
    Graphic* Raycast(const Vec2& screenPoint);
    bool IsPointerOverUI(const Vec2& screenPoint) { return Raycast(screenPoint) != nullptr; }

    void Enlist(Canvas* c);
    void Delist(Canvas* c);

    // The widget the keyboard / gamepad focus rests on (FocusScope.h), if any.
    Component* focused() const;
    bool focusShown() const { return focusShown_; }

    // A strip at the top of the screen that SafeArea subtrees keep below (a banner's), in
    // screen pixels; and what the player uses in them, as laid out last (SafeArea.h).
    float reservedTopPixels = 0;
    const std::vector<Vec4>& keptClear() const { return keptClear_; }
    // SafeArea and ShowWhereClear enlist themselves while enabled.
    void Mark(Component* c, bool on);

    float tapMaxTravel = 20;     // pixels a tap may drift
    float tapMaxSeconds = 0.5f;  // how long a tap may be held
    int worldTapCount = 0;       // taps that reached the world (hit or not)

private:
    struct Hit {
        Graphic* graphic;
        Vec4 rect;
    };
    struct Capture {
        std::shared_ptr<ObjectHandle> handle;
        PointerHandler* handler = nullptr;
        Component* component = nullptr;
        bool alive() const;
    };
    void Visit(SceneObject& o, const Vec4& parentRect, float scale, const Vec4& tint, bool draw,
               const Vec4* forced);
    void Traverse(bool draw);
    uint64_t builtFrame_ = ~uint64_t(0);  // frame whose draw list is in list_ and world_
    Capture FindHandler(Graphic* g);
    void WorldTap(const Vec2& p);
    void HandleActions();

    // Focus (UIFocus.cpp).
    struct Focusable {
        std::shared_ptr<ObjectHandle> handle;
        Component* component = nullptr;
        Vec4 rect{0};
        FocusScope* scope = nullptr;
    };
    void NoteFocusable(SceneObject& o);
    void NoteWidget(Component* widget, const Vec4& screenRect);
    bool FocusOk(const Focusable& f) const;
    FocusScope* TopScope() const;
    void Navigate();
    bool ActionAllowed(size_t actionButtonIndex) const;
    // A key of the button's own `keys` went down this frame (with `only`, one of those).
    bool OwnKeyDown(size_t actionButtonIndex, const char* const* only) const;
    // One of `only` went down as some shown button's own key this frame.
    bool OwnKeyTakes(const char* const* only) const;
    // The navigation keys a button may take as its own: Enter (unless the player moves
    // the frame) and Backspace (a keypad's clear key, before it cancels the panel).
    static const char* const kEnterKeys[];
    static const char* const kBackKeys[];
    void DrawFocus();
    std::vector<Focusable> focusables_;
    std::vector<FocusScope*> scopes_, scopeStack_;
    std::vector<FocusScope*> actionScopes_;  // the open scope each action button sits in
    bool pushedScope_ = false;
    std::shared_ptr<ObjectHandle> focusHandle_, lastScope_;
    Component* focus_ = nullptr;
    bool focusShown_ = false;
    double repeatAt_ = 0;

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<Hit> hits_;
    std::vector<Button*> actionButtons_;
    std::map<int, Capture> captures_;
    std::map<int, bool> worldPointers_;
    std::map<int, std::vector<Capture>> actionPresses_;
    Capture hovered_;
    // Safe areas (SafeArea.h): the canvas being visited, the line its safe subtree keeps
    // below (canvas units), and whether the visit is inside one.
    Vec4 canvasRoot_{0};
    float safeTop_ = 0;
    bool inSafe_ = false;
    std::vector<Vec4> keptClear_;
    // Notes the object's rect if the graphic shows something; true once it is settled.
    bool NoteKeptClear(SceneObject& o, Graphic& g, const Vec4& rect, float scale);
    std::vector<Component*> marked_;  // enabled SafeArea and ShowWhereClear components
    UIDrawList list_;
    UIWorldDrawList world_;
    UIDrawList* target_ = &list_;  // the list the canvas being visited draws into
    bool worldPass_ = false;       // visiting a world canvas: no pointer hits, no action keys
};

}  // namespace platform
