/*
 * OnEnable starts a coroutine that shows a line, waits `interval` seconds and moves to the next,
 * wrapping at the end; it stops once the text element or the lines are gone.
 */
#include "game/flow/TextChanger.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"

MINIMART_COMPONENT(TextChanger)

void TextChanger::Fields(platform::FieldVisitor& v) {
    v("uiText", uiText);
    v("textArray", textArray);
    v("interval", interval);
}

void TextChanger::OnEnable() {
    if (!uiText || textArray.empty()) {
        platform::Log::Error("UI Text or textArray is not set.");
        return;
    }
    StartCoroutine(ChangeText());
}

platform::Routine TextChanger::ChangeText() {
    size_t index = 0;
    for (;;) {
        if (!uiText || textArray.empty()) co_return;
        // The list may have shrunk during the wait: index 4 with three lines left becomes 1.
        index %= textArray.size();
        uiText->SetText(textArray[index]);
        index = (index + 1) % textArray.size();
        co_await platform::WaitForSeconds(interval);
    }
}
