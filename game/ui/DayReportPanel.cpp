/*
 * Watches the ledger each frame and shows a day's results once its report is due and the screen is
 * free. Update asks for the due day, Show turns that day's summary into texts and hourly bars, and
 * Close hides the panel and tells the ledger the report was seen. The shown day is kept between
 * Show and Close, so the right day is marked even if the ledger has moved on.
 */
#include "game/ui/DayReportPanel.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/Ledger.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIManager.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

MINIMART_COMPONENT(DayReportPanel)
MINIMART_METHODS(DayReportPanel) {
    m("Close", &DayReportPanel::Close);
}

void DayReportPanel::Fields(FieldVisitor& v) {
    v("dayText", dayText);
    v("panel", panel);
    v("title", title);
    v("revenueText", revenueText);
    v("costsText", costsText);
    v("otherText", otherText);
    v("profitText", profitText);
    v("customersText", customersText);
    v("basketText", basketText);
    v("bestTexts", bestTexts);
    v("hourChart", hourChart);
    v("peakText", peakText);
    v("firstHour", firstHour);
    v("hourCount", hourCount);
}

void DayReportPanel::Awake() {
    // The first component keeps the slot, and OnDestroy clears it only for its owner, so a
    // duplicate going away leaves the working one registered.
    if (!instance) instance = this;
}

void DayReportPanel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

bool DayReportPanel::IsOpen() const {
    return panel && panel->activeInHierarchy();
}

bool DayReportPanel::OtherPanelUp() const {
    // An advertisement card takes the keys and covers the screen: the report comes after it.
    if (AdService* ads = AdService::Of(Engine::Current()); ads && ads->card() != AdCard::None) return true;
    UIManager* ui = UIManager::instance;
    if (!ui) return false;
    for (const Ref<SceneObject>* o : {&ui->pausePanel, &ui->shopLevelUpUI, &ui->pricePanel,
                                      &ui->purcahsePanel, &ui->_cashierChange, &ui->_cashierCard})
        if (*o && (*o)->activeInHierarchy()) return true;
    return false;
}

void DayReportPanel::Update() {
    Ledger* books = GameManager::Books();
    // Comes before the early return, so the day label stays current while a panel is open.
    if (books && dayText) dayText->SetText("Day " + std::to_string(books->Day()));
    // Waiting loses nothing: a report is marked as shown only in Close, and the question is asked
    // again next frame.
    if (!books || IsOpen() || OtherPanelUp()) return;
    // Day 0 means that no report is due.
    if (int day = books->ReportDue(GameManager::instance->CustomersInside())) Show(day);
}

static void Set(const Ref<Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}

void DayReportPanel::Show(int day) {
    Ledger* books = GameManager::Books();
    if (!books) return;
    LedgerSummary s = books->Summary(day);
    shownDay_ = day;
    Set(title, "Day " + std::to_string(day) + " closed");
    Set(revenueText, Ledger::MoneyText(s.revenue));
    // Costs are held as a positive sum and negated here, so 5000 cents appear as an outgoing
    // amount.
    Set(costsText, Ledger::MoneyText(-s.costs));
    Set(otherText, Ledger::MoneyText(s.other));
    Set(profitText, Ledger::MoneyText(s.profit));
    if (profitText)
        profitText->color = s.profit >= 0 ? Vec4(0.35f, 0.85f, 0.45f, 1) : Vec4(0.95f, 0.4f, 0.35f, 1);
    Set(customersText, std::to_string(s.customers));
    // With no customers there is no average to give, so a dash is shown.
    Set(basketText, s.customers ? Ledger::MoneyText(s.averageBasket) : std::string("-"));
    for (size_t i = 0; i < bestTexts.size(); ++i) {
        std::string line = std::to_string(i + 1) + ".  ";
        if (i < s.best.size())
            line += s.best[i].name + "  x" + std::to_string(s.best[i].units) + "  " +
                    Ledger::MoneyText(s.best[i].takings);
        else
            line += "-";
        Set(bestTexts[i], line);
    }
    if (hourChart) {
        Chart::Series bars;
        bars.bars = true;
        bars.color = Vec4(0.35f, 0.8f, 1, 1);
        long long peak = 0;
        int peakHour = -1;
        // With firstHour 7 and hourCount 17 the bars run from 7 to 23. With 12 bars the last is
        // hour 18, and it also takes in hours 19 to 23.
        for (int i = 0; i < hourCount; ++i) {
            int h = firstHour + i;
            long long c = h >= 0 && h < 24 ? s.byHour[size_t(h)] : 0;
            // Sales before the first bar or after the last join the nearest one.
            if (i == 0)
                for (int e = 0; e < firstHour; ++e) c += s.byHour[size_t(e)];
            if (i == hourCount - 1)
                for (int e = h + 1; e < 24; ++e) c += s.byHour[size_t(e)];
            bars.values.push_back(float(double(c) / 100.0));
            // Compares the bars after the outer hours were folded in: 300 cents at 6:00 and 200 at
            // 7:00 compete as 500 for the 7:00 bar. On a tie the earlier hour stays, and a day
            // with no takings leaves peakHour at -1.
            if (c > peak) {
                peak = c;
                peakHour = h;
            }
        }
        hourChart->series = {bars};
        Set(peakText, peakHour >= 0 ? "Busiest hour: " + std::to_string(peakHour) + ":00 (" +
                                          Ledger::MoneyText(peak) + ")"
                                    : std::string("No sales today"));
    }
    // Shown after every text is set, so the previous report's figures are not seen.
    if (panel) panel->SetActive(true);
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::Reward);
}

void DayReportPanel::Close() {
    // Close can be called by name at other times; without this check it would mark a day whose
    // report is not on screen.
    if (!IsOpen()) return;
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
    if (panel) panel->SetActive(false);
    // The mark belongs with hiding the panel, because Update asks for a due report again as soon
    // as IsOpen is false.
    if (Ledger* books = GameManager::Books()) books->MarkReportShown(shownDay_);
}
