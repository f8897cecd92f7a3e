#pragma once
// The cash a customer holds out: a tap takes it and opens the change panel.

#include "platform/core/Component.h"

class Money : public platform::Behaviour<Money> {
public:
    void OnTap() override;
};
