// The sale at the desk: total, cash handed over, change counted out, and the two
// confirmations that put the payment into the balance.
#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/customers/NpcCustomer.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;
using Prefs::Pref;

namespace {

// Follows controller, desk, targetCustomer and component in turn. A missing link gives nullptr, so
// callers test the result before using it.
NpcCustomer* Served() {
    GameManager* gm = GameManager::instance;
    InteractableObjects* desk = gm ? gm->cashierInteractableScript.Get() : nullptr;
    SceneObject* c = desk ? desk->targetCustomer.Get() : nullptr;
    return c ? c->GetComponent<NpcCustomer>() : nullptr;
}

void UiClip(Clip c) {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(c);
}

}  // namespace

// The change panel's buttons call these by name.
MINIMART_METHODS(GameManager) {
    m("SetGive", &GameManager::SetGive);
    m("ResetChange", &GameManager::ResetChange);
    m("ConfermChange", &GameManager::ConfermChange);
    m("ConfermCard", &GameManager::ConfermCard);
}

// Scales in double, which avoids a further float rounding. 0.125 becomes 12.5 and then 12, while
// 0.375 becomes 37.5 and then 38.
long long GameManager::Cents(float value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<long long>(std::nearbyint(double(value) * 100.0));
}

float GameManager::Round2(float value) {
    return float(double(Cents(value)) / 100.0);
}

Vec3 GameManager::CheckOutPos() const {
    InteractableObjects* desk = cashierInteractableScript.Get();
    if (desk && desk->checkOutPose) return desk->checkOutPose->position();
    return desk ? desk->transform().position() : Vec3(0);
}

void GameManager::CustomerHandMoney() {
    if (NpcCustomer* c = Served()) c->Pay();
}

void GameManager::CustomerUnHandMoney() {
    if (NpcCustomer* c = Served()) c->UnPay();
}

// Adds value to the running total instead of replacing it: 1.10 and a tag of 2.35 give 110 + 235 =
// 345 cents, so 3.45. The end of a sale has to zero _total, or the next basket would start from
// the old sum.
void GameManager::SetTotal(float value) {
    // Counted in cents: the total is the sum of the tags scanned, to the cent.
    _total = float(double(Cents(_total) + Cents(value)) / 100.0);
    if (UIManager* ui = UIManager::instance) {
        ui->SetTextValueTotal(_total);
        ui->SetTextValueTotalCard(_total);
    }
}

// Makes up the cash handed over as the total plus 1.00 to 1.90, rounded to a cent. For a total of
// 12.50 and r = 0.25 the cash is 13.75 and the change 1.25. SetTotal does not recompute these, so
// the tags must all be in before this runs.
void GameManager::SetReceied() {
    float r = Random::Range(0.0f, 0.9f);
    float x = (_total + (r + 1.0f)) * 100.0f;
    _recieved = std::nearbyint(x) / 100.0f;
    SetChange(_recieved - _total);
    if (UIManager* ui = UIManager::instance) ui->SetTextValueRecieved(_recieved);
}

void GameManager::SetChange(float value) {
    _change = Round2(value);
    if (UIManager* ui = UIManager::instance) ui->SetTextValueChange(_change);
}

// Each call adds to the amount counted out. Both sides are rounded to cents for the colour, so
// float residue from repeated additions does not tip the comparison.
void GameManager::SetGive(float value) {
    _give += value;
    if (UIManager* ui = UIManager::instance) {
        ui->ClearRefusals();
        ui->GiveColor(Round2(_change), Round2(_give));
        ui->SetTextValueGive(_give);
    }
}

void GameManager::ResetChange() {
    UiClip(Clip::BackButtonClick);
    _give = 0;
    if (UIManager* ui = UIManager::instance) {
        ui->ClearRefusals();
        ui->SetTextValueGive(0);
        ui->GiveColor(_change, 0);  // back to no verdict
    }
}

void GameManager::ConfermChange() {
    UiClip(Clip::ButtonClick1);
    long long balance = Cents(Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT));
    long long received = Cents(_recieved), give = Cents(_give), change = Cents(_change);
    // The cash just received pays out the change too, so a low balance still finishes the sale.
    UIManager* shown = UIManager::instance;
    if (balance + received < give) {
        if (shown) shown->RefuseChange("Not enough money in the till for that change");
        return;
    }
    if (give < change) {
        if (shown) shown->RefuseChange("Give at least the change due");
        return;
    }
    // Negative when more goes out than came in: 20.00 received and 25.00 given takes 5.00 from the
    // balance. The till check above keeps the result from dropping below zero.
    long long net = received - give;
    if (net >= 0)
        Pref::IncreaseFloatPref(Pref::PREF_MONEY_COUNT, float(double(net) / 100.0));
    else
        Pref::DecreaseFloatPref(Pref::PREF_MONEY_COUNT, float(double(-net) / 100.0));
    // What the customer paid for is the cash less the change due; the rest given is a loss.
    ledger.RecordSale(false, received - change, net, give - change);
    if (NpcCustomer* c = Served()) {
        // give is at least change by now, so the else branch means exact change.
        if (give > change)
            c->DanceandLeave();
        else
            c->SaythanksandLeave();
    }
    _recieved = _total = _change = _give = 0;
    UIManager* ui = UIManager::instance;
    if (ui) {
        ui->GiveColor(0, 0);
        ui->SetTextValueGive(0);
        ui->SetTextValueChange(0);
        ui->SetTextValueTotal(0);
        ui->SetTextValueRecieved(0);
    }
    if (InteractableObjects* desk = cashierInteractableScript.Get()) desk->HideCard();
    if (ui) ui->HideChnagePanel();
}

void GameManager::ConfermCard() {
    UiClip(Clip::ButtonClick1);
    UIManager* ui = UIManager::instance;
    long long typed = 0;
    if (!ui) return;
    // The text has to parse and match the total to the cent; too much is refused just like too
    // little.
    if (!UIManager::ParseAmountCents(ui->GetCardTotal(), typed) || typed != Cents(_total)) {
        ui->RefuseCard("Type the total shown");
        return;
    }
    long long total = Cents(_total);
    Pref::IncreaseFloatPref(Pref::PREF_MONEY_COUNT, float(double(total) / 100.0));
    ledger.RecordSale(true, total, total, 0);
    _recieved = _total = _change = _give = 0;
    ui->SetTextValueGive(0);
    ui->SetTextValueChange(0);
    ui->ResetCardTotal();
    ui->SetTextValueRecieved(0);
    if (InteractableObjects* desk = cashierInteractableScript.Get()) desk->HideCard();
    if (NpcCustomer* c = Served()) c->SaythanksandLeave();
    ui->HideCardPanel();
}

// Drops the reference from the list without destroying the object. A product that is not in the
// list changes nothing.
void GameManager::RemoveProduct(SceneObject* product) {
    NpcCustomer* c = Served();
    if (!c || !product) return;
    auto& list = c->boughtProducts;
    auto it = std::find_if(list.begin(), list.end(), [product](const Ref<SceneObject>& r) { return r.Get() == product; });
    if (it != list.end()) list.erase(it);
}

// Leaves the balance alone and records no sale. Amounts, basket and the desk's card are cleared
// before the interface check, so the sale ends even without an interface.
void GameManager::ResetSale() {
    _recieved = _total = _change = _give = 0;
    ledger.DropBasket();
    if (InteractableObjects* desk = cashierInteractableScript.Get()) desk->HideCard();
    UIManager* ui = UIManager::instance;
    if (!ui) return;
    ui->SetTextValueGive(0);
    ui->SetTextValueChange(0);
    ui->SetTextValueTotal(0);
    ui->SetTextValueTotalCard(0);
    ui->SetTextValueRecieved(0);
    if (ui->textCardTotal) ui->textCardTotal->SetText("");
    // Closing an open panel brings the leave-desk button back.
    if (ui->_cashierChange && ui->_cashierChange->activeSelf()) ui->HideChnagePanel();
    if (ui->_cashierCard && ui->_cashierCard->activeSelf()) ui->HideCardPanel();
    if (ui->cashierCash) ui->cashierCash->SetActive(false);
    if (ui->cashierCard) ui->cashierCard->SetActive(false);
}

// Empty references are dropped along with obj. Unlike CustomersPush, this leaves the customer in
// neither list, so CustomersPull cannot draw it again.
void GameManager::ForgetCustomer(SceneObject* obj) {
    auto same = [obj](const Ref<SceneObject>& r) { return !r || r.Get() == obj; };
    std::erase_if(customers, same);
    std::erase_if(customersObjectPooling, same);
}
