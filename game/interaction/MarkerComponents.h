#pragma once
// Markers the store's scene puts on objects; they carry no behaviour of their own.

#include "platform/core/Component.h"

class Door : public platform::Behaviour<Door> {};
class BoxScript : public platform::Behaviour<BoxScript> {};
class GetCashTrigger : public platform::Behaviour<GetCashTrigger> {};
class ShelfBuyer : public platform::Behaviour<ShelfBuyer> {};
