#include "game/flow/menuuimanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ads/AdsManager.h"
#include "game/core/StoreArchive.h"
#include "game/flow/LoadingManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundOptionsPanel.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/input/FirstPersonController.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/Settings.h"
#include "platform/ui/MethodBinding.h"
#include "platform/window/Display.h"

using platform::Log;
using platform::PlayerPrefs;

MINIMART_COMPONENT(menuuimanager)
MINIMART_METHODS(menuuimanager) {
    m("onplayclicked", &menuuimanager::onplayclicked);
    m("OpenURL", &menuuimanager::OpenURL);
    m("ShowBannerTop", &menuuimanager::ShowBannerTop);
    m("OpenOptions", &menuuimanager::OpenOptions);
    m("CloseOptions", &menuuimanager::CloseOptions);
    m("Back", &menuuimanager::Back);
    m("ToggleFullScreen", &menuuimanager::ToggleFullScreen);
    m("NextWindowSize", &menuuimanager::NextWindowSize);
    m("OnLookSensitivityChanged", &menuuimanager::OnLookSensitivityChanged);
    m("ToggleInvertLook", &menuuimanager::ToggleInvertLook);
    m("QuitGame", &menuuimanager::QuitGame);
    m("NewGameClicked", &menuuimanager::NewGameClicked);
    m("ConfirmNewGame", &menuuimanager::ConfirmNewGame);
    m("CancelNewGame", &menuuimanager::CancelNewGame);
}

namespace {
constexpr int kSizes[][2] = {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}};

void Click() {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
}
}  // namespace

void menuuimanager::Fields(platform::FieldVisitor& v) {
    v("mainPanel", mainPanel);
    v("optionsPanel", optionsPanel);
    v("soundOptions", soundOptions);
    v("displayModeText", displayModeText);
    v("windowSizeText", windowSizeText);
    v("lookSensitivitySlider", lookSensitivitySlider);
    v("lookSensitivityText", lookSensitivityText);
    v("invertLookText", invertLookText);
    v("playLabel", playLabel);
    v("storePanel", storePanel);
    v("storeSummaryText", storeSummaryText);
    v("newGameConfirm", newGameConfirm);
    v("newGameConfirmText", newGameConfirmText);
}

void menuuimanager::Start() {
    platform::Screen::sleepTimeout = platform::Screen::NeverSleep;
    ShowBannerTop();
    if (SoundManager::Instance) SoundManager::Instance->GameResumeSoundSetting();
    if (lookSensitivitySlider) {
        lookSensitivitySlider->SetValueWithoutNotify(
            std::clamp(PlayerPrefs::GetFloat(platform::kLookSensitivityKey, 1.0f), 0.25f, 3.0f));
        lookSensitivitySlider->onValueChanged.listeners.Add(this, &menuuimanager::OnLookSensitivityChanged);
    }
    ShowDisplay();
    ShowControls();
    ShowStore();
}

void menuuimanager::Update() {
    // Escape is the keyboard's back key; B is the gamepad's (it raises Throw in play).
    bool back = platform::Input::GetKeyDown("Escape") || platform::Input::GetActionDown(platform::Action::Throw);
    // The confirmation's own focus scope answers Escape / B there.
    if (back && OptionsOpen() && !ConfirmOpen()) Back();
}

void menuuimanager::onplayclicked() {
    Click();
    if (!LoadingManager::instance) {
        Log::Error("menuuimanager: no LoadingManager; loading NewGamePlay directly");
        platform::Engine::Current().LoadScene("NewGamePlay");
        return;
    }
    LoadingManager::instance->ActiveLoadingWithADs("NewGamePlay", 0.8f);
}

void menuuimanager::OpenURL(const std::string& a) { platform::Application::OpenURL(a); }

void menuuimanager::ShowBannerTop() { AdsManager::ShowTopBanner(); }

bool menuuimanager::OptionsOpen() const { return optionsPanel && optionsPanel->activeSelf(); }

void menuuimanager::OpenOptions() {
    Click();
    if (mainPanel) mainPanel->SetActive(false);
    if (optionsPanel) optionsPanel->SetActive(true);
    if (soundOptions) soundOptions->Refresh();
    ShowDisplay();
    ShowControls();
}

void menuuimanager::CloseOptions() {
    Click();
    if (optionsPanel) optionsPanel->SetActive(false);
    if (mainPanel) mainPanel->SetActive(true);
    PlayerPrefs::Save();
}

void menuuimanager::Back() {
    if (ConfirmOpen())
        CancelNewGame();
    else if (OptionsOpen())
        CloseOptions();
}

bool menuuimanager::ConfirmOpen() const { return newGameConfirm && newGameConfirm->activeSelf(); }

void menuuimanager::ShowStore() {
    bool exists = StoreArchive::Exists();
    if (playLabel) playLabel->SetText(exists ? "Continue" : "Play");
    if (storePanel) storePanel->SetActive(exists);
    if (exists && storeSummaryText) storeSummaryText->SetText(StoreArchive::Describe(StoreArchive::Read()));
}

void menuuimanager::NewGameClicked() {
    Click();
    if (newGameConfirmText)
        newGameConfirmText->SetText("Your store (" + StoreArchive::Describe(StoreArchive::Read()) +
                                    ") is put away in the data folder, under old-stores, and a fresh one opens.");
    if (newGameConfirm) newGameConfirm->SetActive(true);
}

void menuuimanager::CancelNewGame() {
    Click();
    if (newGameConfirm) newGameConfirm->SetActive(false);
}

void menuuimanager::ConfirmNewGame() {
    if (newGameConfirm) newGameConfirm->SetActive(false);
    if (StoreArchive::StartNew().empty()) {
        // Nothing was moved: the old store plays on rather than being mixed with a new one.
        ShowStore();
        return;
    }
    ShowStore();
    onplayclicked();
}

void menuuimanager::ToggleFullScreen() {
    Click();
    platform::Display::SetFullscreen(!platform::Display::fullscreen());
    ShowDisplay();
}

void menuuimanager::NextWindowSize() {
    Click();
    glm::ivec2 now = platform::Display::windowSize();
    size_t n = std::size(kSizes), next = 0;
    for (size_t i = 0; i < n; ++i)
        if (kSizes[i][0] == now.x && kSizes[i][1] == now.y) next = (i + 1) % n;
    platform::Display::SetWindowSize(kSizes[next][0], kSizes[next][1]);
    ShowDisplay();
}

void menuuimanager::OnLookSensitivityChanged(float value) {
    value = std::clamp(value, 0.25f, 3.0f);
    PlayerPrefs::SetFloat(platform::kLookSensitivityKey, value);
    ShowControls();
}

void menuuimanager::ToggleInvertLook() {
    Click();
    PlayerPrefs::SetInt(platform::kInvertLookKey, PlayerPrefs::GetInt(platform::kInvertLookKey, 0) ? 0 : 1);
    ShowControls();
}

void menuuimanager::QuitGame() {
    Click();
    PlayerPrefs::Save();
    platform::Engine::Current().RequestQuit();
}

void menuuimanager::ShowDisplay() {
    if (displayModeText) displayModeText->SetText(platform::Display::fullscreen() ? "Full screen" : "Window");
    if (windowSizeText) {
        glm::ivec2 s = platform::Display::windowSize();
        windowSizeText->SetText(std::to_string(s.x) + " x " + std::to_string(s.y));
    }
}

void menuuimanager::ShowControls() {
    if (lookSensitivityText) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.2fx", double(PlayerPrefs::GetFloat(platform::kLookSensitivityKey, 1.0f)));
        lookSensitivityText->SetText(buf);
    }
    if (invertLookText) invertLookText->SetText(PlayerPrefs::GetInt(platform::kInvertLookKey, 0) ? "Inverted" : "Normal");
}
