/*
 * Fills a bar to the controller's delivery time, takes the frame time off it on each update and
 * destroys its own object once the bar is empty. Without a GameManager the slider's authored
 * maximum serves as the time.
 */
#include "game/ui/ProductWaitingSlider.h"

#include "game/core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace platform;

MINIMART_COMPONENT(ProductWaitingSlider)

void ProductWaitingSlider::Fields(FieldVisitor& v) {
    v("imageIcon", imageIcon);
    v("Slider", Slider);
}

void ProductWaitingSlider::Start() {
    if (!Slider) return;
    float wait = GameManager::instance ? GameManager::instance->timeWaitingDelivery : Slider->maxValue;
    Slider->maxValue = wait;
    Slider->SetValue(wait);
}

void ProductWaitingSlider::Update() {
    if (!Slider) return;
    if (Slider->value() <= Slider->maxValue) Slider->SetValue(Slider->value() - Time::deltaTime());
    // The IsDestroying test keeps a second Destroy from being requested if Update runs again
    // before the object is gone.
    if (Slider->value() <= 0 && !gameObject().IsDestroying()) Destroy(&gameObject());
}

void ProductWaitingSlider::SetIconForQuiry(const std::string& ic) {
    if (imageIcon) imageIcon->spriteName = ic;
}

float ProductWaitingSlider::SecondsLeft() const {
    return Slider ? Slider->value() : 0.0f;
}
