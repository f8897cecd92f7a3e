#pragma once
// A product object. It bears its catalogue name; at the desk a tap scans it.

#include "game/core/Enums.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Outline.h"

class Product : public platform::Behaviour<Product> {
public:
    platform::Ref<platform::Outline> Outline;
    platform::Ref<platform::Collider> p_collider;
    ProductType p_type = ProductType::Grossary;
    // The visible mesh; its layer changes while the product is carried in a box.
    platform::Ref<platform::SceneObject> meshObj;

    void Fields(platform::FieldVisitor& v) override {
        v("Outline", Outline);
        v("p_collider", p_collider);
        v("p_type", p_type);
        v("meshObj", meshObj);
    }

    // Only a landed product on the counter has its collider on, so only it hears taps.
    void OnTap() override;

private:
    platform::Routine CheckProduct();
};
