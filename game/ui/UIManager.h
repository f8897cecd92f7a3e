#pragma once
// The HUD controller: money, clock, weather readout, shop level, the on-screen
// buttons, pause, hints, the box information panel, the buy-shelf panel with its
// free-cash form, and the price panel.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

#include "game/core/ProductLIst.h"
#include "platform/input/FirstPersonController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIParticleBurst.h"

class UIManager : public platform::Behaviour<UIManager> {
public:
    // Null until an instance is assigned, so code that reaches the HUD through this pointer has to
    // check it first.
    static inline UIManager* instance = nullptr;

    platform::Ref<platform::SceneObject> _interractButton;
    platform::Ref<platform::SceneObject> _throwButton;
    platform::Ref<platform::SceneObject> _leaveButton;
    platform::Ref<platform::SceneObject> _joyStick;
    platform::Ref<platform::CameraLook> cameraLook;
    platform::Ref<platform::SceneObject> _cashierChange;
    platform::Ref<platform::SceneObject> _cashierCard;
    platform::Ref<platform::Text> canvasTextMoney;
    platform::Ref<platform::Text> clock;
    platform::Ref<platform::Text> shoplevel_text;
    platform::Ref<platform::Slider> shopLevelSlider;
    platform::Ref<platform::SceneObject> shopLevelUpUI;
    platform::Ref<platform::Text> textReceivedMoeny, textTotalMoeny, textChangeMoeny, textGiveMoeny,
        textCardTotal, textTotalCashierCard;
    platform::Ref<platform::SceneObject> cashierCard, cashierCash;
    platform::Ref<platform::SceneObject> pricePanel;
    platform::Ref<platform::SceneObject> priceButton;
    platform::Ref<platform::Image> icon;
    platform::Ref<platform::Text> textCost, textPrice, textMarketPrice, textProfit;
    platform::Ref<platform::Slider> sliderPrice;
    platform::Ref<::ProductLIst> ProductLIst;
    platform::Ref<platform::Text> WeatherTime;
    platform::Ref<platform::Text> WeatherTemperature;
    platform::Ref<platform::RawImage> WeatherIcon;
    platform::Ref<platform::SceneObject> pausePanel;
    platform::Ref<platform::SceneObject> purcahsePanel;
    platform::Ref<platform::SceneObject> screenSavor;
    platform::Ref<platform::SceneObject> openShopBtn;
    platform::Ref<platform::SceneObject> hintPanel;
    platform::Ref<platform::Text> hinttext;
    platform::Ref<platform::SceneObject> boxInfoPanel;
    platform::Ref<platform::Text> productnametext;
    platform::Ref<platform::Text> productCountText;
    platform::Ref<platform::Image> producticon;
    platform::Ref<platform::UIParticleBurst> addCoinParticle;
    platform::Ref<platform::SceneObject> ShelfBuypanel;
    platform::Ref<platform::Text> requiredShopLevelText;
    platform::Ref<platform::Text> requiredCashText;
    platform::Ref<platform::Image> shelfBuyIcon;
    platform::Ref<platform::Button> buyShelfButton;
    platform::Ref<platform::UIParticleBurst> buyshelfParticle;
    // Name of the cash sprite of the free-cash offer.
    std::string CashIon;
    platform::Ref<platform::Button> watchAdBtn;
    // The product whose price the price panel edits; empty when none.
    std::string productName;
    // Ours: the sale's running total facing the player while products are scanned at the
    // desk, and the payment panels' hint lines, which say why a Confirm was refused.
    platform::Ref<platform::SceneObject> deskTotalPanel;
    platform::Ref<platform::Text> deskTotalText;
    platform::Ref<platform::Text> changeHintText;
    platform::Ref<platform::Text> cardHintText;
    // Ours: the tutorial's current task, kept in view under the level panel until it is
    // done, and the save problem, in a place of its own that no hint covers.
    platform::Ref<platform::SceneObject> taskLinePanel;
    platform::Ref<platform::Text> taskLineText;
    platform::Ref<platform::SceneObject> saveProblemPanel;
    platform::Ref<platform::Text> saveProblemText;

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PauseClick();
    void ResumeClick();
    void HomeClick();
    void UpdateShopLevel(int shoplevel, float fill_amount, bool showLevelUpUI);
    void ShowHintPanel(const std::string& hint, float timetolive);
    void ShowHintPanel(const std::string& hint, bool stayAlive);
    // The task line under the level panel; an empty text hides it.
    void ShowTaskLine(const std::string& task);
    // What the player must know while saving fails ("Progress cannot be saved: ..."); it
    // stays until an empty text says saving works again.
    void ShowSaveProblem(const std::string& message);
    void ShowBoxInfo(const std::string& name, const std::string& count, const std::string& icon);
    void HideBoxInfoPanel();
    void ShowButtonInterract();
    void HideButtonInterract();
    void ShowButtonThrow();
    void HideButtonThrow();
    void ShowButtonLeaveDesk();
    void HideButtonLeaveDesk();
    void EnableController();
    void DisableController();
    void AddCash(int a);
    // A level's cash reward: AddCash's money, kept in the books as that level's reward.
    void AddLevelReward(int a, int level);
    void AddCash100() { AddCash(100); }
    void AddCash500() { AddCash(500); }
    void AddCash1000() { AddCash(1000); }
    void AddCash3000() { AddCash(3000); }
    void AddCash5000() { AddCash(5000); }
    void ClickBuyShelfBtn();
    void ClickWatchAdBtn();
    void GetCash50();
    void UpdateTextValue(platform::Text* t, int value);
    void UpdateTextValue(platform::Text* t, float value);
    void UpdateTextValue(platform::Text* t, const std::string& value);
    void SetTextValueMoneyCanvas(float value);
    void SetTextValueClockCanvas(const std::string& value);
    void InstantiatTimer() {}

    // Purchase panel (UIManagerPurchase.cpp).
    void OpenPurcahsePanel();
    void ClosePurchasePanel();
    // The purchase panel at the page for a player short of money.
    void OpenPurchasePanelShortOfMoney();

    // Price panel.
    void ShowPetPriceButton();
    void HidePetPriceButton();
    void ShowPricePanel();
    void UpdatePricePanelValue();
    void ConfermEnterPrice();
    void HidePricePanel();
    void SetTextValueProductCost(const std::string& value);
    void SetTextValueProductProfit(const std::string& value);
    void SetTextValueProductMarketPrice(const std::string& value);
    void SetTextValueProductPrice(const std::string& value);
    // Stores the name and nothing else; the texts of the price panel are not refreshed by this
    // call.
    void SetProductName(const std::string& name) { productName = name; }

    // Checkout panels (UIManagerCheckout.cpp).
    void ShowChnagePanel();
    void HideChnagePanel();
    void ShowCardPanel();
    void HideCardPanel();
    void SetMethodPayementCash();
    void SetMethodPayementCard();
    void AddNumber(const std::string& num);
    void ResetCardTotal();
    std::string GetCardTotal() const;
    std::string GetCashierTotal() const;
    // The typed amount; NaN when the text is no amount.
    float GetCardTotalFloat() const;
    void GiveColor(float change, float give);
    void SetTextValueRecieved(float value);
    void SetTextValueTotal(float value);
    void SetTextValueTotalCard(float value);
    void SetTextValueChange(float value);
    void SetTextValueGive(float value);
    // A refused Confirm says why on its panel's hint line, until the player gives or types
    // again; ClearRefusals puts the hints back.
    void RefuseChange(const std::string& why);
    void RefuseCard(const std::string& why);
    void ClearRefusals();
    // Digits with at most one decimal point and two decimals ("12", "12.5", ".5");
    // no locale, no sign, no exponent. False for anything else ("", ".", "1.2.3").
    static bool ParseAmountCents(const std::string& text, long long& cents);
    // Keys typed beyond this many characters are ignored.
    static constexpr size_t kCardTextLimit = 10;

    // "250.50$"
    static std::string MoneyText(float value);
    // "2.50", "-0.50"
    static std::string AmountText(float value);

private:
    void OnSliderPrice(float) { UpdatePricePanelValue(); }
    void ShowDeskTotal();
    // As authored: "Giving" before any money is given, and the two hint lines.
    platform::Vec4 giveNeutral_{0.12f, 0.12f, 0.15f, 1};
    std::string changeHint_, cardHint_;
    platform::Vec4 changeHintColor_{1}, cardHintColor_{1};
    platform::Ref<platform::Component> player_;
    float hintHome_ = 0;
    platform::Routine ShowHintPanelCo(std::string hint, float timetolive);
    platform::Routine GetCash50Co();
    platform::Routine ResetGetCashTrigger();
};
