/*
 * Decides whether an advertising request may show, keeps the one card and the banners that are up,
 * and draws them in an overlay built on first need. A request passes MayShow, which checks the
 * on/off setting and the consent; then Open sets card_, or ShowBanner adds to banners_, and
 * RefreshView makes the overlay match. OnPreUpdate moves the timers on each frame and pays out a
 * finished rewarded card. The state lives in the service and the scene objects only mirror it, so
 * a change to card_ or banners_ must be followed by RefreshView.
 */
#include "platform/ads/AdService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {
// The house's own cards, shown in turn.
struct LocalCard {
    const char* title;
    const char* body;
};
constexpr LocalCard kCards[] = {
    {"Minimart Fresh Week", "Crisp apples and ripe bananas: stock the fruit stand and watch them go."},
    {"Cold Drinks Sell Faster", "A fridge by the door pays for itself before the first summer weekend."},
    {"Tidy Shelves, Happy Customers", "Full sections and fair prices bring them back tomorrow."},
};

// The pivot is the middle of the anchors, so an object pinned to an edge lies inside it: anchor
// (0.5, 1) gives a pivot at the top centre and the banner hangs from the top, while (0, 0) fills
// the bottom left corner.
RectTransform* Rect(SceneObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = (anchorMin + anchorMax) * 0.5f;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

Text* Label(SceneObject* parent, const char* name, const std::string& text, float size, Vec2 pos, Vec2 box) {
    SceneObject* o = Engine::Current().CreateObject(name, &parent->transform());
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    return t;
}
}  // namespace

AdService::AdService(Engine& engine) : engine_(engine) {}
AdService::~AdService() = default;

AdService* AdService::Of(Engine& engine) {
    return engine.FindModule<AdService>();
}
// Null when no engine is running or the engine has no such module, so callers must check.
AdService* AdService::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

bool AdService::enabled() const {
    return engine_.settings().GetInt(kEnabledKey, 1) != 0;
}

// A consent question that is up stays on screen, as it is no advertisement. CloseCard drops the
// pending reward, so switching off during a rewarded card pays nothing.
void AdService::SetEnabled(bool on) {
    engine_.settings().SetInt(kEnabledKey, on ? 1 : 0);
    if (!on) {
        HideAllBanners();
        if (card_ != AdCard::None && card_ != AdCard::Consent) CloseCard();
    }
}

int AdService::consent() const {
    return engine_.settings().GetInt(kConsentKey, 0);
}

// The order matters: the answer is stored and the question closed first, because the replayed
// request goes through MayShow again and needs consent 1 and no card on screen.
void AdService::GiveConsent() {
    engine_.settings().SetInt(kConsentKey, 1);
    if (card_ == AdCard::Consent) CloseCard();
    // What the player asked for before the question comes now ("Watch AD" shows the card).
    auto request = std::move(afterConsent_);
    // A moved-from std::function is in an unspecified state, so it is emptied by hand. Moving it
    // out first also lets the request store a new one while it runs.
    afterConsent_ = {};
    if (request) request();
    std::vector<BannerPlace> waiting = std::move(awaitingConsent_);
    awaitingConsent_.clear();
    for (BannerPlace place : waiting) ShowBanner(place, adaptiveWidth_);
}

// Forgets the waiting request and banners as well as those on screen, so nothing asked for earlier
// turns up after a no.
void AdService::RefuseConsent() {
    engine_.settings().SetInt(kConsentKey, 2);
    afterConsent_ = {};
    awaitingConsent_.clear();
    HideAllBanners();
    if (card_ == AdCard::Consent) CloseCard();
}

// True only with advertising on and consent 1. With consent 0 it opens the question and keeps the
// retry, yet still returns false; with 2 it refuses without asking again.
bool AdService::MayShow(std::function<void()> retry) {
    if (!enabled()) return false;
    int c = consent();
    if (c == 0) {
        // Asked once: the first request puts the question instead of a card.
        if (card_ == AdCard::None) Open(AdCard::Consent);
        if (retry && card_ == AdCard::Consent) afterConsent_ = std::move(retry);
        return false;
    }
    return c == 1;
}

void AdService::HideAllBanners() {
    banners_.clear();
    awaitingConsent_.clear();
    RefreshView();
}

// False means not shown now, which covers both a banner that waits for the answer and one that is
// dropped because advertising is off or refused. Asking twice for the same place keeps one entry.
bool AdService::ShowBanner(BannerPlace place, float width) {
    if (enabled() && consent() == 0) {
        // Not the moment to ask: the banner waits for the answer a full-screen card brings.
        if (place == BannerPlace::AdaptiveTop) adaptiveWidth_ = width;
        if (std::find(awaitingConsent_.begin(), awaitingConsent_.end(), place) == awaitingConsent_.end())
            awaitingConsent_.push_back(place);
        return false;
    }
    if (!MayShow()) return false;
    if (place == BannerPlace::AdaptiveTop) adaptiveWidth_ = width;
    if (std::find(banners_.begin(), banners_.end(), place) == banners_.end()) banners_.push_back(place);
    RefreshView();
    return true;
}

bool AdService::ShowInterstitial() {
    if (card_ != AdCard::None || sinceInterstitial_ < interstitialSpacing) return false;
    // The consent question, when it comes instead, is a full-screen card too.
    if (!MayShow([this] { ShowInterstitial(); })) {
        // The question counts as this turn's full-screen card, so the spacing starts again from
        // here, for the replayed request too.
        if (card_ == AdCard::Consent) sinceInterstitial_ = 0;
        return false;
    }
    Open(AdCard::Interstitial);
    sinceInterstitial_ = 0;
    return true;
}

bool AdService::ShowRewarded(std::function<void()> onReward) {
    // The retry captures its own copy of onReward, because the original is moved into reward_ when
    // the card opens at once.
    if (card_ != AdCard::None || !MayShow([this, onReward] { ShowRewarded(onReward); })) return false;
    reward_ = std::move(onReward);
    Open(AdCard::Rewarded);
    return true;
}

// An interstitial has to stay up for interstitialCloseDelay seconds first. A rewarded card can be
// closed at any time, at the cost of its reward.
bool AdService::CanClose() const {
    switch (card_) {
        case AdCard::Interstitial:
            return cardTime_ >= interstitialCloseDelay;
        case AdCard::Rewarded:
        case AdCard::Consent:
            return true;
        default:
            return false;
    }
}

void AdService::Open(AdCard c) {
    card_ = c;
    cardTime_ = 0;
    // Picks the text in RefreshView. The consent card counts too: if it opens first it takes 1,
    // and the next card has 2 % 3 = 2, the third text.
    ++cardCount_;
    RefreshView();
}

void AdService::CloseCard() {
    if (card_ == AdCard::None) return;
    // Escape and the pad's cancel land here as well as the button, so the delay is enforced here
    // and not just by hiding the button.
    if (card_ == AdCard::Interstitial && !CanClose()) return;
    // Closing a rewarded card before its end forfeits the reward.
    reward_ = nullptr;
    card_ = AdCard::None;
    cardTime_ = 0;
    RefreshView();
}

// Spacing counts scaled game time, while a card runs on unscaled time and so finishes even when
// the game is paused.
void AdService::OnPreUpdate() {
    sinceInterstitial_ += engine_.time().deltaTime;
    ReserveTop();
    if (card_ == AdCard::None) return;
    cardTime_ += engine_.time().unscaledDeltaTime;
    if (card_ == AdCard::Rewarded && cardTime_ >= rewardedLength) {
        // Watched to the end: the reward runs here, on the frame loop, then the card goes.
        auto reward = std::move(reward_);
        reward_ = nullptr;
        // The card is cleared before the reward runs, so the callback meets a service with nothing
        // on screen and may ask for another card.
        card_ = AdCard::None;
        cardTime_ = 0;
        RefreshView();
        if (reward) reward();
        return;
    }
    if (timer_) {
        if (card_ == AdCard::Rewarded) {
            // Rounded up so the countdown doesn't reach 0 early: with a length of 5, at 3.2
            // seconds 1.8 remain and the label says 2.
            int left = int(std::ceil(std::max(0.0f, rewardedLength - cardTime_)));
            timer_->SetText("Reward in " + std::to_string(left) + " s");
        } else {
            timer_->SetText("");
        }
    }
    if (closeBtn_) closeBtn_->SetActive(card_ != AdCard::Consent && CanClose());
}

// When the overlay's root goes, all references into it are dropped together, and the next
// RefreshView with something to show builds a new one.
void AdService::OnObjectDestroying(SceneObject& o) {
    if (root_.Get() == &o) DropView();
}

// Runs every frame as well as on each refresh, so the strip follows a change of screen size. The
// banner's height is in canvas units: 90 at a scale of 1.5 reserves 135 pixels. Without a visible
// top banner it writes 0 and gives the space back.
void AdService::ReserveTop() {
    UISystem* ui = UISystem::Of(engine_);
    if (!ui) return;
    float reserved = 0;
    if (bannerTop_ && bannerTop_->activeSelf() && root_) {
        auto* canvas = root_->GetComponent<Canvas>();
        auto* r = bannerTop_->GetComponent<RectTransform>();
        RenderSystem* rs = RenderSystem::Of(engine_);
        Vec2 screen = rs ? Vec2(rs->screenSize()) : Vec2(1920, 1080);
        if (canvas && r) reserved = r->sizeDelta.y * canvas->ScaleFor(screen);
    }
    ui->reservedTopPixels = reserved;
}

// Top and AdaptiveTop share one object, so both give the same rectangle; it is all zeros before
// the overlay exists.
Vec4 AdService::BannerScreenRect(BannerPlace place) const {
    const Ref<SceneObject>& b = place == BannerPlace::BottomLeftRectangle ? bannerBottom_ : bannerTop_;
    auto* r = b ? b->GetComponent<RectTransform>() : nullptr;
    return r ? r->screenRect : Vec4(0);
}

bool AdService::BannerDrawn(BannerPlace place) const {
    const Ref<SceneObject>& b = place == BannerPlace::BottomLeftRectangle ? bannerBottom_ : bannerTop_;
    if (!b || !b->activeInHierarchy()) return false;
    auto* where = b->GetComponent<ShowWhereClear>();
    // The top banner has no ShowWhereClear, so being active is enough for it.
    return !where || where->clear;
}

void AdService::DropView() {
    root_ = nullptr;
    panel_ = closeBtn_ = acceptBtn_ = declineBtn_ = bannerTop_ = bannerBottom_ = nullptr;
    title_ = body_ = timer_ = nullptr;
}

void AdService::EnsureView() {
    if (root_) return;
    Engine& e = engine_;
    SceneObject* root = e.CreateObject("AdsOverlay");
    // Keeps the overlay through scene loads, so a banner or card stays up when the scene changes.
    e.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;  // above every HUD
    root_ = root;

    auto makeBanner = [&](const char* name, Vec2 anchor, Vec2 size) {
        SceneObject* b = e.CreateObject(name, &root->transform());
        Rect(b, anchor, anchor, Vec2(0), size);
        auto* img = b->AddComponent<Image>();
        img->color = Vec4(0.12f, 0.45f, 0.25f, 0.92f);
        img->cornerRadius = 12;
        Label(b, "Text", "Minimart: fresh every day", 30, Vec2(0), size);
        b->SetActive(false);
        return b;
    };
    bannerTop_ = makeBanner("AdBannerTop", Vec2(0.5f, 1.0f), Vec2(728, 90));
    bannerBottom_ = makeBanner("AdBannerBottomLeft", Vec2(0.0f, 0.0f), Vec2(300, 250));
    // The rectangle shows only over the view: never over a control, a panel or a text.
    bannerBottom_->AddComponent<ShowWhereClear>();

    SceneObject* panel = e.CreateObject("AdCard", &root->transform());
    Rect(panel, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(1100, 640));
    auto* bg = panel->AddComponent<Image>();
    bg->color = Vec4(0.97f, 0.95f, 0.88f, 1);
    bg->cornerRadius = 24;
    bg->borderWidth = 4;
    bg->borderColor = Vec4(0.12f, 0.45f, 0.25f, 1);
    panel_ = panel;
    // Worked from the keys and the pad like any panel; Escape / B answers "No thanks" or closes.
    auto* scope = panel->AddComponent<FocusScope>();
    scope->onCancel.listeners.Add([this] {
        if (card_ == AdCard::Consent)
            RefuseConsent();
        else
            CloseCard();
    });
    title_ = Label(panel, "AdTitle", "", 54, Vec2(0, 200), Vec2(1000, 90));
    title_->color = Vec4(0.1f, 0.3f, 0.15f, 1);
    body_ = Label(panel, "AdBody", "", 36, Vec2(0, 30), Vec2(960, 220));
    body_->color = Vec4(0.15f, 0.15f, 0.15f, 1);
    timer_ = Label(panel, "AdTimer", "", 32, Vec2(0, -150), Vec2(600, 60));
    timer_->color = Vec4(0.3f, 0.3f, 0.3f, 1);

    auto makeButton = [&](const char* name, const char* caption, Vec2 pos, std::function<void()> fn) {
        SceneObject* b = e.CreateObject(name, &panel->transform());
        Rect(b, Vec2(0.5f), Vec2(0.5f), pos, Vec2(260, 90));
        auto* img = b->AddComponent<Image>();
        img->color = Vec4(0.12f, 0.45f, 0.25f, 1);
        img->cornerRadius = 16;
        auto* btn = b->AddComponent<Button>();
        btn->onClick.listeners.Add(std::move(fn));
        Label(b, "Text", caption, 36, Vec2(0), Vec2(260, 90))->color = Vec4(1);
        return b;
    };
    // The handlers hold this service's pointer and go through the same public methods as other
    // callers, so the buttons obey the same rules.
    closeBtn_ = makeButton("AdClose", "Close", Vec2(0, -250), [this] { CloseCard(); });
    acceptBtn_ = makeButton("AdAccept", "Accept", Vec2(-160, -250), [this] { GiveConsent(); });
    declineBtn_ = makeButton("AdDecline", "No thanks", Vec2(160, -250), [this] { RefuseConsent(); });
}

void AdService::RefreshView() {
    // With nothing to show and no overlay yet, none is built. Once it exists, the refresh must go
    // on in order to hide things.
    if (card_ == AdCard::None && banners_.empty() && !root_) return;
    EnsureView();
    auto shown = [&](BannerPlace p) {
        return std::find(banners_.begin(), banners_.end(), p) != banners_.end();
    };
    if (bannerTop_) {
        bool top = shown(BannerPlace::Top) || shown(BannerPlace::AdaptiveTop);
        bannerTop_->SetActive(top);
        // The shared top banner takes the adaptive width only while that place is asked for and
        // the width is above 0; otherwise it returns to 728.
        if (auto* r = bannerTop_->GetComponent<RectTransform>())
            r->sizeDelta.x = shown(BannerPlace::AdaptiveTop) && adaptiveWidth_ > 0 ? adaptiveWidth_ : 728;
    }
    if (bannerBottom_) bannerBottom_->SetActive(shown(BannerPlace::BottomLeftRectangle));
    // Comes after the banner's SetActive, because ReserveTop reads whether it is active.
    ReserveTop();
    if (!panel_) return;
    panel_->SetActive(card_ != AdCard::None);
    const LocalCard& lc = kCards[size_t(cardCount_) % std::size(kCards)];
    switch (card_) {
        case AdCard::Consent:
            title_->SetText("Advertising in Minimart");
            body_->SetText(
                "Minimart shows its own cards between sessions and for free cash. Nothing is fetched from "
                "the internet and nothing about you leaves this computer. Show them?");
            break;
        case AdCard::Interstitial:
            title_->SetText(lc.title);
            body_->SetText(lc.body);
            break;
        case AdCard::Rewarded:
            title_->SetText(lc.title);
            body_->SetText(std::string(lc.body) + "\nWatch to the end for your reward.");
            break;
        case AdCard::None:
            break;
    }
    if (timer_) timer_->SetText("");
    acceptBtn_->SetActive(card_ == AdCard::Consent);
    declineBtn_->SetActive(card_ == AdCard::Consent);
    // A new interstitial has a card time of 0, so its button starts hidden; OnPreUpdate shows it
    // once the delay has passed.
    closeBtn_->SetActive(card_ != AdCard::Consent && card_ != AdCard::None && CanClose());
}

}  // namespace platform
