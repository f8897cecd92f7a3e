/*
 * Counts one waiting order down on a slider whose value is the seconds left. Start fills it to the
 * delivery time, then Update drains it, destroys the object at zero and keeps the text in step.
 */
#include "game/ui/ProductWaitingSlider.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace platform;

MINIMART_COMPONENT(ProductWaitingSlider)

void ProductWaitingSlider::Fields(FieldVisitor& v) {
    v("imageIcon", imageIcon);
    v("Slider", Slider);
    v("secondsText", secondsText);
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
    // The object may still be updated after Destroy is requested; the check keeps it from being
    // requested twice.
    if (Slider->value() <= 0 && !gameObject().IsDestroying()) Destroy(&gameObject());
    if (secondsText) {
        // Rounds up, so 0.2 s left still reads "1 s" and zero appears only when the bar is empty.
        int left = int(std::ceil(std::max(0.0f, Slider->value())));
        if (left != shownSeconds_) {
            shownSeconds_ = left;
            secondsText->SetText(std::to_string(left) + " s");
        }
    }
}

void ProductWaitingSlider::SetIconForQuiry(const std::string& ic) {
    if (imageIcon) imageIcon->spriteName = ic;
}

float ProductWaitingSlider::SecondsLeft() const {
    return Slider ? Slider->value() : 0.0f;
}
