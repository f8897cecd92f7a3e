#pragma once
// One product entry of the purchase panel: its box price, its lock by shop level, and
// the order itself (money check, queue check, then the waiting item, the payment and
// the delivery routine on the controller).

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIParticleBurst.h"

class BuyButton : public platform::Behaviour<BuyButton> {
public:
    static inline const std::string QueueFullHint = "Level Up your store to boost queue size of purchase Items.";

    platform::Ref<platform::SceneObject> product;
    platform::Ref<platform::Text> _price;
    platform::Ref<platform::Button> button;
    platform::Ref<platform::Image> icon;
    float productPrice = 0;
    int unlockedAtLevel = 0;
    platform::Ref<platform::Text> unlockStatusText;
    platform::Ref<platform::UIParticleBurst> itemParticle;

    void Fields(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;

    void Buy();
    platform::Routine BuyBuyBuy();

    // The product's key in the catalogue; empty without a product.
    std::string ProductName() const;
    // 9 units at the catalogue's cost, to the cent.
    static float BoxPrice(float unitCost);
    // "{0}$" in the general number format: 13.5$, 27$, 8.1$.
    static std::string PriceText(float price);

private:
    void OnClick() { Buy(); }
};
