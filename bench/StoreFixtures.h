#pragma once
// Save files of a grown store for the benchmarks: `units` full shelf units standing in
// rows across the shop floor and `boxes` full boxes laid out in a grid in the back room,
// written into a data folder as the game itself would have left them.
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "game/core/SaveData.h"
#include "platform/storage/AtomicFile.h"

namespace benchfixtures {

// A folder of this process's own under the temp folder: two benchmark runs at once must not
// write or wipe each other's saves.
inline std::string ScratchDir(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
}

struct StoreSize {
    const char* label;
    int units;
    int boxes;
};

// The stores of the frame-time table.
inline constexpr StoreSize kStores[] = {
    {"new_store", 0, 0},          // a first start: two boxes at the delivery point
    {"units24_boxes50", 24, 50},  //
    {"units48", 48, 0},           //
    {"boxes200", 0, 200},         // all of them behind the closed back room's wall
    {"units48_boxes200", 48, 200},
};

inline void WriteStoreSaves(const std::string& dir, int units, int boxes) {
    std::filesystem::create_directories(dir);
    if (units == 0 && boxes == 0) return;  // nothing saved yet: the first start
    static const char* kProducts[] = {"Cereal", "Pasta", "Chips", "Cookies", "Soup", "Ketchup"};
    ShelfDataList shelves;
    // Six rows of up to eight units facing the door, 2.6 m apart, 1.9 m between rows.
    for (int i = 0; i < units; ++i) {
        ShelfData s;
        int col = i % 8, row = i / 8;
        s.position = platform::Vec3(-9.1f + 2.6f * float(col), 0, 2.6f + 1.9f * float(row));
        s.shelfId = 0;
        for (int k = 0; k < 8; ++k) s.interactableObjects.push_back({kProducts[(i + k) % 6], 999});
        shelves.shelfData.push_back(s);
    }
    BoxesDataList list;
    for (int i = 0; i < boxes; ++i) {
        BoxData b;
        int col = i % 25, row = (i / 25) % 8, layer = i / 200;
        b.position = platform::Vec3(-11.0f + 0.9f * float(col), 0.02f + 0.45f * float(layer),
                                    16.7f + 0.65f * float(row));
        b.productName = kProducts[i % 6];
        b.productCount = 9;
        list.boxData.push_back(b);
    }
    GameData g;
    g.shopLevel = 12;
    g.currentShopPoints = 0;
    g.tutorialtasknumber = 99;
    platform::WriteFileAtomically(dir + "/shelvesData.json", SaveJson::Write(SaveJson::ToJson(shelves)));
    platform::WriteFileAtomically(dir + "/boxdata.json", SaveJson::Write(SaveJson::ToJson(list)));
    platform::WriteFileAtomically(dir + "/gamedata.json", SaveJson::Write(SaveJson::ToJson(g)));
}

// Six small grocery units along the back wall, each section full of chips, as the game saves
// them: customers come in and shop.
inline void WriteChipsUnits(const std::string& dir) {
    std::string units;
    for (int i = 0; i < 6; ++i) {
        if (i) units += ",";
        units += R"({"position":{"x":)" + std::to_string(-9 + 3 * i) +
                 R"(,"y":0,"z":15.6},"rotation":{"x":0,"y":180,"z":0},"shelfId":0,"interactableObjects":[)"
                 R"({"productName":"Chips","productCount":8},{"productName":"Chips","productCount":8},)"
                 R"({"productName":"Chips","productCount":8}]})";
    }
    platform::WriteFileAtomically(dir + "/shelvesData.json", R"({"shelfData":[)" + units + "]}");
}

}  // namespace benchfixtures
