#pragma once
// Markers the store's scene puts on objects; they carry no behaviour of their own.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

class Door : public platform::Behaviour<Door> {};
class BoxScript : public platform::Behaviour<BoxScript> {};
class GetCashTrigger : public platform::Behaviour<GetCashTrigger> {};
class ShelfBuyer : public platform::Behaviour<ShelfBuyer> {};

// The store's sign board shows one word on both its faces, so it reads right from the
// street and from inside: OPEN once it has turned half round (the store open), CLOSED
// while it faces the street. The word changes as the board passes edge-on.
class BoardFaces : public platform::Behaviour<BoardFaces> {
public:
    platform::Ref<platform::SceneObject> openFaces;
    platform::Ref<platform::SceneObject> closedFaces;
    void Fields(platform::FieldVisitor& v) override {
        v("openFaces", openFaces);
        v("closedFaces", closedFaces);
    }
    void Update() override;
    // Turned past edge-on from where it faces the street.
    bool ShowsOpen() const;
};
