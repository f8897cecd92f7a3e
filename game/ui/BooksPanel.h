#pragma once
// The Books, from the pause menu: profit and customers per day over every day as a line
// plot, and the catalogue as a table (cost, the player's price, units sold, margin), a
// page at a time. Keys and pad move between Previous, Next and Close; Escape / B closes.
//
// The component sits on the panel's object; Open() fills and shows it and hides the
// pause box, Close() hides it and brings the pause box back.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Chart.h"
#include "platform/ui/Text.h"

class BooksPanel : public platform::Behaviour<BooksPanel> {
public:
    platform::Ref<platform::SceneObject> panel;
    platform::Ref<platform::SceneObject> hideWhileOpen;
    // Profit (first series) and customers (second) per day.
    platform::Ref<platform::Chart> dayChart;
    platform::Ref<platform::Text> profitTop, profitBottom, customersTop, customersBottom, firstDay, lastDay;
    platform::Ref<platform::Text> totalsText;
    // The table, one entry per row of a page.
    std::vector<platform::Ref<platform::Text>> rowNames, rowCosts, rowPrices, rowSold, rowMargins;
    platform::Ref<platform::Text> pageText;

    void Fields(platform::FieldVisitor& v) override;

    void Open();
    void Close();
    bool IsOpen() const;
    void NextPage();
    void PreviousPage();
    int Page() const { return page_; }
    int PageCount() const;

private:
    platform::SceneObject* PanelObject() const;
    void FillChart();
    void FillTable();
    int page_ = 0;
};
