#pragma once
// Rotates a list of lines (tips) on a text element, one every `interval` seconds.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/Text.h"

class TextChanger : public platform::Behaviour<TextChanger> {
public:
    platform::Ref<platform::Text> uiText;
    std::vector<std::string> textArray;
    float interval = 2;

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;

private:
    platform::Routine ChangeText();
};
