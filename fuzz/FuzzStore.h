#pragma once
// The small store of the save tests, built once per fuzzing process: each input is
// written as one save file and loaded by the game's own loader on a clean store.
#include "platform/core/Log.h"
#include "tests/support/StockingStore.h"

namespace fuzz {

inline testsupport::StockingStore& Store() {
    static testsupport::StockingStore* store = [] {
        platform::Log::SetStderr(false);
        auto* s = new testsupport::StockingStore();
        s->Start();
        return s;
    }();
    return *store;
}

// Removes what the last input loaded, so every input starts from the same store.
inline void Clear(testsupport::StockingStore& s) {
    for (auto& u : s.gm->shelfes)
        if (u) platform::Destroy(&u->gameObject());
    s.gm->shelfes.clear();
    for (auto& b : s.gm->Deliveredboxes)
        if (b) platform::Destroy(&b->gameObject());
    s.gm->Deliveredboxes.clear();
    s.Frames(1);
}

}  // namespace fuzz
