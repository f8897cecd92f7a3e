/*
 * Keeps the on-screen display in step with the game and carries out what its buttons ask for.
 * Update polls the balance and the weather clock each frame, while hints, box details, the shop
 * level and save problems are pushed in by calls from other code. Buttons and sliders reach the
 * methods by name through the binding table; money they add goes to the stored balance and, in
 * cents, to the ledger. The price panel works on productName, which must be set before
 * ShowPricePanel and is cleared when the panel hides. Widgets are tested before use, so an unset
 * one is skipped.
 */
#include "game/ui/UIManager.h"

#include <cmath>
#include <cstdio>

#include "game/ads/AdsManager.h"
#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/core/ProductIcons.h"
#include "game/core/ProductLIst.h"
#include "game/sound/SoundManager.h"
#include "game/ui/TutorialManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/FirstPersonController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/MethodBinding.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIParticleBurst.h"
#include "platform/weather/WeatherClock.h"

using namespace platform;
using Prefs::Pref;

MINIMART_COMPONENT(UIManager)

// Buttons and sliders of the HUD bind these by name.
MINIMART_METHODS(UIManager) {
    m("PauseClick", &UIManager::PauseClick);
    m("ResumeClick", &UIManager::ResumeClick);
    m("HomeClick", &UIManager::HomeClick);
    m("ClickBuyShelfBtn", &UIManager::ClickBuyShelfBtn);
    m("ClickWatchAdBtn", &UIManager::ClickWatchAdBtn);
    m("GetCash50", &UIManager::GetCash50);
    m("AddCash", &UIManager::AddCash);
    m("AddCash100", &UIManager::AddCash100);
    m("AddCash500", &UIManager::AddCash500);
    m("AddCash1000", &UIManager::AddCash1000);
    m("AddCash3000", &UIManager::AddCash3000);
    m("AddCash5000", &UIManager::AddCash5000);
    m("ShowButtonInterract", &UIManager::ShowButtonInterract);
    m("HideButtonInterract", &UIManager::HideButtonInterract);
    m("ShowButtonThrow", &UIManager::ShowButtonThrow);
    m("HideButtonThrow", &UIManager::HideButtonThrow);
    m("ShowButtonLeaveDesk", &UIManager::ShowButtonLeaveDesk);
    m("HideButtonLeaveDesk", &UIManager::HideButtonLeaveDesk);
    m("EnableController", &UIManager::EnableController);
    m("DisableController", &UIManager::DisableController);
    m("HideBoxInfoPanel", &UIManager::HideBoxInfoPanel);
    m("ShowPricePanel", &UIManager::ShowPricePanel);
    m("UpdatePricePanelValue", &UIManager::UpdatePricePanelValue);
    m("ConfermEnterPrice", &UIManager::ConfermEnterPrice);
    m("HidePricePanel", &UIManager::HidePricePanel);
    m("ShowPetPriceButton", &UIManager::ShowPetPriceButton);
    m("HidePetPriceButton", &UIManager::HidePetPriceButton);
    m("SetProductName", &UIManager::SetProductName);
    // ShowHintPanel is overloaded, so a plain member pointer would be ambiguous here; the lambda
    // picks the version that starts no timer.
    m.Add<UIManager, std::string>("ShowHintPanel",
                                  [](UIManager& u, std::string hint) { u.ShowHintPanel(hint, true); });
}

// The keys repeat the members' spelling exactly, odd or not. productName, the captured hint texts
// and colours, and hintHome_ are not visited: they are filled while the game runs.
void UIManager::Fields(FieldVisitor& v) {
    v("_interractButton", _interractButton);
    v("_throwButton", _throwButton);
    v("_leaveButton", _leaveButton);
    v("_joyStick", _joyStick);
    v("cameraLook", cameraLook);
    v("_cashierChange", _cashierChange);
    v("_cashierCard", _cashierCard);
    v("canvasTextMoney", canvasTextMoney);
    v("clock", clock);
    v("shoplevel_text", shoplevel_text);
    v("shopLevelSlider", shopLevelSlider);
    v("shopLevelUpUI", shopLevelUpUI);
    v("textReceivedMoeny", textReceivedMoeny);
    v("textTotalMoeny", textTotalMoeny);
    v("textChangeMoeny", textChangeMoeny);
    v("textGiveMoeny", textGiveMoeny);
    v("textCardTotal", textCardTotal);
    v("textTotalCashierCard", textTotalCashierCard);
    v("cashierCard", cashierCard);
    v("cashierCash", cashierCash);
    v("pricePanel", pricePanel);
    v("priceButton", priceButton);
    v("icon", icon);
    v("textCost", textCost);
    v("textPrice", textPrice);
    v("textMarketPrice", textMarketPrice);
    v("textProfit", textProfit);
    v("sliderPrice", sliderPrice);
    v("ProductLIst", ProductLIst);
    v("WeatherTime", WeatherTime);
    v("WeatherTemperature", WeatherTemperature);
    v("WeatherIcon", WeatherIcon);
    v("pausePanel", pausePanel);
    v("purcahsePanel", purcahsePanel);
    v("screenSavor", screenSavor);
    v("openShopBtn", openShopBtn);
    v("hintPanel", hintPanel);
    v("hinttext", hinttext);
    v("boxInfoPanel", boxInfoPanel);
    v("productnametext", productnametext);
    v("productCountText", productCountText);
    v("producticon", producticon);
    v("addCoinParticle", addCoinParticle);
    v("ShelfBuypanel", ShelfBuypanel);
    v("requiredShopLevelText", requiredShopLevelText);
    v("requiredCashText", requiredCashText);
    v("shelfBuyIcon", shelfBuyIcon);
    v("buyShelfButton", buyShelfButton);
    v("buyshelfParticle", buyshelfParticle);
    v("CashIon", CashIon);
    v("watchAdBtn", watchAdBtn);
    v("deskTotalPanel", deskTotalPanel);
    v("deskTotalText", deskTotalText);
    v("changeHintText", changeHintText);
    v("cardHintText", cardHintText);
    v("taskLinePanel", taskLinePanel);
    v("taskLineText", taskLineText);
    v("saveProblemPanel", saveProblemPanel);
    v("saveProblemText", saveProblemText);
}

std::string UIManager::MoneyText(float value) {
    return AmountText(value) + "$";
}

// Two decimals, no currency sign: 2.5 gives "2.50". The largest float has 39 digits before the
// point, so 64 characters hold any finite value.
std::string UIManager::AmountText(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(value));
    // No "-0.00" for an amount that rounds to nothing.
    if (std::string(buf) == "-0.00") return "0.00";
    // Only the exact text "-0.00" is replaced: -0.004 becomes "0.00", while -0.5 stays "-0.50".
    return buf;
}

static void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

// The first HUD to wake becomes the shared instance; a second one leaves it alone.
void UIManager::Awake() {
    if (!instance) instance = this;
}

// Only the registered HUD clears the pointer, so destroying a duplicate does not cut callers off
// from the one in use.
void UIManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Puts the HUD in its opening state and remembers authored looks. The icons come from the HUD's
// own catalogue reference, with the GameManager's as the fallback.
void UIManager::Start() {
    // The HUD shows the catalogue's icons: draw those no picture file supplies.
    if (ProductLIst)
        EnsureCatalogueIcons(*ProductLIst);
    else if (GameManager::instance && GameManager::instance->productList)
        EnsureCatalogueIcons(*GameManager::instance->productList);
    HideButtonInterract();
    HideButtonLeaveDesk();
    HideButtonThrow();
    UpdateTextValue(textReceivedMoeny.Get(), 0.0f);
    UpdateTextValue(textTotalMoeny.Get(), 0.0f);
    UpdateTextValue(textChangeMoeny.Get(), 0.0f);
    UpdateTextValue(textGiveMoeny.Get(), 0.0f);
    // The authored colours and hint texts are captured here, before play changes them, because
    // there is no other copy to go back to.
    if (textGiveMoeny) giveNeutral_ = textGiveMoeny->color;
    if (changeHintText) changeHint_ = changeHintText->text, changeHintColor_ = changeHintText->color;
    if (cardHintText) cardHint_ = cardHintText->text, cardHintColor_ = cardHintText->color;
    // The price slider's change handler, unless the scene already binds it.
    if (sliderPrice) {
        // Were the handler both bound in the scene and added here, each slider move would store
        // the price and redraw the panel twice.
        bool bound = false;
        for (const MethodCall& c : sliderPrice->onValueChanged.calls)
            bound |= c.method == "UpdatePricePanelValue";
        if (!bound) sliderPrice->onValueChanged.listeners.Add(this, &UIManager::OnSliderPrice);
    }
}

void UIManager::Update() {
    // Read from the stored balance every frame, so code that changes the money need not tell the
    // HUD.
    UpdateTextValue(canvasTextMoney.Get(), Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT));
    ShowDeskTotal();
    WeatherClock* w = WeatherClock::instance;
    // Only the weather readouts depend on the clock; the money and the desk total above are
    // refreshed without it.
    if (!w) return;
    char buf[32];
    // Minutes are padded to two digits and hours are not: five past nine reads "9:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", w->hour(), w->minute());
    if (WeatherTime) WeatherTime->SetText(buf);
    // Rounded to whole degrees, so 21.6 shows as 22.
    if (WeatherTemperature)
        WeatherTemperature->SetText(std::to_string(int(std::lround(w->currentTemperature()))) + "\u00b0");
    if (WeatherIcon) WeatherIcon->textureName = w->weatherIcon;
}

// Goes through the float version, so a whole number also gets decimals and the sign: 5 reads
// "5.00$".
void UIManager::UpdateTextValue(Text* t, int value) {
    UpdateTextValue(t, float(value));
}
void UIManager::UpdateTextValue(Text* t, float value) {
    if (t) t->SetText(MoneyText(value));
}
// Writes the text as given, without the "$" that the numeric versions add.
void UIManager::UpdateTextValue(Text* t, const std::string& value) {
    if (t) t->SetText(value);
}
// Lasts until the next Update, which writes the stored balance over it; to change the money,
// change the preference.
void UIManager::SetTextValueMoneyCanvas(float value) {
    UpdateTextValue(canvasTextMoney.Get(), value);
}
// A different widget from WeatherTime, which Update fills from the weather clock.
void UIManager::SetTextValueClockCanvas(const std::string& value) {
    if (clock) clock->SetText(value);
}

void UIManager::PauseClick() {
    if (SoundManager::Instance) SoundManager::Instance->GamePauseSoundSetting();
    SetActive(pausePanel, true);
    // Not 0: routines and motion crawl on at a thousandth of their speed.
    Time::SetTimeScale(0.001f);
}

void UIManager::ResumeClick() {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
    // Normal speed returns before the ad request, so waits started from here on run at their full
    // rate.
    Time::SetTimeScale(1.0f);
    // The pause menu is gone before the request: it is the break the card may come in.
    SetActive(pausePanel, false);
    AdsManager::ShowInterstitial();
    if (SoundManager::Instance) SoundManager::Instance->GameResumeSoundSetting();
}

// Sets the bar, the level label and the points text, and shows or hides the level-up display.
// Passing false for showLevelUpUI therefore closes a display that is open.
void UIManager::UpdateShopLevel(int shoplevel, float fill_amount, bool showLevelUpUI) {
    if (shopLevelSlider) shopLevelSlider->SetValue(fill_amount);
    if (shoplevel_text) shoplevel_text->SetText("Shop Level " + std::to_string(shoplevel));
    // The bar reads as a bar with its numbers on it, not as an empty strip.
    Transform* points = shopLevelSlider ? shopLevelSlider->transform().Find("Points") : nullptr;
    Text* pointsText = points ? points->gameObject().GetComponent<Text>() : nullptr;
    // The numbers come from the GameManager and not from the arguments, so its points and level
    // must be up to date before this call. With 35.4 points of 100 the text reads "35 / 100 pts".
    if (pointsText && GameManager::instance) {
        const GameManager& gm = *GameManager::instance;
        pointsText->SetText(std::to_string(int(std::lround(gm.currentShopPoints))) + " / " +
                                std::to_string(int(std::lround(gm.GetTopShopLevelPoints()))) + " pts");
    }
    SetActive(shopLevelUpUI, showLevelUpUI);
}

// The timed version. The second argument must be a real float: 4.0f selects this one, while 4 or
// 4.0 converts equally well to float and bool and does not compile.
void UIManager::ShowHintPanel(const std::string& hint, float timetolive) {
    StartCoroutine(ShowHintPanelCo(hint, timetolive));
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::BackButtonClick);
}

// The hint is taken by value because the routine outlives the call that started it; a reference
// could point to a string already gone after the wait.
Routine UIManager::ShowHintPanelCo(std::string hint, float timetolive) {
    if (hinttext) hinttext->SetText(hint);
    SetActive(hintPanel, true);
    // With 4-second hints at 0 s and 2 s, the first one's end hides the panel at 4 s, when the
    // second has been up for 2 s.
    co_await WaitForSeconds(timetolive);
    // Not cancelled by a later hint: each timed hint hides the panel at its own end.
    SetActive(hintPanel, false);
}

// The bool only selects this overload and its value is not read, so false behaves like true. No
// timer starts here, but one still running from an earlier timed hint can hide the panel.
void UIManager::ShowHintPanel(const std::string& hint, bool /*stayAlive*/) {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::BackButtonClick);
    if (hinttext) hinttext->SetText(hint);
    SetActive(hintPanel, true);
}

void UIManager::ShowTaskLine(const std::string& task) {
    // The comparison lets callers repeat the same task freely, as the text is set again only when
    // it differs.
    if (taskLineText && taskLineText->text != task) taskLineText->SetText(task);
    // The two sides are equal just when the panel is in the wrong state: shown with an empty text,
    // or hidden with a task to show. Only then is it switched.
    if (taskLinePanel && taskLinePanel->activeSelf() == task.empty()) taskLinePanel->SetActive(!task.empty());
}

void UIManager::ShowSaveProblem(const std::string& message) {
    // Updated ahead of the early return, so a new message replaces the old one while the panel is
    // already up.
    if (saveProblemText && saveProblemText->text != message) saveProblemText->SetText(message);
    // Going on only when the panel really changes state keeps the hint's shift below to once per
    // showing. Repeated calls with a message would otherwise push the hint further down each time.
    if (!saveProblemPanel || saveProblemPanel->activeSelf() != message.empty()) return;
    saveProblemPanel->SetActive(!message.empty());
    // Hints make room under it for as long as it shows.
    auto* problem = saveProblemPanel->GetComponent<RectTransform>();
    auto* hint = hintPanel ? hintPanel->GetComponent<RectTransform>() : nullptr;
    // The problem panel has been switched by now, so a missing hint panel costs only the shift.
    if (!problem || !hint) return;
    if (!message.empty()) {
        // The position is kept before the shift so that it can be restored exactly. With a hint at
        // -100 and a problem panel 60 high, the hint moves to -100 - (60 + 14) = -174 and later
        // returns to -100.
        hintHome_ = hint->anchoredPosition.y;
        hint->anchoredPosition.y -= problem->sizeDelta.y + 14;
    } else {
        hint->anchoredPosition.y = hintHome_;
    }
}

// Sameness is judged by iconName alone: while the panel is up with that icon, name and count are
// not read. To show a new count for the same product, call HideBoxInfoPanel first.
void UIManager::ShowBoxInfo(const std::string& name, const std::string& count, const std::string& iconName) {
    // The same product again: nothing to update, and no click every frame.
    if (boxInfoPanel && boxInfoPanel->activeSelf() && producticon && producticon->spriteName == iconName)
        return;
    if (productnametext) productnametext->SetText(name);
    if (productCountText) productCountText->SetText("Count:" + count);
    SetActive(boxInfoPanel, true);
    // Also serves as the memory of what is shown, which the test at the top compares with on the
    // next call.
    if (producticon) producticon->spriteName = iconName;
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
}

void UIManager::HideBoxInfoPanel() {
    SetActive(boxInfoPanel, false);
}

void UIManager::ShowButtonInterract() {
    SetActive(_interractButton, true);
}
void UIManager::HideButtonInterract() {
    SetActive(_interractButton, false);
}
void UIManager::ShowButtonThrow() {
    SetActive(_throwButton, true);
}
void UIManager::HideButtonThrow() {
    SetActive(_throwButton, false);
}
void UIManager::ShowButtonLeaveDesk() {
    SetActive(_leaveButton, true);
}
void UIManager::HideButtonLeaveDesk() {
    SetActive(_leaveButton, false);
}

// Movement and camera look are switched together. This is a plain switch, not a count: one call
// undoes any number of DisableController calls.
void UIManager::EnableController() {
    SetActive(_joyStick, true);
    if (cameraLook) cameraLook->SetEnabled(true);
}

void UIManager::DisableController() {
    SetActive(_joyStick, false);
    if (cameraLook) cameraLook->SetEnabled(false);
}

// The amount is in whole units of money, and the ledger takes cents: 100 adds 100.00 to the
// balance and 10000 to the books. Widening to long long before multiplying keeps amounts above
// 21,474,836 from overflowing an int. Without a ledger the money is still paid.
void UIManager::AddCash(int a) {
    Pref::IncreaseFloatPref(Pref::PREF_MONEY_COUNT, float(a));
    if (Ledger* books = GameManager::Books()) books->RecordCashAdded((long long)a * 100);
}

// Pays the money itself, so a caller uses this or AddCash for a reward, not both. The level goes
// with the entry in the ledger.
void UIManager::AddLevelReward(int a, int level) {
    Pref::IncreaseFloatPref(Pref::PREF_MONEY_COUNT, float(a));
    if (Ledger* books = GameManager::Books()) books->RecordReward(level, (long long)a * 100);
}

// Buys the shelf the GameManager has on offer. An unset shelfToSpawn is the sign that there is
// nothing to buy now, and nothing past the early return runs.
void UIManager::ClickBuyShelfBtn() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->shelfToSpawn) {
        // Not enough money for the shelf: offer the purchase panel instead; nothing is spent.
        OpenPurchasePanelShortOfMoney();
        return;
    }
    gm->SpawnNewShelf();
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::Reward);
    SetActive(ShelfBuypanel, false);
    if (buyshelfParticle) buyshelfParticle->Play();
    // A shelf bought at a later task, or after the tutorial, gets null from AtTask and advances
    // nothing. The call comes after the spawn because NextTarget also saves the game.
    if (TutorialManager* t = TutorialManager::AtTask(0)) t->NextTarget();
}

void UIManager::ClickWatchAdBtn() {
    // The callback may run after this HUD is gone, so it holds a Ref and tests it instead of
    // capturing a bare pointer.
    Ref<UIManager> self(this);
    AdsManager::ShowRewarded([self] {
        if (self) self->GetCash50();
    });
}

// Reached both from the rewarded ad's callback and by name from the scene's bindings.
void UIManager::GetCash50() {
    StartCoroutine(GetCash50Co());
}

Routine UIManager::GetCash50Co() {
    co_await WaitForSeconds(0.25f);
    // The balance and the ledger change with no wait between them, so no other routine sees one
    // without the other. The ledger's 5000 cents are the same 50.00.
    Pref::IncreaseFloatPref(Pref::PREF_MONEY_COUNT, 50.0f);
    if (Ledger* books = GameManager::Books()) books->RecordFreeCash(5000);
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::Reward);
    if (addCoinParticle) addCoinParticle->Play();
    if (buyshelfParticle) buyshelfParticle->Play();
    StartCoroutine(ResetGetCashTrigger());
}

// Takes the free-cash trigger away for ten seconds, then brings it back with a sound. The wait
// runs on game time, so a pause stretches it.
Routine UIManager::ResetGetCashTrigger() {
    GameManager* gm = GameManager::instance;
    Ref<SceneObject> trigger = gm ? gm->getCashTrigger : Ref<SceneObject>();
    SetActive(trigger, false);
    co_await WaitForSeconds(10.0f);
    SetActive(trigger, true);
    if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::Reward);
}

// The price panel.

void UIManager::ShowPetPriceButton() {
    SetActive(priceButton, true);
}

// Forgets the product as well, so SetProductName has to come again before the price panel can edit
// anything.
void UIManager::HidePetPriceButton() {
    SetActive(priceButton, false);
    productName.clear();
}

// Opens the panel for productName: the slider takes the stored price, the texts are filled, and
// the player's controls go off until HidePricePanel turns them on again.
void UIManager::ShowPricePanel() {
    if (sliderPrice && ProductLIst) {
        // A changed value makes the slider call UpdatePricePanelValue, which stores the same price
        // back; productName must therefore already name the right product.
        sliderPrice->SetValue(ProductLIst->GetProductPickedPrice(productName));
        // The market price as a tick on the slider.
        sliderPrice->showMark = true;
        sliderPrice->markValue = ProductLIst->GetProductMarketPrice(productName);
    }
    // Also when the slider already stood at this product's price and so reported no change:
    // otherwise the previous product's cost, price and profit would stay on the panel.
    UpdatePricePanelValue();
    SetActive(pricePanel, true);
    if (icon) icon->spriteName = ProductLIst ? ProductLIst->GetProductSprite(productName) : std::string();
    DisableController();
}

void UIManager::UpdatePricePanelValue() {
    // Without a product, a slider move must not store a price under an empty name.
    if (productName.empty() || !ProductLIst) return;
    float cost = ProductLIst->GetProductOriginalPrice(productName);
    if (textCost) textCost->SetText(AmountText(cost));
    // Stored first and read back below, so the price and the profit shown are those of the
    // catalogue, not the raw slider position.
    if (sliderPrice) ProductLIst->SaveProProductPickedPrice(productName, sliderPrice->value());
    float price = ProductLIst->GetProductPickedPrice(productName);
    if (textPrice) textPrice->SetText(AmountText(price));
    // Negative when selling below cost: cost 2.00 and price 1.50 show "-0.50".
    if (textProfit) textProfit->SetText(AmountText(price - cost));
    if (textMarketPrice)
        textMarketPrice->SetText(AmountText(ProductLIst->GetProductMarketPrice(productName)));
}

void UIManager::ConfermEnterPrice() {
    HidePricePanel();  // which tells every shelf to refresh its price
}

void UIManager::HidePricePanel() {
    EnableController();
    // From here on a slider change finds no product and stores nothing.
    productName.clear();
    SetActive(pricePanel, false);
    // The slider stored the price already; the shelves' tags follow it now, confirmed or not,
    // so no tag shows one price while customers pay another.
    if (GameManager::instance) GameManager::instance->UpdatePrice.Invoke();
}

// This and the three setters below write ready-made text; the next UpdatePricePanelValue for a
// product replaces it with catalogue figures.
void UIManager::SetTextValueProductCost(const std::string& value) {
    UpdateTextValue(textCost.Get(), value);
}
void UIManager::SetTextValueProductProfit(const std::string& value) {
    UpdateTextValue(textProfit.Get(), value);
}
void UIManager::SetTextValueProductMarketPrice(const std::string& value) {
    UpdateTextValue(textMarketPrice.Get(), value);
}
void UIManager::SetTextValueProductPrice(const std::string& value) {
    UpdateTextValue(textPrice.Get(), value);
}
