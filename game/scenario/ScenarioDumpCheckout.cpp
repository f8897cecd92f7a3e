// The dump's checkout part: the desk queue, the sale in progress and every customer.
#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/Product.h"
#include "game/interaction/InteractableObjects.h"
#include "game/scenario/ScenarioDump.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

using namespace platform;
using json = nlohmann::ordered_json;

namespace scenario {

namespace {

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// A missing object becomes null, so an empty reference in a list still takes up its place.
json PathOf(const SceneObject* o) {
    return o ? json(o->Path()) : json(nullptr);
}

// The names are looked up by the enum's number, so their order has to follow enums::AnimState. A
// new state needs both a name here and a higher bound than 7; until then it reads "?".
const char* AnimStateName(enums::AnimState s) {
    static const char* names[] = {"Walk", "Pickup", "Look", "Expensive", "HandMoney", "Thanks", "Happy"};
    int i = int(s);
    return i >= 0 && i < 7 ? names[i] : "?";
}

}  // namespace

void AddCheckout(json& d, Engine& engine) {
    Scene& scene = engine.activeScene();
    GameManager* gm = GameManager::instance;
    InteractableObjects* desk = gm ? gm->cashierInteractableScript.Get() : nullptr;
    // The game manager's own cashier desk comes first. Without it, the first interactable of type
    // desk in the scene stands in, so the queue can be dumped even when there is no manager.
    if (!desk)
        for (InteractableObjects* c : scene.FindComponents<InteractableObjects>(true))
            if (c->type == enums::Type::desk) {
                desk = c;
                break;
            }
    json queue = json::array();
    if (desk)
        for (auto& c : desk->customersDesk) queue.push_back(PathOf(c.Get()));
    d["deskQueue"] = queue;

    json sale;
    // With no desk the customer is null, and with no manager the amounts below are zero, so the
    // sale has the same keys in every dump.
    sale["targetCustomer"] = desk ? PathOf(desk->targetCustomer.Get()) : json(nullptr);
    sale["total"] = gm ? gm->_total : 0.0f;
    sale["received"] = gm ? gm->_recieved : 0.0f;
    sale["change"] = gm ? gm->_change : 0.0f;
    sale["give"] = gm ? gm->_give : 0.0f;
    sale["cardOnCashier"] = desk && desk->cardOnCashier && desk->cardOnCashier->activeSelf();
    // Products on the counter, tappable (landed) or still on their way.
    json counter = json::array();
    for (Product* p : scene.FindComponents<Product>(false)) {
        SceneObject& o = p->gameObject();
        // A product lying on the counter has no parent, which is how it is told apart from stocked
        // ones.
        if (o.transform().parent()) continue;  // on a shelf or in a box
        json j;
        j["path"] = o.Path();
        j["name"] = o.name;
        // An enabled collider is the sign that a product has landed.
        j["tappable"] = p->p_collider && p->p_collider->enabled();
        counter.push_back(j);
    }
    sale["counter"] = counter;
    d["sale"] = sale;

    json customers = json::array();
    for (NpcCustomer* n : scene.FindComponents<NpcCustomer>(true)) {
        json j;
        j["path"] = n->gameObject().Path();
        j["active"] = n->gameObject().activeInHierarchy();
        j["state"] = CustomerStateName(int(n->customerState));
        j["anim"] = AnimStateName(n->animState);
        json names = json::array();
        // An empty reference is listed as null, so the list stays as long as boughtProducts.
        for (const auto& r : n->boughtProducts) names.push_back(r ? json(r->name) : json(nullptr));
        j["products"] = names;
        j["wants"] = int(n->numberProductToBuy);
        j["position"] = Vec(n->transform().position());
        j["target"] = Vec(n->target);
        j["arrived"] = n->IsArrived();
        // The shelf is tested first because its gameObject() is only reachable through a live
        // reference.
        j["targetShelf"] = PathOf(n->targetShelf ? &n->targetShelf->gameObject() : nullptr);
        // Stays null while no payment object is active. If several were active, the last one in
        // the list would give the name.
        json payment = nullptr;
        for (auto& m : n->methodPayemet)
            if (m && m->activeSelf()) payment = m->name;
        j["payment"] = payment;
        customers.push_back(j);
    }
    d["customers"] = customers;
}

}  // namespace scenario
