// The desk's payment panels: the change panel (cash) and the card keypad.
#include <cmath>
#include <limits>

#include "game/core/GameManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

// The keypad's keys call these by name.
MINIMART_METHODS(UIManager) {
    m("AddNumber", &UIManager::AddNumber);
    m("ResetCardTotal", &UIManager::ResetCardTotal);
    m("ShowChnagePanel", &UIManager::ShowChnagePanel);
    m("HideChnagePanel", &UIManager::HideChnagePanel);
    m("ShowCardPanel", &UIManager::ShowCardPanel);
    m("HideCardPanel", &UIManager::HideCardPanel);
}

namespace {

// An unassigned reference is skipped, so a scene that lacks one of the panels or badges still runs
// the rest of the call.
void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

void UiClip(Clip c) {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(c);
}

}  // namespace

void UIManager::ShowChnagePanel() {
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
    Show(_cashierCard, true);
    HideButtonLeaveDesk();
}

void UIManager::HideCardPanel() {
    Show(_cashierCard, false);
    Show(cashierCard, false);
    ShowButtonLeaveDesk();
}

// Both badges are set on every call, so the one left from the previous customer cannot stay on
// beside the new one.
void UIManager::SetMethodPayementCash() {
    Show(cashierCash, true);
    Show(cashierCard, false);
}

void UIManager::SetMethodPayementCard() {
    Show(cashierCard, true);
    Show(cashierCash, false);
}

// A key is taken whole or not at all: with 9 characters typed, "5" fits the limit of 10 but "00"
// would make 11 and is dropped. The click sounds either way. The format is not checked here, so
// "1.2.3" can be typed and is refused later by ParseAmountCents.
void UIManager::AddNumber(const std::string& num) {
    if (!textCardTotal) return;
    // Beyond any total the store can ring up; keeps the display readable.
    if (textCardTotal->text.size() + num.size() <= kCardTextLimit) textCardTotal->SetText(textCardTotal->text + num);
    UiClip(Clip::ButtonClick2);
}

void UIManager::ResetCardTotal() {
    if (textCardTotal) textCardTotal->SetText("");
    UiClip(Clip::BackButtonClick);
}

std::string UIManager::GetCardTotal() const {
    return textCardTotal ? textCardTotal->text : std::string();
}

std::string UIManager::GetCashierTotal() const {
    return textTotalCashierCard ? textTotalCashierCard->text : std::string();
}

// Works in whole numbers to keep cents exact: "12.5" gives whole 12 and frac 5, which becomes 50,
// so cents is 1250. A trailing point is accepted, "12." being 1200. On failure cents keeps its old
// value.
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
                // Checked before the multiplication, so whole stays near 10^13 at most and the
                // later step to cents still fits a long long.
                if (whole > 1'000'000'000'000LL) return false;
                whole = whole * 10 + (ch - '0');
            }
            ++digits;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    // A single decimal stands for tenths, so ".5" must count as 50 cents and not 5.
    if (decimals == 1) frac *= 10;
    cents = whole * 100 + frac;
    return true;
}

// NaN compares unequal to everything, itself included, so a caller testing for a bad entry needs
// std::isnan. An empty display also ends up here as NaN.
float UIManager::GetCardTotalFloat() const {
    long long cents = 0;
    if (!ParseAmountCents(GetCardTotal(), cents)) return std::numeric_limits<float>::quiet_NaN();
    return float(double(cents) / 100.0);
}

void UIManager::GiveColor(float change, float give) {
    if (!textGiveMoeny) return;
    // Both amounts are compared as cents, and giving exactly the change due already counts as
    // enough and turns the text green.
    bool enough = GameManager::Cents(give) >= GameManager::Cents(change);
    textGiveMoeny->color = enough ? Vec4(0, 1, 0, 1) : Vec4(1, 0, 0, 1);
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
