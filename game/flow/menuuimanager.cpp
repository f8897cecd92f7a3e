/*
 * Runs the main menu: play, options, quit, and replacing the current store after a question. What
 * it says about the store is read from StoreArchive each time ShowStore runs, at the start and
 * again once a new game is confirmed. A new game takes two steps: NewGameClicked only asks, and
 * ConfirmNewGame moves the old store away and then goes on through onplayclicked. Panels and
 * labels are optional scene references, tested before use.
 */
#include "game/flow/menuuimanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/ads/AdsManager.h"
#include "game/core/StoreArchive.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/OptionsPanel.h"
#include "game/sound/SoundManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/input/FirstPersonController.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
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
    m("QuitGame", &menuuimanager::QuitGame);
    m("NewGameClicked", &menuuimanager::NewGameClicked);
    m("ConfirmNewGame", &menuuimanager::ConfirmNewGame);
    m("CancelNewGame", &menuuimanager::CancelNewGame);
}

namespace {
void Click() {
    // The menu also works without a SoundManager; the click is then silent.
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
}
}  // namespace

void menuuimanager::Fields(platform::FieldVisitor& v) {
    v("mainPanel", mainPanel);
    v("optionsPanel", optionsPanel);
    v("options", options);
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
    ShowStore();
}

void menuuimanager::onplayclicked() {
    Click();
    // Without the LoadingManager kept from an earlier scene, play still works, only with no
    // loading screen.
    if (!LoadingManager::instance) {
        Log::Error("menuuimanager: no LoadingManager; loading NewGamePlay directly");
        platform::Engine::Current().LoadScene("NewGamePlay");
        return;
    }
    // Clicking again while that loading screen is up does no harm: LoadingManager ignores the
    // second request.
    LoadingManager::instance->ActiveLoadingWithADs("NewGamePlay", 0.8f);
}

void menuuimanager::OpenURL(const std::string& a) { platform::Application::OpenURL(a); }

void menuuimanager::ShowBannerTop() { AdsManager::ShowTopBanner(); }

// Judges by optionsPanel even when `options` does the opening, so optionsPanel has to refer to the
// object that OptionsPanel::Open activates, or Back will not see it as open.
bool menuuimanager::OptionsOpen() const { return optionsPanel && optionsPanel->activeSelf(); }

void menuuimanager::OpenOptions() {
    // The shared panel plays its own click, so Click is called only on the other branch; doing it
    // for both would sound twice.
    if (options) {
        options->Open();  // hides the main page while it is up
    } else {
        Click();
        if (mainPanel) mainPanel->SetActive(false);
        if (optionsPanel) optionsPanel->SetActive(true);
    }
}

void menuuimanager::CloseOptions() {
    if (options) {
        options->Close();
    } else {
        Click();
        if (optionsPanel) optionsPanel->SetActive(false);
        // OptionsPanel::Close saves the preferences itself; the plain panel needs it done here.
        PlayerPrefs::Save();
    }
    if (mainPanel) mainPanel->SetActive(true);
}

void menuuimanager::Back() {
    // One press dismisses one thing, the question before the options: with both open, the first
    // press cancels the new game and the second closes the options.
    if (ConfirmOpen())
        CancelNewGame();
    else if (OptionsOpen())
        CloseOptions();
}

bool menuuimanager::ConfirmOpen() const { return newGameConfirm && newGameConfirm->activeSelf(); }

void menuuimanager::ShowStore() {
    // Asked once, so that the label, the panel and the summary agree; the archive is read only
    // when a store exists.
    bool exists = StoreArchive::Exists();
    if (playLabel) playLabel->SetText(exists ? "Continue" : "Play");
    if (storePanel) storePanel->SetActive(exists);
    if (exists && storeSummaryText) storeSummaryText->SetText(StoreArchive::Describe(StoreArchive::Read()));
}

void menuuimanager::NewGameClicked() {
    Click();
    // The question names the store as it is on disk at this moment, and the text is filled in
    // before the panel appears.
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
    // An empty result means the old store is still in place, so the menu must not go on into the
    // game.
    if (StoreArchive::StartNew().empty()) {
        // Nothing was moved: the old store plays on rather than being mixed with a new one.
        ShowStore();
        return;
    }
    ShowStore();
    // Plays the click as well, which is why this method has none of its own.
    onplayclicked();
}

void menuuimanager::QuitGame() {
    Click();
    // Saved before the quit is requested, so the preferences do not depend on what shutdown does.
    PlayerPrefs::Save();
    platform::Engine::Current().RequestQuit();
}
