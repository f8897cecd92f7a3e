#pragma once
// The trash bin: a box that falls in is hidden (boxes are never destroyed, so one
// that still held products comes back from the box save at the next start).

#include "platform/core/Component.h"
#include "platform/physics/Collision.h"

class TrashBin : public platform::Behaviour<TrashBin> {
public:
    void OnCollisionEnter(const platform::Collision& collision) override;
};
