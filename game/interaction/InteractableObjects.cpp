/*
 * Gives one component several roles, picked by `type`: product box, shelf, shelf spot for sale,
 * cashier desk, store board and free-cash spot. Start prepares the role, then Interact and
 * UnInteract follow the player's aim and fill or hide panels that all such objects share through
 * UIManager. Purchases and the store's open state pass through GameManager: a shelf spot leaves
 * its details there for the buy button, and the board sets storeState. Shelves also listen to
 * GameManager's UpdatePrice to keep their tags current, from Start until they are disabled or
 * destroyed. Either manager may be absent, so their instances are tested before use.
 */
#include "game/interaction/InteractableObjects.h"

#include <cstdio>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/core/ProductIcons.h"
#include "game/core/ProductLIst.h"
#include "game/customers/Product.h"
#include "game/interaction/ShelfManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Tween.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/MethodBinding.h"
#include "platform/ui/Text.h"

using namespace platform;

MINIMART_COMPONENT(InteractableObjects)

void InteractableObjects::Fields(FieldVisitor& v) {
    v("renderer", renderer);
    v("originColor", originColor);
    v("type", type);
    v("state", state);
    v("productPlacedBox", productPlacedBox);
    v("productsPlaceHolderBox", productsPlaceHolderBox);
    v("_mainProduct", _mainProduct);
    v("anim", anim);
    v("boxAnimator", boxAnimator);
    v("meshObj", meshObj);
    v("storeState", storeState);
    v("animatorDoor", animatorDoor);
    v("productsPlaceHolderDesk", productsPlaceHolderDesk);
    v("customerPlaceHolderDesk", customerPlaceHolderDesk);
    v("customersDesk", customersDesk);
    v("camPoseCashier", camPoseCashier);
    v("targetCustomer", targetCustomer);
    v("checkOutPose", checkOutPose);
    v("cashPlacePose", cashPlacePose);
    v("cardOnCashier", cardOnCashier);
    v("productPlacedShelf", productPlacedShelf);
    v("productsPlaceHolderShelf", productsPlaceHolderShelf);
    v("highLight", highLight);
    v("priceTag", priceTag);
    v("icon", icon);
    v("productName", productName);
    v("productCount", productCount);
    v("moneyAmount", moneyAmount);
    v("delayTime", delayTime);
    v("timer", timer);
    v("outline", outline);
    v("containProductType", containProductType);
    v("spawnerID", spawnerID);
    v("shelf", shelf);
    v("shelfPrice", shelfPrice);
    v("requiedLevel", requiedLevel);
    v("shelficonSprite", shelficonSprite);
    v("posToSpawn", posToSpawn);
}

void InteractableObjects::Start() {
    // Shelf spots leave Start early and skip the product loading below. Their purchase is
    // remembered by id, so spot 3 reads the key "Spawner3"; ids must be unique, or buying one spot
    // would hide another.
    if (type == enums::Type::ShelfSpawner) {
        // A bought spot never offers again.
        if (PlayerPrefs::GetInt("Spawner" + std::to_string(spawnerID), 0) == 1) {
            gameObject().SetActive(false);
            return;
        }
        // The buy-shelf panel's picture of the unit sold here.
        if (shelf) EnsureIcon(shelficonSprite, &shelf->gameObject());
        return;
    }
    // Comes before the shelf branch below because UpdateProductPrice takes its price from the
    // first product on the shelf.
    LoadAndGenerateProduct();
    if (type == enums::Type::board) {
        // The very first run opens the store for the player; every later run starts closed.
        if (PlayerPrefs::GetInt("isPlayedBefore", 0) == 1) {
            // Goes through the full closing, so GameManager's OnStoreClosed is also called at the
            // start of a run and not only when the player turns the board.
            CloseTheStore();
            StartCoroutine(SayTheBoardOpensTheStore());
        } else {
            OpenTheStore();
            PlayerPrefs::SetInt("isPlayedBefore", 1);
        }
    }
    if (cardOnCashier) cardOnCashier->SetActive(false);
    if (type == enums::Type::desk) CheckDeskSpots();
    if (type == enums::Type::Shelf) {
        UpdateProductPrice();
        if (GameManager::instance) {
            GameManager::instance->UpdatePrice.Add(this, &InteractableObjects::UpdateProductPrice);
            // Records that the listener was really added, so Unsubscribe has nothing to do for
            // other types or when there was no GameManager.
            subscribed_ = true;
        }
    }
}

// Called on disable and again on destroy; clearing the flag first makes the second call do
// nothing. GameManager may already be gone by then, for instance while a scene is torn down.
void InteractableObjects::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    if (GameManager::instance)
        GameManager::instance->UpdatePrice.Remove(this, &InteractableObjects::UpdateProductPrice);
}

void InteractableObjects::OnDisable() {
    Unsubscribe();
}
void InteractableObjects::OnDestroy() {
    Unsubscribe();
}

namespace {
// The buy-shelf panel serves the shelf spots and the free-cash spot: its title says which.
void PanelTitle(UIManager* ui, const char* title) {
    // Relies on the panel having a child called "Title" with a Text on it; otherwise the old title
    // stays.
    if (!ui->ShelfBuypanel) return;
    if (platform::Transform* t = ui->ShelfBuypanel->transform().Find("Title"))
        if (auto* text = t->gameObject().GetComponent<platform::Text>()) text->SetText(title);
}
}  // namespace

void InteractableObjects::Interact() {
    // Interact may be called again while the object remains the target, so everything here sets a
    // state and nothing toggles. The highlight object takes precedence over the outline, and
    // UnInteract must choose in the same order to switch off the same one.
    if (highLight)
        highLight->SetActive(true);
    else if (outline)
        outline->SetEnabled(true);

    UIManager* ui = UIManager::instance;
    GameManager* gm = GameManager::instance;
    switch (type) {
        case enums::Type::GetFreeCash:
            if (!ui) return;
            PanelTitle(ui, "Free Cash");
            if (ui->requiredShopLevelText) ui->requiredShopLevelText->SetText("Watch AD");
            if (ui->requiredCashText) ui->requiredCashText->SetText("50 $");
            if (ui->shelfBuyIcon) {
                ui->shelfBuyIcon->spriteName = ui->CashIon;
                // The native size follows from the sprite, so the name has to be set first.
                ui->shelfBuyIcon->SetNativeSize();
            }
            // The panel keeps whatever the last spot left on it, so this case and the shelf case
            // each set both buttons, in opposite ways.
            if (ui->buyShelfButton) ui->buyShelfButton->gameObject().SetActive(false);
            if (ui->watchAdBtn) ui->watchAdBtn->gameObject().SetActive(true);
            if (ui->ShelfBuypanel) ui->ShelfBuypanel->SetActive(true);
            break;
        case enums::Type::ShelfSpawner: {
            // Without a GameManager the spot counts as locked. With a required level of 5, shop
            // level 4 shows "Unlock at Level 5" and disables the button, while level 5 shows
            // "Unlocked".
            bool unlocked = gm && gm->shopLevel >= requiedLevel;
            if (ui) {
                PanelTitle(ui, "New Shelf");
                if (ui->requiredShopLevelText)
                    ui->requiredShopLevelText->SetText(
                        unlocked ? "Unlocked" : "Unlock at Level " + std::to_string(requiedLevel));
                if (ui->buyShelfButton) ui->buyShelfButton->SetInteractable(unlocked);
                if (ui->watchAdBtn) ui->watchAdBtn->gameObject().SetActive(false);
                if (ui->buyShelfButton) ui->buyShelfButton->gameObject().SetActive(true);
                if (ui->shelfBuyIcon) {
                    ui->shelfBuyIcon->spriteName = shelficonSprite;
                    ui->shelfBuyIcon->SetNativeSize();
                }
                if (ui->requiredCashText) ui->requiredCashText->SetText(std::to_string(shelfPrice));
            }
            // Money alone decides what is prepared here; the level is enforced by the button's
            // interactable state above. The exact price is enough: 200 in hand prepares a shelf
            // costing 200.
            if (gm) {
                // Only prepared here; the buy button makes the purchase.
                if (Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT) >= float(shelfPrice)) {
                    gm->shelfToSpawn = shelf;
                    gm->shelfSpawnPos = posToSpawn;
                    gm->currentSpawnerId = spawnerID;
                    gm->shelfSpawnerObj = &gameObject();
                    gm->buyShelfPrice = shelfPrice;
                } else {
                    // Drops a shelf prepared by a spot aimed at earlier, which would otherwise
                    // remain the one to buy. The id, spot object and price keep their old values,
                    // so the null shelf and position are what mark that nothing is prepared.
                    gm->shelfToSpawn = nullptr;
                    gm->shelfSpawnPos = nullptr;
                }
            }
            if (ui && ui->ShelfBuypanel) ui->ShelfBuypanel->SetActive(true);
            break;
        }
        case enums::Type::box:
            if (ui) {
                // Without a product list the box's name and count are still shown, with an empty
                // sprite name.
                ProductLIst* list = gm ? gm->productList.Get() : nullptr;
                ui->ShowBoxInfo(productName, std::to_string(productPlacedBox.size()),
                                list ? list->GetProductSprite(productName) : std::string());
            }
            break;
        default:
            break;
    }
}

void InteractableObjects::UnInteract() {
    if (highLight)
        highLight->SetActive(false);
    else if (outline)
        outline->SetEnabled(false);

    UIManager* ui = UIManager::instance;
    if (!ui) return;
    // Both kinds of spot share the one panel. Only the panel is hidden; what was prepared in
    // GameManager stays until a shelf spot is aimed at again.
    if (type == enums::Type::ShelfSpawner || type == enums::Type::GetFreeCash) {
        if (ui->ShelfBuypanel) ui->ShelfBuypanel->SetActive(false);
    } else if (type == enums::Type::box) {
        ui->HideBoxInfoPanel();
    }
}

Transform* InteractableObjects::GetTransform() {
    // Set in the scene for objects the camera focuses on; callers must expect null for the others.
    return camPoseCashier.Get();
}

void InteractableObjects::BoardInteract() {
    GameManager* gm = GameManager::instance;
    // Anything but a known open state opens the store, including a missing GameManager.
    if (!gm || gm->storeState != enums::StoreState::open)
        OpenTheStore();
    else
        CloseTheStore();
}

Routine InteractableObjects::SayTheBoardOpensTheStore() {
    // Once, after whatever the start says first (the tutorial's hint): a closed store sends
    // nobody in, and a returning player may not remember why.
    co_await WaitForSeconds(1.0f);
    // Waits at most 10 seconds, in 40 steps of 0.25, for the hint panel to be free. UIManager is
    // fetched anew each time because it may have gone while the routine was suspended.
    for (float waited = 0; waited < 10.0f; waited += 0.25f) {
        UIManager* ui = UIManager::instance;
        if (!ui || !ui->hintPanel || !ui->hintPanel->activeSelf()) break;
        co_await WaitForSeconds(0.25f);
    }
    GameManager* gm = GameManager::instance;
    // Tested only after the waiting, since the player may have opened the store in the meantime
    // and the hint would then be pointless.
    if (gm && gm->storeState == enums::StoreState::closed && UIManager::instance)
        UIManager::instance->ShowHintPanel(std::string(kBoardOpensHint), 4.0f);
}

void InteractableObjects::OpenTheStore() {
    // The board turns to a fixed angle, 180 for open and 0 for closed, so opening twice leaves it
    // where it is.
    DORotate(transform(), Vec3(0, 180, 0), 1.0f);
    if (GameManager::instance) GameManager::instance->storeState = enums::StoreState::open;
    if (animatorDoor) animatorDoor->Play("MainDoorOpen");
}

void InteractableObjects::CloseTheStore() {
    if (animatorDoor) animatorDoor->Play("MainDoorClose");
    DORotate(transform(), Vec3(0, 0, 0), 1.0f);
    if (GameManager::instance) {
        // Set before OnStoreClosed is called, so that whatever runs there already finds the store
        // closed.
        GameManager::instance->storeState = enums::StoreState::closed;
        GameManager::instance->OnStoreClosed();
    }
}

void InteractableObjects::Open() {
    // Works as a toggle: a second Open closes the door. The turns are relative, -120 and then +120
    // degrees, so they must alternate for the door to return to its starting angle.
    if (doorOpen_) {
        Close();
        return;
    }
    transform().Rotate(Vec3(0, -120, 0));
    doorOpen_ = true;
}

void InteractableObjects::Close() {
    // Expects an open door, as doorOpen_ is not tested before turning.
    transform().Rotate(Vec3(0, 120, 0));
    doorOpen_ = false;
}

void InteractableObjects::OpenBox() {
    // A box with no lid player is only logged, so the caller carries on as if it had opened.
    if (anim)
        anim->Play("Open");
    else
        Log::Warning(gameObject().Path() + ": a box without its lid player (anim)");
}

void InteractableObjects::CloseBox() {
    if (anim) anim->Play("Close_0");
}

void InteractableObjects::ChanegBoxProductsLayer(int layernumber) {
    for (auto& p : productPlacedBox) {
        // Emptied slots are skipped, as are objects without a Product or without a mesh object;
        // the layer is set on the mesh object, not on the product itself.
        if (!p) continue;
        Product* prod = p->GetComponent<Product>();
        if (prod && prod->meshObj) prod->meshObj->layer = layernumber;
    }
}

void InteractableObjects::UpdateProductPrice() {
    if (!priceTag) return;
    // The first product stands for the whole shelf, so its price is the one shown. An empty shelf
    // shows a dash and leaves the icon as it was.
    if (productPlacedShelf.empty() || !productPlacedShelf.front()) {
        priceTag->SetText(" - $");
        return;
    }
    // The object's name is the key into the product list, so a product placed here must carry the
    // list's name for it, or the lookups below will not match.
    const std::string& name = productPlacedShelf.front()->name;
    GameManager* gm = GameManager::instance;
    ProductLIst* list = gm ? gm->productList.Get() : nullptr;
    priceTag->SetText(UIManager::MoneyText(list ? list->GetProductPickedPrice(name) : 0.0f));
    if (icon) icon->spriteName = list ? list->GetProductSprite(name) : std::string();
}

enums::State InteractableObjects::GetInteractableState() {
    // `empty` here means there is still room, not that nothing is on the shelf: 5 products on 6
    // places is empty, 6 is full. A shelf with no places at all counts as full.
    state = productPlacedShelf.size() >= productsPlaceHolderShelf.size() ? enums::State::full
                                                                         : enums::State::empty;
    return state;
}

// Scene data may call the board and door operations (a desk-side open-store button).
MINIMART_METHODS(InteractableObjects) {
    // The quoted names are what scene data calls, so renaming one breaks the buttons bound to it.
    m("BoardInteract", &InteractableObjects::BoardInteract);
    m("OpenTheStore", &InteractableObjects::OpenTheStore);
    m("CloseTheStore", &InteractableObjects::CloseTheStore);
    m("Open", &InteractableObjects::Open);
    m("Close", &InteractableObjects::Close);
}
