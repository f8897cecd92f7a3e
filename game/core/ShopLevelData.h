#pragma once
// The purchase queue limit of each shop level, authored as a template asset.
// The entry at index i belongs to shop level i; levels start at 1, so entry 0 is
// never read.

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

class PurchaseQueue {
public:
    int PurcahseItemlimit = 0;
    void Fields(platform::FieldVisitor& v) { v("PurcahseItemlimit", PurcahseItemlimit); }
};

class ShopLevelData : public platform::Behaviour<ShopLevelData> {
public:
    std::vector<PurchaseQueue> purchaseque;

    void Fields(platform::FieldVisitor& v) override { v("purchaseque", purchaseque); }

    // The limit at `shopLevel`; none with an empty table. Levels have no upper bound, so a
    // level past the table keeps the last entry; a level below 1 reads level 1.
    std::optional<int> LimitForLevel(int shopLevel) const;
};
