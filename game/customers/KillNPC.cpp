#include "game/customers/KillNPC.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

MINIMART_COMPONENT(KillNPC)

using namespace platform;

bool KillNPC::Takes(const SceneObject* obj) {
    GameManager* gm = GameManager::instance;
    if (!obj || !gm || obj->IsDestroying() || obj->tag != "NPC") return false;
    return std::any_of(gm->customers.begin(), gm->customers.end(),
                       [obj](const Ref<SceneObject>& c) { return c.Get() == obj; });
}

void KillNPC::OnCollisionEnter(const Collision& other) {
    // Switched off (a car standing or rolling at walking pace), it takes no one.
    if (!enabled()) return;
    SceneObject* obj = other.gameObject;
    // An idle pooled customer or any other character tagged "NPC" is left alone.
    if (!Takes(obj)) return;
    auto& list = GameManager::instance->customers;
    list.erase(std::remove_if(list.begin(), list.end(), [obj](const Ref<SceneObject>& c) { return c.Get() == obj; }),
               list.end());
    // Not back into the pool: the controller makes a new one alike by night.
    Log::Debug("customer " + obj->name + " taken by " + gameObject().name);
    auto* npc = obj->GetComponent<NpcCustomer>();
    GameManager::instance->CustomerLost(npc ? npc->look : std::string());
    Destroy(obj);
}
