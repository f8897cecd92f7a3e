#pragma once
// The card a customer holds out: a tap takes it and opens the keypad.

#include "platform/core/Component.h"

class CreditCard : public platform::Behaviour<CreditCard> {
public:
    void OnTap() override;
};
