#pragma once
// One undelivered order in the HUD queue: the product's icon and a bar that runs
// down over the delivery time in scaled game time, with the seconds left written on it.
// It removes itself at 0, about when the controller's delivery routine brings the box.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

class ProductWaitingSlider : public platform::Behaviour<ProductWaitingSlider> {
public:
    platform::Ref<platform::Image> imageIcon;
    platform::Ref<platform::Slider> Slider;
    // Shows the whole seconds left ("114 s"); may be absent.
    platform::Ref<platform::Text> secondsText;
    // The ordered product's name (set when the order is placed; read by the state dump).
    std::string productName;

    void Fields(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void SetIconForQuiry(const std::string& ic);
    // Seconds until the bar is empty.
    float SecondsLeft() const;

private:
    int shownSeconds_ = -1;
};
