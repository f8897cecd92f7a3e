/*
 * Turns the shelves, boxes and progress of a save into JSON text and back. Writing goes through
 * ToJson, then Write, with members in a fixed order and floats in their shortest form. Reading
 * goes through Parse, which builds the document while capping the main list, and then Members,
 * which pulls typed values out of each record. Text that is not JSON, or a main list of the wrong
 * kind, throws SaveDataError, while a bad record stays in the result with its first fault in
 * `invalid`, and a bad progress member falls back to its default.
 */
#include "game/core/SaveData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using nlohmann::json;
using nlohmann::ordered_json;

namespace SaveJson {

// Finds the fewest digits, from six up, that read back as the same float and returns the double
// nearest that text. 0.1f gives "0.1" at precision 6 and is written as 0.1, where a plain cast
// would show 0.10000000149011612. Infinity and NaN become 0 because JSON cannot hold them.
double ShortFloat(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart, so the loop ends with a
    // buffer that reads back exactly.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    double d = std::strtod(buf, nullptr);
    return d == 0.0 ? 0.0 : d;  // no "-0.0": a zero angle is a zero
}

namespace {
// A coordinate or angle as the file shows it: 0 for a zero of either sign, else the shortest float.
ordered_json Num(float f) {
    // The integer 0 prints as 0, where the double would print as 0.0.
    double d = ShortFloat(f);
    return d == 0.0 ? ordered_json(0) : ordered_json(d);
}
ordered_json Vec(const platform::Vec3& v) {
    ordered_json j;
    j["x"] = Num(v.x);
    j["y"] = Num(v.y);
    j["z"] = Num(v.z);
    return j;
}

// Builds the document of a save file as json::parse does, except that the list under the
// root's member `listKey` keeps at most `keep` entries: the rest are checked as JSON and
// counted in `notRead`, never built, so a file of millions of records costs neither the
// memory nor the time of a document that size.
class BoundedDocument : public nlohmann::json_sax<json> {
public:
    BoundedDocument(const char* listKey, size_t keep) : listKey_(listKey), keep_(keep) {}
    json root;
    size_t notRead = 0;

    bool null() override { return Value(nullptr); }
    bool boolean(bool v) override { return Value(v); }
    bool number_integer(number_integer_t v) override { return Value(v); }
    bool number_unsigned(number_unsigned_t v) override { return Value(v); }
    bool number_float(number_float_t v, const string_t&) override { return Value(v); }
    bool string(string_t& v) override { return Value(std::move(v)); }
    bool binary(binary_t& v) override { return Value(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::value_t::object); }
    bool start_array(std::size_t) override { return Open(json::value_t::array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        if (skipping_) return true;
        // Indexing creates the member as null at once and Place fills it later. The pointer stays
        // good while other members are added, since json keeps object members in a map whose nodes
        // do not move.
        member_ = &(*stack_.back())[k];
        // Depth 1 means the root, so a member of the same name deeper down is not capped.
        listNext_ = stack_.size() == 1 && k == listKey_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw SaveDataError(std::string("not valid JSON: ") + e.what());
    }

private:
    // Whether the next value is an entry of the list beyond those kept (then it is skipped).
    bool Beyond() const { return !stack_.empty() && stack_.back() == list_ && list_->size() >= keep_; }
    // Puts a value where the parser stands: the root when nothing is open, the end of an open
    // array, or the member last named by key. Open pushes the returned pointer, and an array
    // element's stays valid while in use because its parent grows again only after that element is
    // closed.
    json* Place(json&& v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        if (stack_.back()->is_array()) {
            stack_.back()->push_back(std::move(v));
            return &stack_.back()->back();
        }
        *member_ = std::move(v);
        return member_;
    }
    template <class V>
    bool Value(V&& v) {
        if (skipping_) return true;
        listNext_ = false;
        if (Beyond()) {
            ++notRead;
            return true;
        }
        Place(json(std::forward<V>(v)));
        return true;
    }
    bool Open(json::value_t kind) {
        if (skipping_ || Beyond()) {
            // Only the outermost opening of a dropped entry counts. With two entries kept, a third
            // entry {"a":[1]} adds 1 to notRead, takes skipping_ to 1 and then 2, and the two
            // closings bring it back to 0.
            if (!skipping_) ++notRead;
            ++skipping_;
            return true;
        }
        bool isList = listNext_ && kind == json::value_t::array;
        listNext_ = false;
        json* at = Place(json(kind));
        if (isList) list_ = at;
        stack_.push_back(at);
        return true;
    }
    bool Close() {
        // A container being skipped was never pushed, so its end must not pop the stack.
        if (skipping_) {
            --skipping_;
            return true;
        }
        stack_.pop_back();
        return true;
    }

    std::string listKey_;
    size_t keep_;
    std::vector<json*> stack_;
    json* member_ = nullptr;
    json* list_ = nullptr;
    bool listNext_ = false;  // the value about to come is the root's `listKey` member
    int skipping_ = 0;       // nesting inside an entry that is not kept
};

// With the default `keep` no list is cut. The result of sax_parse can be ignored: the handlers
// return true and parse_error throws.
json Parse(const std::string& text, const char* listKey = "", size_t keep = SIZE_MAX,
           size_t* notRead = nullptr) {
    BoundedDocument doc(listKey, keep);
    try {
        json::sax_parse(text, &doc);
    } catch (const json::exception& e) {
        throw SaveDataError(std::string("not valid JSON: ") + e.what());
    }
    if (notRead) *notRead = doc.notRead;
    // Without the move this would copy the whole document, since a member of a local is not moved
    // on return by itself.
    return std::move(doc.root);
}

// Reads the members of one record. A member of the wrong kind or out of range gets the
// fallback and is noted (the first such member says why), so the caller decides what the
// record is worth: a list record is skipped, a progress member takes its default.
struct Members {
    const json& obj;
    std::string where;
    std::string fault;
    std::vector<std::string>* all = nullptr;  // every fault, when the caller wants them

    Members(const json& o, std::string w, std::vector<std::string>* every = nullptr)
        : obj(o), where(std::move(w)), all(every) {}

    void Note(const std::string& what) {
        if (fault.empty()) fault = what;
        if (all) all->push_back(what);
    }
    static std::string Shown(const json& v) {
        std::string t = v.dump();
        return t.size() > 40 ? t.substr(0, 40) + "..." : t;
    }
    template <class T>
    T Get(const char* key, T fallback) {
        auto it = obj.find(key);
        // An absent or null member is no fault; it quietly takes the fallback.
        if (it == obj.end() || it->is_null()) return fallback;
        std::string name = where + "." + key;
        bool number = it->is_number();
        if constexpr (std::is_same_v<T, std::string>) {
            if (it->is_string()) return it->template get<std::string>();
        } else if (number) {
            double d = it->template get<double>();
            if constexpr (std::is_same_v<T, int>) {
                // The range is checked before the cast, as casting a double outside int is
                // undefined. 3.0 reads as 3, while 3.5 and 2147483648 go on to the range fault.
                if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0) return int(d);
            } else {
                if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
                    return float(d);
            }
            Note(name + " = " + Shown(*it) + " is out of range");
            return fallback;
        }
        Note(name + " has the wrong kind of value (" + it->type_name() + ")");
        return fallback;
    }
    platform::Vec3 Vec(const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return platform::Vec3(0);
        if (!it->is_object()) {
            Note(where + "." + key + " has the wrong kind of value (" + it->type_name() + ")");
            return platform::Vec3(0);
        }
        Members v(*it, where + "." + key, all);
        platform::Vec3 out{v.Get<float>("x", 0.0f), v.Get<float>("y", 0.0f), v.Get<float>("z", 0.0f)};
        // The nested reader has already added its faults to `all`, so only the first is copied
        // here; calling Note would list it twice.
        if (!v.fault.empty() && fault.empty()) fault = v.fault;
        return out;
    }
};

const json& Object(const json& j, const char* where) {
    if (!j.is_object()) throw SaveDataError(std::string(where) + " is not an object");
    return j;
}

// A null result stands for an absent or null list, which the callers read as empty; any other kind
// fails the whole file.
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
        // Empty slots are not written, so later records move up in the file.
        if (!s) continue;
        ordered_json j;
        j["position"] = Vec(s->position);
        j["rotation"] = Vec(s->rotation);
        j["shelfId"] = s->shelfId;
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

ShelfDataList ParseShelves(const std::string& text, size_t keep) {
    ShelfDataList out;
    json doc = Parse(text, "shelfData", keep, &out.notRead);
    if (doc.is_null()) return out;
    Object(doc, "the shelves file");
    const json* list = Array(doc, "shelfData");
    if (!list) return out;
    out.shelfData.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const json& r = (*list)[i];
        if (r.is_null()) {
            // Keeps an empty slot, so positions in the result match those in the file.
            out.shelfData.emplace_back();
            continue;
        }
        ShelfData s;
        Members m(r, "shelfData[" + std::to_string(i) + "]");
        if (!r.is_object()) {
            s.invalid = m.where + " is not an object";
            out.shelfData.emplace_back(std::move(s));
            continue;
        }
        s.position = m.Vec("position");
        s.rotation = m.Vec("rotation");
        s.shelfId = m.Get<int>("shelfId", 0);
        auto items = r.find("interactableObjects");
        if (items != r.end() && !items->is_null() && !items->is_array())
            m.Note(m.where + ".interactableObjects is not a list");
        else if (items != r.end() && items->is_array()) {
            // `keep` limits shelves only; the products on a kept shelf are all read.
            s.interactableObjects.reserve(items->size());
            for (size_t k = 0; k < items->size(); ++k) {
                const json& e = (*items)[k];
                InteractableData d;
                Members sm(e, m.where + ".interactableObjects[" + std::to_string(k) + "]");
                // A null item is kept as a default one without a fault.
                if (e.is_null()) {
                } else if (!e.is_object()) {
                    d.invalid = sm.where + " is not an object";
                } else {
                    d.productName = sm.Get<std::string>("productName", "");
                    d.productCount = sm.Get<int>("productCount", 0);
                    if (sm.fault.empty() && d.productCount < 0)
                        sm.Note(sm.where + ".productCount = " + std::to_string(d.productCount) +
                                " is out of range");
                    // The fault stays with this item and does not mark the shelf, so one bad item
                    // does not condemn the rest.
                    d.invalid = sm.fault;
                }
                s.interactableObjects.push_back(std::move(d));
            }
        }
        s.invalid = m.fault;
        out.shelfData.emplace_back(std::move(s));
    }
    return out;
}

// Unlike the two lists, a document of null throws here. A bad member does not fail the file: it
// takes 0 and its fault goes to `faults` when given.
GameData ParseGame(const std::string& text, std::vector<std::string>* faults) {
    json doc = Parse(text);
    Object(doc, "the progress file");
    GameData g;
    Members m(doc, "progress", faults);
    g.shopLevel = m.Get<int>("shopLevel", 0);
    g.currentShopPoints = m.Get<float>("currentShopPoints", 0.0f);
    g.tutorialtasknumber = m.Get<int>("tutorialtasknumber", 0);
    return g;
}

// Follows ParseShelves for flat records: a null one leaves an empty slot, and one with a bad
// member keeps its readable values, takes fallbacks for the rest and carries the first fault in
// `invalid`.
BoxesDataList ParseBoxes(const std::string& text, size_t keep) {
    BoxesDataList out;
    json doc = Parse(text, "boxData", keep, &out.notRead);
    if (doc.is_null()) return out;
    Object(doc, "the boxes file");
    const json* list = Array(doc, "boxData");
    if (!list) return out;
    out.boxData.reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const json& r = (*list)[i];
        if (r.is_null()) {
            out.boxData.emplace_back();
            continue;
        }
        BoxData b;
        Members m(r, "boxData[" + std::to_string(i) + "]");
        if (!r.is_object()) {
            b.invalid = m.where + " is not an object";
            out.boxData.emplace_back(std::move(b));
            continue;
        }
        b.position = m.Vec("position");
        b.rotation = m.Vec("rotation");
        b.productName = m.Get<std::string>("productName", "");
        b.productCount = m.Get<int>("productCount", 0);
        b.invalid = m.fault;
        out.boxData.emplace_back(std::move(b));
    }
    return out;
}

}  // namespace SaveJson
