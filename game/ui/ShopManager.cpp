/*
 * Switches shop pages by swapping the tab sprite and the page visibility between the current entry
 * and the requested one. An index outside the list is logged and leaves the current page as it is.
 */
#include "game/ui/ShopManager.h"

#include "game/sound/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

MINIMART_COMPONENT(ShopManager)

// The tab buttons pass their own index.
MINIMART_METHODS(ShopManager) {
    m("SelectCatagory", &ShopManager::SelectCatagory);
}

void ShopManager::Fields(FieldVisitor& v) {
    v("currentCatagory", currentCatagory);
    v("shopCatagories", shopCatagories);
}

void ShopManager::SelectCatagory(int a) {
    auto valid = [this](int i) { return i >= 0 && size_t(i) < shopCatagories.size(); };
    if (!valid(a)) {
        Log::Warning("ShopManager: no category " + std::to_string(a) + " (there are " +
                     std::to_string(shopCatagories.size()) + ")");
        return;
    }
    // The old page goes off before the new one comes on, so selecting the current page again ends
    // with it shown. An out-of-range current index only skips this step.
    if (valid(currentCatagory)) {
        ShopCatagory& old = shopCatagories[size_t(currentCatagory)];
        if (old.btnImage) old.btnImage->spriteName = old.btnImageUnselected;
        if (old.panel) old.panel->SetActive(false);
    }
    currentCatagory = a;
    ShopCatagory& now = shopCatagories[size_t(a)];
    if (now.btnImage) now.btnImage->spriteName = now.btnImageSelected;
    if (now.panel) now.panel->SetActive(true);
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::Select1);
}
