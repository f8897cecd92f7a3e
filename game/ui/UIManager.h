#pragma once
// The HUD controller. The clock readout is here from the start; the rest of the
// HUD joins it with the store.

#include <string>

#include "platform/core/Component.h"

class UIManager : public platform::Behaviour<UIManager> {
public:
    static inline UIManager* instance = nullptr;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void SetTextValueClockCanvas(const std::string& text) { clockText = text; }
    std::string clockText;
};
