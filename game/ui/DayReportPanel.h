#pragma once
// The end of the day: when night has fallen and the last customer has left, the day's
// books come up on a panel (revenue, costs, profit, customers, the average basket, the
// three best sellers and the takings by hour). One button closes it and play goes on. A
// report the player never closed (they quit first) comes up at the next start.
//
// The component sits on the HUD, which is always active, and shows `panel`; it waits
// while another panel is up (pause, level-up, price, purchase, the checkout keypads, an
// advertisement card).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Chart.h"
#include "platform/ui/Text.h"

struct LedgerSummary;

class DayReportPanel : public platform::Behaviour<DayReportPanel> {
public:
    static inline DayReportPanel* instance = nullptr;

    // The HUD's small "Day 3" beside the clock.
    platform::Ref<platform::Text> dayText;
    platform::Ref<platform::SceneObject> panel;
    platform::Ref<platform::Text> title;
    platform::Ref<platform::Text> revenueText, costsText, otherText, profitText, customersText, basketText;
    // The three best sellers, one line each.
    std::vector<platform::Ref<platform::Text>> bestTexts;
    // Takings by hour of the store's day, one bar an hour from firstHour.
    platform::Ref<platform::Chart> hourChart;
    platform::Ref<platform::Text> peakText;
    int firstHour = 7;
    int hourCount = 17;

    void Fields(platform::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    bool IsOpen() const;
    int ShownDay() const { return shownDay_; }
    void Show(int day);
    // The one button (and Escape / B / Start): the report is done with.
    void Close();

private:
    bool OtherPanelUp() const;
    int shownDay_ = 0;
};
