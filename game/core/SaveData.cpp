/*
 * Turns the save records into JSON text and back. Writing builds an ordered_json, which keeps
 * members in insertion order, and passes floats through ShortFloat. Reading parses the whole text
 * first, then picks out members through small helpers that supply defaults and check kinds. Each
 * helper is handed the path of the record it reads, so an error names the exact spot.
 */
#include "game/core/SaveData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;
using nlohmann::ordered_json;

namespace SaveJson {

double ShortFloat(float f) {
    // JSON has no NaN or infinity, so both become 0.
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // Stops at the first text that reads back equal; 9 digits are enough for any float. 0.1f stops
    // at 6, while 16777216 fails as 1.67772e+07 and 1.677722e+07 and stops at 8.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    // Read as a double from the short text, since widening `f` itself would bring the long digits
    // back.
    double d = std::strtod(buf, nullptr);
    return d == 0.0 ? 0.0 : d;  // no "-0.0": a zero angle is a zero
}

namespace {
// A coordinate or angle as the file shows it: 0 for a zero of either sign, else the shortest float.
ordered_json Num(float f) {
    double d = ShortFloat(f);
    // The integer prints as 0, where a double zero would print as 0.0.
    return d == 0.0 ? ordered_json(0) : ordered_json(d);
}
ordered_json Vec(const platform::Vec3& v) {
    ordered_json j;
    j["x"] = Num(v.x);
    j["y"] = Num(v.y);
    j["z"] = Num(v.z);
    return j;
}

// Turns the library's exception into SaveDataError, so callers have one type to catch. Empty text
// is not valid JSON and fails here too.
json Parse(const std::string& text) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw SaveDataError(std::string("not valid JSON: ") + e.what());
    }
}

// The member `key` of `obj` read as T, or `fallback` when it is absent or null.
template <class T>
T Get(const json& obj, const char* key, T fallback, const char* where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    try {
        if constexpr (std::is_same_v<T, int>) {
            if (!it->is_number()) throw SaveDataError("");
            double d = it->get<double>();
            // A whole number written as 3.0 is accepted and 3.5 is not. The range is tested before
            // the cast, because converting an out-of-range double to int is undefined.
            if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) throw SaveDataError("");
            return int(d);
        } else if constexpr (std::is_same_v<T, float>) {
            // Without this test a boolean would convert to 0 or 1.
            if (!it->is_number()) throw SaveDataError("");
            return it->get<float>();
        } else {
            if (!it->is_string()) throw SaveDataError("");
            return it->get<std::string>();
        }
    } catch (const std::exception&) {
        // The throws above carry no text because they are caught here and given the path, as in
        // "shelfData[2].position.x has the wrong kind of value (string)".
        throw SaveDataError(std::string(where) + "." + key + " has the wrong kind of value (" + it->type_name() + ")");
    }
}

const json& Object(const json& j, const char* where) {
    if (!j.is_object()) throw SaveDataError(std::string(where) + " is not an object");
    return j;
}

platform::Vec3 ReadVec(const json& obj, const char* key, const char* where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return platform::Vec3(0);
    std::string w = std::string(where) + "." + key;
    const json& v = Object(*it, w.c_str());
    return {Get<float>(v, "x", 0.0f, w.c_str()), Get<float>(v, "y", 0.0f, w.c_str()),
            Get<float>(v, "z", 0.0f, w.c_str())};
}

// Null stands for an absent or null list. Otherwise the pointer goes into the parsed document,
// which must outlive it.
const json* Array(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    if (!it->is_array()) throw SaveDataError(std::string(key) + " is not a list");
    return &*it;
}
}  // namespace

ordered_json ToJson(const ShelfDataList& d) {
    ordered_json list = ordered_json::array();
    for (auto& s : d.shelfData) {
        // Missing records are dropped, so a list read as A, null, B is written as A, B and B moves
        // up one index.
        if (!s) continue;
        ordered_json j;
        j["position"] = Vec(s->position);
        j["rotation"] = Vec(s->rotation);
        j["shelfId"] = s->shelfId;
        // Created before the loop so that a shelf with no items still gets an empty list.
        j["interactableObjects"] = ordered_json::array();
        for (auto& i : s->interactableObjects) {
            ordered_json e;
            e["productName"] = i.productName;
            e["productCount"] = i.productCount;
            j["interactableObjects"].push_back(std::move(e));
        }
        list.push_back(std::move(j));
    }
    ordered_json out;
    out["shelfData"] = std::move(list);
    return out;
}

ordered_json ToJson(const GameData& d) {
    ordered_json j;
    j["shopLevel"] = d.shopLevel;
    j["currentShopPoints"] = ShortFloat(d.currentShopPoints);
    j["tutorialtasknumber"] = d.tutorialtasknumber;
    return j;
}

ordered_json ToJson(const BoxesDataList& d) {
    ordered_json list = ordered_json::array();
    for (auto& b : d.boxData) {
        if (!b) continue;
        ordered_json j;
        j["position"] = Vec(b->position);
        j["rotation"] = Vec(b->rotation);
        j["productName"] = b->productName;
        j["productCount"] = b->productCount;
        list.push_back(std::move(j));
    }
    ordered_json out;
    out["boxData"] = std::move(list);
    return out;
}

std::string Write(const ordered_json& j) { return j.dump(4) + "\n"; }

ShelfDataList ParseShelves(const std::string& text) {
    json doc = Parse(text);
    ShelfDataList out;
    // A file holding just null counts as an empty list.
    if (doc.is_null()) return out;
    Object(doc, "the shelves file");
    const json* list = Array(doc, "shelfData");
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& r = (*list)[i];
        if (r.is_null()) {
            // The empty entry keeps its place, so later records keep their index from the file.
            out.shelfData.emplace_back();
            continue;
        }
        std::string where = "shelfData[" + std::to_string(i) + "]";
        Object(r, where.c_str());
        ShelfData s;
        s.position = ReadVec(r, "position", where.c_str());
        s.rotation = ReadVec(r, "rotation", where.c_str());
        s.shelfId = Get<int>(r, "shelfId", 0, where.c_str());
        if (const json* items = Array(r, "interactableObjects")) {
            for (size_t k = 0; k < items->size(); ++k) {
                std::string w = where + ".interactableObjects[" + std::to_string(k) + "]";
                const json& e = (*items)[k];
                InteractableData d;
                // A null item stays in the list as an unnamed product with count 0.
                if (!e.is_null()) {
                    Object(e, w.c_str());
                    d.productName = Get<std::string>(e, "productName", "", w.c_str());
                    d.productCount = Get<int>(e, "productCount", 0, w.c_str());
                }
                s.interactableObjects.push_back(std::move(d));
            }
        }
        out.shelfData.emplace_back(std::move(s));
    }
    return out;
}

GameData ParseGame(const std::string& text) {
    json doc = Parse(text);
    // Unlike the two list files, a bare null is an error here.
    Object(doc, "the progress file");
    GameData g;
    g.shopLevel = Get<int>(doc, "shopLevel", 0, "progress");
    g.currentShopPoints = Get<float>(doc, "currentShopPoints", 0.0f, "progress");
    g.tutorialtasknumber = Get<int>(doc, "tutorialtasknumber", 0, "progress");
    return g;
}

BoxesDataList ParseBoxes(const std::string& text) {
    json doc = Parse(text);
    BoxesDataList out;
    if (doc.is_null()) return out;
    Object(doc, "the boxes file");
    const json* list = Array(doc, "boxData");
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& r = (*list)[i];
        if (r.is_null()) {
            out.boxData.emplace_back();
            continue;
        }
        std::string where = "boxData[" + std::to_string(i) + "]";
        Object(r, where.c_str());
        BoxData b;
        b.position = ReadVec(r, "position", where.c_str());
        b.rotation = ReadVec(r, "rotation", where.c_str());
        b.productName = Get<std::string>(r, "productName", "", where.c_str());
        b.productCount = Get<int>(r, "productCount", 0, where.c_str());
        out.boxData.emplace_back(std::move(b));
    }
    return out;
}

}  // namespace SaveJson
