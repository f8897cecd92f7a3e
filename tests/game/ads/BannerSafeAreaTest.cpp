// Banners never cover what the player uses: on the real store's HUD, the menu and the
// loading screen, at every supported screen size, each shown control, panel and text is
// walked against the rectangles of the banners drawn over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/AdsManager.h"
#include "game/flow/Loading.h"
#include "game/flow/LoadingManager.h"
#include "platform/ads/AdService.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

const glm::ivec2 kSizes[] = {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}, {1024, 768}, {1440, 1080}};

struct Used {
    std::string path;
    Vec4 rect;
};

bool Overlap(const Vec4& a, const Vec4& b) {
    return std::min(a.x + a.z, b.x + b.z) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.y + a.w, b.y + b.w) - std::max(a.y, b.y) > 0.5f;
}

// Everything shown under `o` that the player presses or reads: buttons, sliders, the
// joystick, texts with something in them, panels and pictures; not a full-screen backdrop.
void Walk(SceneObject& o, Vec2 screen, std::vector<Used>& out) {
    if (!o.activeSelf()) return;
    if (auto* rt = o.GetComponent<RectTransform>()) {
        const Vec4 r = rt->screenRect;
        bool backdrop = r.x <= 1 && r.y <= 1 && r.x + r.z >= screen.x - 1 && r.y + r.w >= screen.y - 1;
        bool used = o.GetComponent<Button>() || o.GetComponent<Slider>() || o.GetComponent<Joystick>();
        if (auto* t = o.GetComponent<Text>()) used |= !t->text.empty();
        if (auto* i = o.GetComponent<Image>()) used |= i->color.a > 0;
        if (auto* i = o.GetComponent<RawImage>()) used |= i->color.a > 0;
        if (used && !backdrop && r.z > 0 && r.w > 0) out.push_back({o.Path(), r});
    }
    for (Transform* c : o.transform().children()) Walk(c->gameObject(), screen, out);
}

class BannerSafeArea : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine;
    AdService* ads = nullptr;
    int rectangleDrawn = 0;

    void SetUp() override {
        if (!FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "the store's content is not there";
        engine = std::make_unique<StandardEngine>(
            EngineConfig{.seed = 3, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir.str()});
        ads = AdService::Of(*engine);
        ads->GiveConsent();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(0.02f);
    }
    // The canvas `root` at every size, against the banners now shown.
    void Check(SceneObject& root, const std::string& state) {
        for (glm::ivec2 size : kSizes) {
            RenderSystem::Of(*engine)->SetScreenSize(size);
            engine->Step(0.02f);  // the banners take their places for this size
            UISystem::Of(*engine)->Layout();
            std::vector<Used> used;
            Walk(root, Vec2(size), used);
            ASSERT_FALSE(used.empty());
            for (BannerPlace place : {BannerPlace::AdaptiveTop, BannerPlace::BottomLeftRectangle}) {
                if (!ads->BannerDrawn(place)) continue;
                if (place == BannerPlace::BottomLeftRectangle) ++rectangleDrawn;
                Vec4 banner = ads->BannerScreenRect(place);
                for (const Used& u : used)
                    EXPECT_FALSE(Overlap(banner, u.rect))
                        << state << " at " << size.x << "x" << size.y << ": the "
                        << (place == BannerPlace::AdaptiveTop ? "top banner" : "rectangle") << " covers "
                        << u.path;
            }
        }
    }
};

}  // namespace

// The store with the banners the loading screen leaves up: the HUD as it starts, then
// each of its parts shown in turn, with the joystick and without (at the desk).
TEST_F(BannerSafeArea, NoBannerCoversTheStoreHud) {
    ASSERT_TRUE(engine->LoadScene("NewGamePlay"));
    Frames(3);
    AdsManager::ShowAdaptiveTopBanner(1280);
    AdsManager::ShowBottomLeftRectangleBanner();
    Frames(1);
    ASSERT_TRUE(ads->BannerDrawn(BannerPlace::AdaptiveTop));
    SceneObject* hud = engine->activeScene().Find("HUD");
    ASSERT_NE(hud, nullptr);
    SceneObject* joystick = engine->activeScene().FindPath("HUD/Joystick");
    ASSERT_NE(joystick, nullptr);
    std::vector<SceneObject*> parts;
    for (Transform* c : hud->transform().children()) parts.push_back(&c->gameObject());
    for (bool stick : {true, false}) {
        joystick->SetActive(stick);
        Check(*hud, stick ? "the store" : "the desk");
        for (SceneObject* part : parts) {
            if (part->activeSelf() || part == joystick) continue;
            part->SetActive(true);
            if (auto* t = part->transform().Find("HintText"))
                t->gameObject().GetComponent<Text>()->SetText("Your order is on its way to the back room.");
            Check(*hud, part->name + (stick ? "" : " at the desk"));
            part->SetActive(false);
        }
    }
}

// The menu with its top banner, its options, and the loading screen with both banners:
// there the rectangle has room and shows.
TEST_F(BannerSafeArea, NoBannerCoversTheMenuOrTheLoadingScreen) {
    ASSERT_TRUE(engine->LoadScene("menu"));
    Frames(3);
    AdsManager::ShowBottomLeftRectangleBanner();  // left up by an earlier loading screen
    SceneObject* menu = engine->activeScene().Find("MenuCanvas");
    ASSERT_NE(menu, nullptr);
    Check(*menu, "the menu");
    SceneObject* options = engine->activeScene().FindPath("MenuCanvas/Options");
    ASSERT_NE(options, nullptr);
    options->SetActive(true);
    Check(*menu, "the menu's options");
    options->SetActive(false);

    ASSERT_NE(LoadingManager::instance, nullptr);
    auto* loading = LoadingManager::instance->LoadingCanvasWithAds.Get();
    ASSERT_NE(loading, nullptr);
    rectangleDrawn = 0;
    LoadingManager::instance->ActiveLoadingWithADs("NewGamePlay", 0.001f);
    Frames(1);
    Check(loading->gameObject(), "the loading screen");
    EXPECT_EQ(rectangleDrawn, int(std::size(kSizes)));
}
