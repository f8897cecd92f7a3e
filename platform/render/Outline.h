#pragma once
// Outline highlight around an object and its children; enabling and disabling the
// component shows and hides it. Drawn on top of the scene, so a highlighted object
// stands out even behind others' edges.
//
// Scene fields: color, width (pixels at 1080 lines).

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Outline final : public Behaviour<Outline> {
public:
    Vec4 color{1, 0.78f, 0.1f, 1};
    float width = 5;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
