/*
 * Clamps the level into the table: with 4 entries, level 9 reads index 3 and level 0 index 1.
 */
#include "game/core/ShopLevelData.h"

#include <algorithm>

MINIMART_COMPONENT(ShopLevelData)

std::optional<int> ShopLevelData::LimitForLevel(int shopLevel) const {
    if (purchaseque.empty()) return std::nullopt;
    size_t last = purchaseque.size() - 1;
    size_t index = std::min(size_t(std::max(shopLevel, 1)), last);
    return purchaseque[index].PurcahseItemlimit;
}
