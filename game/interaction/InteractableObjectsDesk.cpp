// The cashier desk: its queue, the products coming out onto the counter, and the
// moment the served customer holds out its payment.
#include <algorithm>

#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "game/interaction/InteractableObjects.h"
#include "game/sound/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {

// A customer takes at most this many products.
constexpr size_t kMostProducts = 3;
// Products beyond the last counter spot stack on the spots again, this much higher.
constexpr float kStackHeight = 0.16f;

// Gives null both for an empty reference and for an object without an NpcCustomer, so callers need
// one test.
NpcCustomer* CustomerOf(const Ref<SceneObject>& r) {
    return r ? r->GetComponent<NpcCustomer>() : nullptr;
}

}  // namespace

void InteractableObjects::Update() {
    // Only the desk has work per frame. The queue is tidied first, because DealingWithCustomer
    // takes whoever is at index 0.
    if (type != enums::Type::desk) return;
    UpdateCustomerPosition();
    DealingWithCustomer();
}

void InteractableObjects::CheckDeskSpots() const {
    // Only a warning: CounterSpot still finds a position for each product when there are too few
    // spots, or none.
    if (productsPlaceHolderDesk.size() < kMostProducts)
        Log::Warning(gameObject().Path() + ": " + std::to_string(productsPlaceHolderDesk.size()) +
                     " counter spots (productsPlaceHolderDesk) for up to " + std::to_string(kMostProducts) +
                     " products; the extra products stack on the spots");
    if (customerPlaceHolderDesk.empty())
        Log::Warning(gameObject().Path() + ": no queue places (customerPlaceHolderDesk)");
}

void InteractableObjects::AddCustomerToCashier(SceneObject* customer) {
    if (!customer) return;
    // Adding a customer twice changes nothing, so it keeps its original place in the queue.
    for (auto& c : customersDesk)
        if (c.Get() == customer) return;
    customersDesk.push_back(customer);
}

void InteractableObjects::RemoveCustomerFromCashier(SceneObject* customer) {
    auto it = std::find_if(customersDesk.begin(), customersDesk.end(),
                           [customer](const Ref<SceneObject>& r) { return r.Get() == customer; });
    // Erasing keeps the order of the rest, and those behind move up at the next
    // UpdateCustomerPosition. A customer not in the queue is ignored.
    if (it != customersDesk.end()) customersDesk.erase(it);
}

void InteractableObjects::UpdateCustomerPosition() {
    // References whose object is gone are dropped first, or they would hold a place and block the
    // front of the queue.
    std::erase_if(customersDesk, [](const Ref<SceneObject>& r) { return !r; });
    // A customer beyond the last place keeps its target until a place frees.
    size_t n = std::min(customersDesk.size(), customerPlaceHolderDesk.size());
    for (size_t i = 0; i < n; ++i) {
        NpcCustomer* c = CustomerOf(customersDesk[i]);
        Transform* place = customerPlaceHolderDesk[i].Get();
        // Only customers in the CheckOut state are steered, so a target set for another state is
        // not overwritten.
        if (c && place && c->customerState == enums::CustomerState::CheckOut) c->target = place->position();
    }
}

// Runs each frame and serves the front customer in two phases. While it still has products, they
// are laid out once; when the list has emptied, the payment is triggered once.
void InteractableObjects::DealingWithCustomer() {
    if (customersDesk.empty()) return;
    NpcCustomer* c = CustomerOf(customersDesk[0]);
    if (!c || !c->IsArrived()) return;
    targetCustomer = &c->gameObject();
    // Products destroyed since the last frame leave the list here, which is one way it becomes
    // empty and lets the payment phase begin.
    std::erase_if(c->boughtProducts, [](const Ref<SceneObject>& r) { return !r; });
    if (!c->boughtProducts.empty()) {
        RotateToLookAT();
        if (!c->isPlaceProductforBill) {
            // Set before the coroutine starts, so later frames do not lay the products out again.
            // The coroutine receives its own copy of the list and is unaffected by the erasing
            // above.
            c->isPlaceProductforBill = true;
            counterRoutine_ = StartCoroutine(PutProductsOnCounter(c, c->boughtProducts, int(c->boughtProducts.size()),
                                                                  int(productsPlaceHolderDesk.size())));
        }
    } else if (c->_money > 0) {
        if (GameManager::instance) GameManager::instance->CustomerHandMoney();
        // Zeroing the amount makes this branch run once per payment. It follows CustomerHandMoney,
        // so the amount is still there during that call.
        c->_money = 0;
        if (cardOnCashier) cardOnCashier->SetActive(true);
    }
}

void InteractableObjects::RotateToLookAT() {
    if (customersDesk.empty() || !customersDesk[0]) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Transform& t = customersDesk[0]->transform();
    Vec3 d = cam->transform().position() - t.position();
    // Dropping the height keeps the customer upright, turning only about the vertical axis.
    d.y = 0;
    // With the camera straight above or below there is no direction left, and normalizing a zero
    // vector would not give a usable one.
    if (glm::dot(d, d) < 1e-10f) return;
    t.SetRotation(LookRotation(glm::normalize(d)));
}

Vec3 InteractableObjects::CounterSpot(size_t i) const {
    std::vector<Transform*> spots;
    for (auto& s : productsPlaceHolderDesk)
        if (s) spots.push_back(s.Get());
    if (spots.empty()) return transform().position() + Vec3(0, 1, 0);
    // The remainder picks the spot and the quotient the layer. With 3 spots, product 4 goes to
    // spot 1 in layer 1, 0.16 higher; product 2 goes to spot 2 with no lift. Unset spots were left
    // out of the list, and with none at all the point is one unit above the desk.
    return spots[i % spots.size()]->position() + Vec3(0, kStackHeight * float(i / spots.size()), 0);
}

Routine InteractableObjects::PutProductsOnCounter(Ref<NpcCustomer> currentCustomer,
                                                  std::vector<Ref<SceneObject>> boughtProducts, int productCount,
                                                  int placeholderCount) {
    (void)placeholderCount;  // every product gets a spot; CounterSpot stacks past the last one
    for (int i = 0; i < productCount && size_t(i) < boughtProducts.size(); ++i) {
        // Tested on each round because the customer can be destroyed during the wait below.
        if (!currentCustomer) co_return;
        SceneObject* p = boughtProducts[size_t(i)].Get();
        if (!p) continue;
        Transform* bag = currentCustomer->bagpos.Get();
        // Moved to the bag before it is activated, so it does not show for a moment at its old
        // position.
        p->transform().SetPosition(bag ? bag->position() : currentCustomer->transform().position() + Vec3(0, 1, 0));
        // Rotation uses the plain index without wrapping, so a product stacked beyond the last
        // spot keeps its own.
        if (size_t(i) < productsPlaceHolderDesk.size() && productsPlaceHolderDesk[size_t(i)])
            p->transform().SetRotation(productsPlaceHolderDesk[size_t(i)]->rotation());
        p->SetActive(true);
        if (SoundManager::Instance) SoundManager::Instance->PlaySfxbyID(Clip::woosh1);
        // The callback holds a Ref rather than the raw pointer, so it can tell if the product was
        // destroyed during the jump. Collider and outline come on only at landing.
        Ref<SceneObject> item = p;
        DOJump(p->transform(), CounterSpot(size_t(i)), 0.5f, 1, 0.35f).SetEase(Ease::OutQuad).OnComplete([item] {
            Product* prod = item ? item->GetComponent<Product>() : nullptr;
            if (!prod) return;
            if (prod->p_collider) prod->p_collider->SetEnabled(true);
            if (prod->Outline) prod->Outline->SetEnabled(true);
        });
        // Equal to the jump's duration, so products come out one after another; three take about
        // 1.05 seconds.
        co_await WaitForSeconds(0.35f);
    }
}

void InteractableObjects::HideCard() {
    if (cardOnCashier) cardOnCashier->SetActive(false);
}

void InteractableObjects::CustomerDestroyed(NpcCustomer& customer) {
    SceneObject* obj = &customer.gameObject();
    // Removed first, so the next Update serves whoever is now at the front.
    RemoveCustomerFromCashier(obj);
    // What it carried goes with it, from its bag or from the counter.
    for (auto& p : customer.boughtProducts)
        if (p) Destroy(p.Get());
    customer.boughtProducts.clear();
    // A customer that was only queueing, or was no longer checking out, leaves the current sale
    // untouched.
    if (targetCustomer.Get() != obj || customer.customerState != enums::CustomerState::CheckOut) return;
    // It was being served: the sale ends here.
    targetCustomer = nullptr;
    // The layout is stopped before the sale is reset, so no further product of this customer jumps
    // onto the counter. Clearing the handle avoids stopping it twice.
    if (counterRoutine_) StopCoroutine(counterRoutine_);
    counterRoutine_ = RoutineHandle();
    if (GameManager::instance) GameManager::instance->ResetSale();
}
