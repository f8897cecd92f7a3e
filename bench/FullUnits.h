// The stocking benchmarks' store: full shelf units and boxes, saved once.
#pragma once

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "platform/core/Engine.h"
#include "tests/support/StockingStore.h"

namespace benchstore {

// Units of four sections by twelve slots, each full of Cola; `boxes` boxes of nine.
inline void Fill(testsupport::StockingStore& s, int units, int boxes) {
    s.options.sections = 4;
    s.options.sectionSlots = 12;
    s.options.initialBoxes.assign(size_t(boxes), "Cola");
    s.Start();
    for (int u = 0; u < units; ++u)
        s.PlaceUnit(u % 6, {float(u % 10) * 2.0f, 0, 4.0f + float(u / 10) * 2.0f}, 180);
    s.Frames(1);
    platform::SceneObject* cola = s.gm->product[0];
    for (auto& unit : s.gm->shelfes)
        for (auto& sec : unit->shelfList) {
            auto* c = sec->GetComponent<InteractableObjects>();
            for (size_t i = 0; i < c->productsPlaceHolderShelf.size(); ++i)
                c->productPlacedShelf.push_back(platform::Instantiate(
                    *cola, c->productsPlaceHolderShelf[i]->position(), platform::Quat(1, 0, 0, 0)));
            c->productName = "Cola";
            c->productCount = int(c->productPlacedShelf.size());
        }
    s.gm->SaveShelfData();
    s.gm->SaveBoxData();
    s.Frames(1);
}

// The player holding the first box at the first section with one slot free: each
// PlaceProducts call is then one stocking step. Returns that section.
inline InteractableObjects* ReadyToStock(testsupport::StockingStore& s) {
    InteractableObjects* box = s.Boxes()[0];
    InteractableObjects* sec = s.Section(0, 0);
    s.player->newtarget = &box->gameObject();
    s.player->PickUpObject();
    s.Seconds(0.5f);
    s.Aim(sec->gameObject());
    platform::Destroy(sec->productPlacedShelf.back().Get());
    sec->productPlacedShelf.pop_back();
    s.Frames(1);
    return sec;
}

}  // namespace benchstore
