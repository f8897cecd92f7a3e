// The desk's payment panels: the change panel (cash) and the card keypad.
#include <cmath>
#include <limits>

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Scene.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

// The keypad's keys call these by name.
MINIMART_METHODS(UIManager) {
    // The string is the name a key looks up, so renaming a C++ method must leave its string as it
    // is, spelling included.
    m("AddNumber", &UIManager::AddNumber);
    m("ResetCardTotal", &UIManager::ResetCardTotal);
    m("ShowChnagePanel", &UIManager::ShowChnagePanel);
    m("HideChnagePanel", &UIManager::HideChnagePanel);
    m("ShowCardPanel", &UIManager::ShowCardPanel);
    m("HideCardPanel", &UIManager::HideCardPanel);
}

namespace {

// An unset reference is skipped, so a panel or badge may be left out and the callers below need no
// check of their own.
void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void UiClip(Clip c) {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(c);
}

}  // namespace

// Starts the panel afresh: the last refusal goes and the given amount returns to its neutral
// colour, since the green or red from GiveColor would otherwise carry over from the panel's
// previous use.
void UIManager::ShowChnagePanel() {
    ClearRefusals();
    if (textGiveMoeny) textGiveMoeny->color = giveNeutral_;
    Show(_cashierChange, true);
    HideButtonLeaveDesk();
}

void UIManager::HideChnagePanel() {
    Show(_cashierChange, false);
    // The method badge belongs to the open panel.
    Show(cashierCash, false);
    ShowButtonLeaveDesk();
}

void UIManager::ShowCardPanel() {
    ClearRefusals();
    Show(_cashierCard, true);
    HideButtonLeaveDesk();
}

// Takes the card badge down with the panel. The typed amount is not touched here; ResetCardTotal
// empties it.
void UIManager::HideCardPanel() {
    Show(_cashierCard, false);
    Show(cashierCard, false);
    ShowButtonLeaveDesk();
}

// Sets both badges, as the card version does, so the two never show together whichever method was
// chosen before.
void UIManager::SetMethodPayementCash() {
    Show(cashierCash, true);
    Show(cashierCard, false);
}

void UIManager::SetMethodPayementCard() {
    Show(cashierCard, true);
    Show(cashierCash, false);
}

// Appends the key's text as it stands, without checking it: "1.2.3" can be typed, and
// ParseAmountCents turns it down when the amount is read. At the length limit the text stays, but
// the refusal is still cleared and the click still plays.
void UIManager::AddNumber(const std::string& num) {
    if (!textCardTotal) return;
    ClearRefusals();
    // Beyond any total the store can ring up; keeps the display readable.
    if (textCardTotal->text.size() + num.size() <= kCardTextLimit) textCardTotal->SetText(textCardTotal->text + num);
    UiClip(Clip::ButtonClick2);
}

void UIManager::ResetCardTotal() {
    ClearRefusals();
    if (textCardTotal) textCardTotal->SetText("");
    UiClip(Clip::BackButtonClick);
}

std::string UIManager::GetCardTotal() const {
    return textCardTotal ? textCardTotal->text : std::string();
}

std::string UIManager::GetCashierTotal() const {
    return textTotalCashierCard ? textTotalCashierCard->text : std::string();
}

// Reads digits with at most one point and two decimals, in integers so that no rounding creeps in.
// "12.5" gives whole 12 and frac 5, which becomes 50, so 1250 cents; "12.05" gives 1205, ".5"
// gives 50 and "7." gives 700. Signs, spaces and commas fail, and cents is written only on
// success.
bool UIManager::ParseAmountCents(const std::string& text, long long& cents) {
    long long whole = 0, frac = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (char ch : text) {
        if (ch == '.') {
            if (point) return false;
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            if (point) {
                if (++decimals > 2) return false;
                frac = frac * 10 + (ch - '0');
            } else {
                // Tested before the next digit goes in, so whole ends at 10,000,000,000,009 at the
                // most and whole * 100 still fits a long long.
                if (whole > 1'000'000'000'000LL) return false;
                whole = whole * 10 + (ch - '0');
            }
            ++digits;
        } else {
            return false;
        }
    }
    // Turns down "" and ".", which pass through the loop without a digit.
    if (digits == 0) return false;
    if (decimals == 1) frac *= 10;
    cents = whole * 100 + frac;
    return true;
}

// NaN stands for text that is no amount, the empty display included. It compares unequal to
// everything, itself too, so a caller has to test for it with std::isnan.
float UIManager::GetCardTotalFloat() const {
    long long cents = 0;
    if (!ParseAmountCents(GetCardTotal(), cents)) return std::numeric_limits<float>::quiet_NaN();
    return float(double(cents) / 100.0);
}

void UIManager::GiveColor(float change, float give) {
    if (!textGiveMoeny) return;
    // Nothing given yet is no verdict: the amount stays in its own colour until money is given.
    if (GameManager::Cents(give) <= 0) {
        textGiveMoeny->color = giveNeutral_;
        return;
    }
    // Compared in cents rather than as raw floats, so the exact amount counts as enough: 2.50
    // given for 2.50 turns green, 2.00 turns red.
    bool enough = GameManager::Cents(give) >= GameManager::Cents(change);
    textGiveMoeny->color = enough ? Vec4(0, 1, 0, 1) : Vec4(1, 0, 0, 1);
}

namespace {
const Vec4 kRefusalRed(0.85f, 0.12f, 0.1f, 1);
}

// The refusal takes over the label that normally holds the panel's hint; ClearRefusals puts the
// saved hint and its colour back.
void UIManager::RefuseChange(const std::string& why) {
    if (!changeHintText) return;
    changeHintText->SetText(why);
    changeHintText->color = kRefusalRed;
}

void UIManager::RefuseCard(const std::string& why) {
    if (!cardHintText) return;
    cardHintText->SetText(why);
    cardHintText->color = kRefusalRed;
}

void UIManager::ClearRefusals() {
    if (changeHintText && !changeHint_.empty()) {
        changeHintText->SetText(changeHint_);
        changeHintText->color = changeHintColor_;
    }
    if (cardHintText && !cardHint_.empty()) {
        cardHintText->SetText(cardHint_);
        cardHintText->color = cardHintColor_;
    }
}

void UIManager::ShowDeskTotal() {
    if (!deskTotalPanel) return;
    GameManager* gm = GameManager::instance;
    // The scene search runs only while player_ is empty; once found, the player is kept for later
    // calls.
    if (!player_) player_ = Owner()->scene()->FindComponent<PlayerInteract>();
    auto* player = static_cast<PlayerInteract*>(player_.Get());
    InteractableObjects* desk = gm ? gm->cashierInteractableScript.Get() : nullptr;
    // While the products are scanned: at the desk, a customer there or a total rung up, and
    // no payment panel open (each shows the total itself).
    bool paying =
        (_cashierChange && _cashierChange->activeSelf()) || (_cashierCard && _cashierCard->activeSelf());
    bool show = gm && player && player->isFocused() && !paying &&
                (GameManager::Cents(gm->_total) > 0 || (desk && !desk->customersDesk.empty()));
    // The amount is written before the panel is switched on, so it never appears with an old
    // total.
    if (show && deskTotalText) deskTotalText->SetText(MoneyText(gm->_total));
    if (deskTotalPanel->activeSelf() != show) deskTotalPanel->SetActive(show);
}

void UIManager::SetTextValueRecieved(float value) {
    UpdateTextValue(textReceivedMoeny.Get(), value);
}
void UIManager::SetTextValueTotal(float value) {
    UpdateTextValue(textTotalMoeny.Get(), value);
}
void UIManager::SetTextValueTotalCard(float value) {
    UpdateTextValue(textTotalCashierCard.Get(), value);
}
void UIManager::SetTextValueChange(float value) {
    UpdateTextValue(textChangeMoeny.Get(), value);
}
void UIManager::SetTextValueGive(float value) {
    UpdateTextValue(textGiveMoeny.Get(), value);
}
