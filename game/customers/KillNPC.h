#pragma once
// Carried by whatever takes a customer out of play on contact (the street's
// vehicles): a customer in the store that it touches is taken out of play (the
// controller makes a new one alike by night). Switched off, it takes no one.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/physics/Collision.h"

class KillNPC : public platform::Behaviour<KillNPC> {
public:
    void OnCollisionEnter(const platform::Collision& other) override;

    // True when touching `obj` takes it: tagged "NPC" and in the controller's customers.
    static bool Takes(const platform::SceneObject* obj);
};
