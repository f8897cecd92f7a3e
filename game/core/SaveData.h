#pragma once
// The records of the three save files (shelves, progress, boxes) and their JSON form.
// Members are written in their declared order, pretty-printed; a reader ignores
// members it does not know and gives a missing one its default. A member of the wrong
// kind or out of range costs only its own record: the record comes back with `invalid`
// saying why (the loaders skip it), and a progress member takes its default. Only a file
// that is no JSON, or whose list is not a list, is an error (thrown as SaveDataError).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Transform.h"

struct SaveDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct InteractableData {
    std::string productName;
    int productCount = 0;
    std::string invalid{};  // read only: why the entry cannot be taken; empty when it can
};

struct ShelfData {
    platform::Vec3 position{0};
    platform::Vec3 rotation{0};  // Euler degrees, each in [0, 360)
    int shelfId = 0;
    std::vector<InteractableData> interactableObjects;
    std::string invalid{};  // read only: why the record cannot be taken; empty when it can
};

struct ShelfDataList {
    std::vector<std::optional<ShelfData>> shelfData;  // a null entry is a missing record
    size_t notRead = 0;  // read only: records past those the parse was asked to keep
};

struct GameData {
    int shopLevel = 0;
    float currentShopPoints = 0;
    int tutorialtasknumber = 0;
};

struct BoxData {
    platform::Vec3 position{0};
    platform::Vec3 rotation{0};
    std::string productName;
    int productCount = 0;
    std::string invalid{};  // read only: why the record cannot be taken; empty when it can
};

struct BoxesDataList {
    std::vector<std::optional<BoxData>> boxData;
    size_t notRead = 0;  // read only: records past those the parse was asked to keep
};

namespace SaveJson {

nlohmann::ordered_json ToJson(const ShelfDataList& d);
nlohmann::ordered_json ToJson(const GameData& d);
nlohmann::ordered_json ToJson(const BoxesDataList& d);
// Pretty-printed text of a record, as it goes into its file.
std::string Write(const nlohmann::ordered_json& j);

// Parse the text of a file; throws SaveDataError with a readable description. The lists
// keep their first `keep` records (the whole file is still checked); the rest are counted.
ShelfDataList ParseShelves(const std::string& text, size_t keep = SIZE_MAX);
// `faults`: one line per member that took its default because its value did not fit.
GameData ParseGame(const std::string& text, std::vector<std::string>* faults = nullptr);
BoxesDataList ParseBoxes(const std::string& text, size_t keep = SIZE_MAX);

// A float as the shortest decimal that reads back as the same float, so files
// show 12.5 and 0.1, not 0.10000000149011612.
double ShortFloat(float f);

}  // namespace SaveJson
