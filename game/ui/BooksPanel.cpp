/*
 * Turns the ledger's days and the product catalogue into a chart with captions and a paged table.
 * Open resets the page, fills both parts and only then shows the panel; paging refills the table
 * alone. The page index is the state shared by the paging methods and FillTable, and PageCount
 * keeps it in range by wrapping. The ledger and catalogue are read afresh at each fill, and if
 * either is absent its part shows zeros or blanks.
 */
#include "game/ui/BooksPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "game/core/GameManager.h"
#include "game/core/Ledger.h"
#include "game/core/ProductLIst.h"
#include "game/sound/SoundManager.h"
#include "platform/ui/MethodBinding.h"

using namespace platform;

MINIMART_COMPONENT(BooksPanel)
MINIMART_METHODS(BooksPanel) {
    m("Open", &BooksPanel::Open);
    m("Close", &BooksPanel::Close);
    m("NextPage", &BooksPanel::NextPage);
    m("PreviousPage", &BooksPanel::PreviousPage);
}

void BooksPanel::Fields(FieldVisitor& v) {
    v("panel", panel);
    v("hideWhileOpen", hideWhileOpen);
    v("dayChart", dayChart);
    v("profitTop", profitTop);
    v("profitBottom", profitBottom);
    v("customersTop", customersTop);
    v("customersBottom", customersBottom);
    v("firstDay", firstDay);
    v("lastDay", lastDay);
    v("totalsText", totalsText);
    v("rowNames", rowNames);
    v("rowCosts", rowCosts);
    v("rowPrices", rowPrices);
    v("rowSold", rowSold);
    v("rowMargins", rowMargins);
    v("pageText", pageText);
}

namespace {

void Set(const Ref<Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}

std::string Dollars(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    // A tiny loss such as -0.004 rounds to "-0.00"; the sign is dropped so that it reads as plain
    // zero.
    return std::string(buf) == "-0.00" ? "0.00" : buf;
}

const ProductLIst* Catalogue() {
    GameManager* gm = GameManager::instance;
    return gm && gm->productList ? gm->productList.Get() : nullptr;
}

}  // namespace

SceneObject* BooksPanel::PanelObject() const {
    return panel ? panel.Get() : &const_cast<BooksPanel*>(this)->gameObject();
}

bool BooksPanel::IsOpen() const {
    SceneObject* o = PanelObject();
    return o && o->activeInHierarchy();
}

int BooksPanel::PageCount() const {
    const ProductLIst* list = Catalogue();
    // At least one row is assumed, so a panel without table rows does not divide by zero below.
    size_t rows = std::max<size_t>(1, rowNames.size());
    size_t n = list ? list->products.size() : 0;
    // Rounds up: 25 products at 8 rows give (25 + 7) / 8 = 4 pages. An empty catalogue still
    // counts as one page, which keeps the modulo in the paging methods valid.
    return std::max(1, int((n + rows - 1) / rows));
}

void BooksPanel::Open() {
    page_ = 0;
    FillChart();
    FillTable();
    if (SceneObject* o = PanelObject()) o->SetActive(true);
    if (hideWhileOpen) hideWhileOpen->SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick1);
}

void BooksPanel::Close() {
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::BackButtonClick);
    if (SceneObject* o = PanelObject()) o->SetActive(false);
    if (hideWhileOpen) hideWhileOpen->SetActive(true);
}

void BooksPanel::NextPage() {
    page_ = (page_ + 1) % PageCount();
    FillTable();
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick2);
}

void BooksPanel::PreviousPage() {
    // The page count is added first because -1 % 4 is -1 in C++. From page 0 of 4 this gives (0 +
    // 4 - 1) % 4 = 3, the last page.
    page_ = (page_ + PageCount() - 1) % PageCount();
    FillTable();
    if (SoundManager::Instance) SoundManager::Instance->PlayUiClipByID(Clip::ButtonClick2);
}

void BooksPanel::FillChart() {
    Ledger* books = GameManager::Books();
    Chart::Series profit, customers;
    profit.color = Vec4(1, 0.82f, 0.25f, 1);
    profit.zeroLine = true;
    customers.color = Vec4(0.35f, 0.8f, 1, 1);
    long long revenue = 0, costs = 0, other = 0;
    int served = 0;
    int first = 0, last = 0;
    if (books)
        for (const auto& d : books->Days()) {
            // The ledger counts in whole cents and the chart plots dollars, so 1250 becomes 12.5.
            profit.values.push_back(float(double(d->Profit()) / 100.0));
            customers.values.push_back(float(d->customers));
            revenue += d->Revenue();
            costs += d->Costs();
            other += d->Other();
            served += d->customers;
            // Zero means no day seen yet, so first keeps the earliest entry of the loop while last
            // ends on the final one. With no days both captions read "Day 0".
            if (!first) first = d->day;
            last = d->day;
        }
    float lo, hi;
    Chart::Range(profit, lo, hi);
    Set(profitTop, Dollars(hi) + "$");
    Set(profitBottom, Dollars(lo) + "$");
    Chart::Range(customers, lo, hi);
    Set(customersTop, std::to_string(int(std::lround(hi))));
    Set(customersBottom, std::to_string(int(std::lround(lo))));
    Set(firstDay, "Day " + std::to_string(first));
    Set(lastDay, "Day " + std::to_string(last));
    // The sums stay in integer cents until they become text, so long histories gather no rounding
    // error. Other is added with its own sign: revenue 10000, costs 6000 and other 500 give a
    // profit of 4500 cents.
    Set(totalsText, "All " + std::to_string(books ? books->Days().size() : 0) + " days:  revenue " +
                        Ledger::MoneyText(revenue) + "   costs " + Ledger::MoneyText(costs) + "   profit " +
                        Ledger::MoneyText(revenue - costs + other) + "   customers " +
                        std::to_string(served));
    if (dayChart) dayChart->series = {profit, customers};
}

void BooksPanel::FillTable() {
    const ProductLIst* list = Catalogue();
    std::map<std::string, int> sold;
    // Units are keyed by product name, the same key the catalogue rows use below; a product
    // without an entry shows 0.
    if (Ledger* books = GameManager::Books())
        for (auto& [name, units] : books->UnitsSold()) sold[name] = units;
    size_t rows = rowNames.size();
    for (size_t r = 0; r < rows; ++r) {
        // Index into the whole catalogue: on page_ 2 with 8 rows, row 3 shows product 19.
        size_t i = size_t(page_) * rows + r;
        // The columns may have different lengths; a column too short for this row is skipped
        // rather than read past its end.
        auto cell = [&](const std::vector<Ref<Text>>& col, const std::string& s) {
            if (r < col.size()) Set(col[r], s);
        };
        // A row's band is the parent of its cells: the last page shows only the rows it fills.
        Transform* cells = r < rowNames.size() && rowNames[r] ? rowNames[r]->transform().parent() : nullptr;
        // The band is found two levels above the name text: the text's parent holds the cells, and
        // that object's parent is the band.
        SceneObject* band = cells && cells->parent() ? &cells->parent()->gameObject() : nullptr;
        bool filled = list && i < list->products.size();
        // In a flatter layout the second parent could be the panel itself, and an unfilled row
        // would then hide the whole panel.
        if (band && band != PanelObject()) band->SetActive(filled);
        // The texts are cleared as well as the band hidden, since a row may have no band to hide
        // and would keep the previous page's words.
        if (!filled) {
            for (auto* col : {&rowNames, &rowCosts, &rowPrices, &rowSold, &rowMargins}) cell(*col, "");
            continue;
        }
        std::string name = list->products[i].Name();
        float cost = list->GetProductOriginalPrice(name);
        float price = list->GetProductPickedPrice(name);
        // Both amounts are turned into cents before subtracting, so the margin is an exact whole
        // number of cents.
        long long margin = GameManager::Cents(price) - GameManager::Cents(cost);
        char pct[32] = "";
        // The percentage is a share of the price, not of the cost: price 2.50 and cost 2.00 give
        // 50 / 250, shown as 20%. A price of zero leaves it out, as it would be the divisor.
        if (GameManager::Cents(price) > 0)
            std::snprintf(pct, sizeof pct, "  (%d%%)",
                          int(std::lround(100.0 * double(margin) / double(GameManager::Cents(price)))));
        cell(rowNames, name);
        cell(rowCosts, Dollars(cost));
        cell(rowPrices, Dollars(price));
        cell(rowSold, std::to_string(sold.count(name) ? sold[name] : 0));
        cell(rowMargins, Ledger::MoneyText(margin) + pct);
        // Breaking even counts as a gain here and gets the green colour; only a negative margin
        // turns red.
        if (r < rowMargins.size() && rowMargins[r])
            rowMargins[r]->color = margin >= 0 ? Vec4(0.5f, 1, 0.6f, 1) : Vec4(1, 0.5f, 0.45f, 1);
    }
    Set(pageText, "Page " + std::to_string(page_ + 1) + " / " + std::to_string(PageCount()));
}
