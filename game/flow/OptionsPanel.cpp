/*
 * Drives a tabbed options panel whose settings live in PlayerPrefs and in the platform's Display,
 * not in fields of the panel. Each toggle, size or slider handler writes its setting first and
 * then calls ShowDisplay or ShowControls, which read the value back to rebuild the labels. Start
 * and Open both go through Bind, so the slider is ready whichever of them runs first. Preferences
 * changed while the panel is up are written out by Close.
 */
#include "game/flow/OptionsPanel.h"

#include <algorithm>
#include <cstdio>

#include "game/sound/SoundManager.h"
#include "game/sound/SoundOptionsPanel.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/input/FirstPersonController.h"
#include "platform/ui/MethodBinding.h"
#include "platform/window/Display.h"

using platform::PlayerPrefs;

MINIMART_COMPONENT(OptionsPanel)
MINIMART_METHODS(OptionsPanel) {
    m("Open", &OptionsPanel::Open);
    m("Close", &OptionsPanel::Close);
    m("ShowPage", &OptionsPanel::ShowPage);
    m("ToggleFullScreen", &OptionsPanel::ToggleFullScreen);
    m("NextWindowSize", &OptionsPanel::NextWindowSize);
    m("ToggleInvertLook", &OptionsPanel::ToggleInvertLook);
    m("OnLookSensitivityChanged", &OptionsPanel::OnLookSensitivityChanged);
}

namespace {
constexpr float kMinLook = 0.25f, kMaxLook = 3.0f;
const platform::Vec4 kTabChosen(0.2f, 0.55f, 0.95f, 1), kTabOther(0.22f, 0.25f, 0.31f, 1);
}  // namespace

void OptionsPanel::Fields(platform::FieldVisitor& v) {
    v("pages", pages);
    v("tabs", tabs);
    v("displayModeText", displayModeText);
    v("windowSizeText", windowSizeText);
    v("lookSensitivitySlider", lookSensitivitySlider);
    v("lookSensitivityText", lookSensitivityText);
    v("invertLookText", invertLookText);
    v("hideWhileOpen", hideWhileOpen);
    v("clickSounds", clickSounds);
}

// Keeps the order of kWindowSizes and never returns an empty list, which NextWindowSize relies on
// when it divides by the size and indexes the result. A 1366 x 768 screen gets 960 x 540, 1024 x
// 768 and 1280 x 720; an exact fit counts as fitting.
std::vector<std::pair<int, int>> OptionsPanel::OfferedSizes(int screenWidth, int screenHeight) {
    std::vector<std::pair<int, int>> out;
    bool known = screenWidth > 0 && screenHeight > 0;
    for (const auto& s : kWindowSizes)
        if (!known || (s[0] <= screenWidth && s[1] <= screenHeight)) out.emplace_back(s[0], s[1]);
    // A screen smaller than every size still gets the smallest.
    if (out.empty()) out.emplace_back(kWindowSizes[0][0], kWindowSizes[0][1]);
    return out;
}

void OptionsPanel::Start() {
    Bind();
    // Uses page_ rather than 0, so a page chosen before the first frame stays chosen.
    ShowPage(page_);
    ShowDisplay();
    ShowControls();
}

void OptionsPanel::Bind() {
    // The flag is set only once there is a slider to attach to. Without it, every Open would add
    // the listener again.
    if (lookSensitivitySlider && !bound_) {
        bound_ = true;
        lookSensitivitySlider->minValue = kMinLook;
        lookSensitivitySlider->maxValue = kMaxLook;
        // The stored value goes in silently and before the listener is added, so loading it does
        // not write it straight back.
        lookSensitivitySlider->SetValueWithoutNotify(
            std::clamp(PlayerPrefs::GetFloat(platform::kLookSensitivityKey, 1.0f), kMinLook, kMaxLook));
        lookSensitivitySlider->onValueChanged.listeners.Add(this, &OptionsPanel::OnLookSensitivityChanged);
    }
}

void OptionsPanel::Click(bool back) const {
    if (clickSounds && SoundManager::Instance)
        SoundManager::Instance->PlayUiClipByID(back ? Clip::BackButtonClick : Clip::ButtonClick1);
}

void OptionsPanel::Open() {
    Click();
    Bind();  // opened before its first frame
    gameObject().SetActive(true);
    if (hideWhileOpen) hideWhileOpen->SetActive(false);
    // The sound page is run by another component on this object, which may be absent; it reloads
    // its own controls.
    if (auto* sound = GetComponent<SoundOptionsPanel>()) sound->Refresh();
    // Bind sets the handle only on its first pass, so later openings must fetch the preference
    // again here.
    if (lookSensitivitySlider)
        lookSensitivitySlider->SetValueWithoutNotify(
            std::clamp(PlayerPrefs::GetFloat(platform::kLookSensitivityKey, 1.0f), kMinLook, kMaxLook));
    ShowPage(0);
    ShowDisplay();
    ShowControls();
}

void OptionsPanel::Close() {
    Click(true);
    gameObject().SetActive(false);
    if (hideWhileOpen) hideWhileOpen->SetActive(true);
    // The handlers only set values in memory; this is where the panel asks for them to be saved.
    PlayerPrefs::Save();
}

bool OptionsPanel::IsOpen() const {
    return gameObject().activeInHierarchy();
}

void OptionsPanel::ShowPage(int page) {
    // With no pages the upper limit below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (pages.empty()) return;
    // Out-of-range requests land on the nearest page: with four pages, 7 shows page 3 and -1 shows
    // page 0.
    page_ = std::clamp(page, 0, int(pages.size()) - 1);
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) pages[i]->SetActive(int(i) == page_);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]) tabs[i]->color = int(i) == page_ ? kTabChosen : kTabOther;
}

void OptionsPanel::ToggleFullScreen() {
    Click();
    platform::Display::SetFullscreen(!platform::Display::fullscreen());
    ShowDisplay();
}

void OptionsPanel::NextWindowSize() {
    Click();
    glm::ivec2 screen = platform::Display::screenSize(), now = platform::Display::windowSize();
    auto sizes = OfferedSizes(screen.x, screen.y);
    // Stays 0 when the window matches no offered size, so the next press picks the smallest.
    // Otherwise the choice steps on and wraps: on a 1920 x 1080 screen five sizes are offered, and
    // from the last, (4 + 1) % 5 leads back to 960 x 540.
    size_t next = 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].first == now.x && sizes[i].second == now.y) next = (i + 1) % sizes.size();
    platform::Display::SetWindowSize(sizes[next].first, sizes[next].second);
    ShowDisplay();
}

void OptionsPanel::ToggleInvertLook() {
    Click();
    // A key never stored reads as 0, so the first toggle stores 1.
    PlayerPrefs::SetInt(platform::kInvertLookKey, PlayerPrefs::GetInt(platform::kInvertLookKey, 0) ? 0 : 1);
    ShowControls();
}

void OptionsPanel::OnLookSensitivityChanged(float value) {
    PlayerPrefs::SetFloat(platform::kLookSensitivityKey, std::clamp(value, kMinLook, kMaxLook));
    ShowControls();
}

void OptionsPanel::ShowDisplay() {
    if (displayModeText) displayModeText->SetText(platform::Display::fullscreen() ? "Full screen" : "Window");
    if (windowSizeText) {
        // Read back from the display, so the label shows the size the window reports and not the
        // one asked for.
        glm::ivec2 s = platform::Display::windowSize();
        windowSizeText->SetText(std::to_string(s.x) + " x " + std::to_string(s.y));
    }
}

void OptionsPanel::ShowControls() {
    if (lookSensitivityText) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2fx",
                      double(PlayerPrefs::GetFloat(platform::kLookSensitivityKey, 1.0f)));
        lookSensitivityText->SetText(buf);
    }
    if (invertLookText)
        invertLookText->SetText(PlayerPrefs::GetInt(platform::kInvertLookKey, 0) ? "Inverted" : "Normal");
}
