// The one Options panel: the same pages in the menu and in the pause menu, window sizes no
// larger than the screen, and rows whose labels keep clear of their sliders and switches.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flow/OptionsPanel.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/window/Display.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// Page name -> the names of the widgets on it.
std::map<std::string, std::set<std::string>> PagesOf(OptionsPanel& o) {
    // Only direct children are listed, so a widget nested in another does not appear. A page with
    // no children still gets an entry, and widgets sharing a name on one page count once.
    std::map<std::string, std::set<std::string>> out;
    for (const auto& page : o.pages) {
        auto& names = out[page->name];
        for (Transform* c : page->transform().children()) names.insert(c->gameObject().name);
    }
    return out;
}

// Takes rectangles as x, y, width, height. They must share more than half a unit on both axes, so
// touching edges or rounding do not count: one ending at x = 110 and one starting at 109.8 share
// 0.2 and pass.
bool Overlap(const Vec4& a, const Vec4& b) {
    return std::min(a.x + a.z, b.x + b.z) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.y + a.w, b.y + b.w) - std::max(a.y, b.y) > 0.5f;
}

// The order of the members matters: the engine's config reads the path of dir, so dir is built
// first and destroyed last.
struct Store {
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 3, .dataDir = dir.str()}};
};

// Gives null when the scene does not load, the path is not found or the object has no
// OptionsPanel, so callers assert on it. The panel belongs to the engine's scene and must not be
// used once that engine is gone.
OptionsPanel* Options(Engine& e, const char* scene, const char* path) {
    if (!e.LoadScene(scene)) return nullptr;
    e.Step(0.02f);
    SceneObject* o = e.activeScene().FindPath(path);
    return o ? o->GetComponent<OptionsPanel>() : nullptr;
}

}  // namespace

TEST(Options, TheMenuAndThePauseMenuShowTheSamePanel) {
    std::vector<std::map<std::string, std::set<std::string>>> seen;
    struct Where {
        const char* scene;
        const char* path;
    };
    for (Where w : {Where{"menu", "MenuCanvas/Options"}, Where{"NewGamePlay", "HUD/Options"}}) {
        SCOPED_TRACE(w.scene);
        // A new engine and data folder for each place. Both go at the end of the pass, which is
        // why seen keeps names and not pointers.
        Store s;
        OptionsPanel* o = Options(s.engine, w.scene, w.path);
        ASSERT_NE(o, nullptr);
        seen.push_back(PagesOf(*o));
        // Each tab shows its page alone; closing brings back what it opened from.
        o->Open();
        EXPECT_FALSE(o->hideWhileOpen->activeSelf());
        for (int i = 0; i < int(o->pages.size()); ++i) {
            o->ShowPage(i);
            for (int j = 0; j < int(o->pages.size()); ++j)
                EXPECT_EQ(o->pages[size_t(j)]->activeSelf(), i == j);
        }
        o->Close();
        EXPECT_FALSE(o->IsOpen());
        EXPECT_TRUE(o->hideWhileOpen->activeSelf());
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    std::vector<std::string> names;
    for (auto& [name, _] : seen[0]) names.push_back(name);
    // The map sorts its keys, so this is alphabetical order and says nothing about the order of
    // the tabs.
    EXPECT_EQ(names, (std::vector<std::string>{"Ads", "Controls", "Display", "Sound"}));
}

TEST(Options, WindowSizesAreOfferedUpToTheScreensOwnSize) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> offered;
    };
    // Width and height must both fit, and an exact match counts: 1366x768 takes 1024x768 but not
    // 1600x900, while 1024x768 refuses 1280x720 for its width alone.
    const Case cases[] = {
        {1366, 768, {{960, 540}, {1024, 768}, {1280, 720}}},
        {1920, 1080, {{960, 540}, {1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}}},
        {1024, 768, {{960, 540}, {1024, 768}}},
        {800, 600, {{960, 540}}},  // smaller than every size: the smallest still
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionsPanel::OfferedSizes(c.w, c.h), c.offered) << c.w << "x" << c.h;
    // A 0x0 screen gives the whole list, unlike a small real one, which gives just the smallest
    // size.
    EXPECT_EQ(OptionsPanel::OfferedSizes(0, 0).size(),
              std::size(OptionsPanel::kWindowSizes));  // not known yet

    // The size switch goes round the sizes that fit, and says which.
    Store menu;
    OptionsPanel* o = Options(menu.engine, "menu", "MenuCanvas/Options");
    ASSERT_NE(o, nullptr);
    o->Open();
    Display::ReportScreen(1366, 768);
    // Starts on the last of the three sizes that fit, so the first press wraps to 960 x 540 and
    // the fourth wraps again.
    Display::SetWindowSize(1280, 720);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        o->NextWindowSize();
        seen.push_back(o->windowSizeText->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"960 x 540", "1024 x 768", "1280 x 720", "960 x 540"}));
    // The reported screen is set through Display and not through this engine, so it is put back to
    // unknown for whatever runs next.
    Display::ReportScreen(0, 0);
}

// On every page, at every supported screen size, in both places: no text, slider or switch
// overlaps another (a switch's own caption aside), and every label's words fit its place.
TEST(Options, NoLabelOverlapsItsSliderAtAnySize) {
    // Both 16:9 and 4:3 shapes, since a row that fits one may not fit the other.
    const glm::ivec2 sizes[] = {{960, 540}, {1280, 720}, {1920, 1080}, {1024, 768}, {1440, 1080}};
    struct Where {
        const char* scene;
        const char* path;
    };
    for (Where w : {Where{"menu", "MenuCanvas/Options"}, Where{"NewGamePlay", "HUD/Options"}}) {
        Store s;
        OptionsPanel* o = Options(s.engine, w.scene, w.path);
        ASSERT_NE(o, nullptr) << w.scene;
        o->Open();
        for (glm::ivec2 size : sizes) {
            RenderSystem::Of(s.engine)->SetScreenSize(size);
            for (int p = 0; p < int(o->pages.size()); ++p) {
                o->ShowPage(p);
                // No frame is stepped in this loop, so the layout is run by hand, after the size
                // and the page are set. Otherwise the rectangles read below could belong to the
                // previous pass.
                UISystem::Of(s.engine)->Layout();
                struct Item {
                    SceneObject* o;
                    Vec4 rect;
                };
                std::vector<Item> items;
                for (Transform* c : o->pages[size_t(p)]->transform().children()) {
                    SceneObject& row = c->gameObject();
                    auto* rt = row.GetComponent<RectTransform>();
                    // Hidden rows are left out, as they may share a place with a visible one.
                    if (!row.activeSelf() || !rt) continue;
                    items.push_back({&row, rt->screenRect});
                    if (auto* t = row.GetComponent<Text>()) {
                        // Wrapping text is measured at the width it has, so too many words show up
                        // as height; other text is measured with 0 and must fit by its own width.
                        // One unit of slack is allowed on each axis.
                        Vec2 need = t->PreferredSize(t->wrap ? rt->rect.z : 0);
                        EXPECT_LE(need.x, rt->rect.z + 1) << row.Path() << " \"" << t->text << "\"";
                        EXPECT_LE(need.y, rt->rect.w + 1) << row.Path() << " \"" << t->text << "\"";
                    }
                }
                // Starting j after i compares each pair once and no item with itself: four items
                // make six checks.
                for (size_t i = 0; i < items.size(); ++i)
                    for (size_t j = i + 1; j < items.size(); ++j)
                        EXPECT_FALSE(Overlap(items[i].rect, items[j].rect))
                            << w.scene << " at " << size.x << "x" << size.y << ": " << items[i].o->Path()
                            << " overlaps " << items[j].o->Path();
            }
        }
    }
}
