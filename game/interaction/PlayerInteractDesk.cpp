// Serving at the desk with keys or a pad: Interact stands in for the taps a pointer gives.
#include <glm/geometric.hpp>

#include "game/core/GameManager.h"
#include "game/customers/CreditCard.h"
#include "game/customers/Money.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {
// Products further than this from the desk are not on its counter.
constexpr float kCounterReach = 3.0f;
}  // namespace

bool PlayerInteract::ServeAtDesk() {
    GameManager* gm = GameManager::instance;
    InteractableObjects* desk = gm ? gm->cashierInteractableScript.Get() : nullptr;
    if (!desk) return false;
    // A landed product is the only one lying loose with its collider on (it hears taps).
    Scene* scene = gameObject().scene();
    if (!scene) return false;
    Vec3 at = desk->transform().position();
    for (Product* p : scene->FindComponents<Product>(false)) {
        if (p->transform().parent() || !p->p_collider || !p->p_collider->enabled()) continue;
        if (glm::length(p->transform().position() - at) > kCounterReach) continue;
        p->OnTap();
        return true;
    }
    if (desk->customersDesk.empty() || !desk->customersDesk.front()) return false;
    NpcCustomer* served = desk->customersDesk.front()->GetComponent<NpcCustomer>();
    if (!served) return false;
    for (auto& held : served->methodPayemet) {
        if (!held || !held->activeInHierarchy()) continue;
        if (auto* cash = held->GetComponent<Money>()) {
            cash->OnTap();
            return true;
        }
        if (auto* card = held->GetComponent<CreditCard>()) {
            card->OnTap();
            return true;
        }
    }
    return false;
}
