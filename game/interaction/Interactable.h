#pragma once
// What the player's targeting needs of anything it can aim at.

#include "game/core/Enums.h"

namespace platform {
class Transform;
}

class Interactable {
public:
    virtual ~Interactable() = default;
    // The object has become, or still is, the target.
    virtual void Interact() = 0;
    // The object has stopped being the target.
    virtual void UnInteract() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // The camera's focus point.
    virtual platform::Transform* GetTransform() = 0;
    virtual enums::Type GetInteractableType() = 0;
};
