#pragma once
// A snapshot of the running store as JSON: what the scenario runner writes with a
// "dump" step and what its "expect" step compares against.

#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform
class GameManager;

namespace scenario {

nlohmann::ordered_json BuildDump(platform::Engine& engine);

// The object at a path of names ("Store/Shelf[1]/Section"), in the active scene
// first, then among the objects kept across scene loads; nullptr when none.
platform::SceneObject* FindObject(platform::Engine& engine, const std::string& path);
// An object by its name alone (first match, active objects first), or by path when it has a "/".
platform::SceneObject* FindByNameOrPath(platform::Engine& engine, const std::string& nameOrPath);

// The desk queue, the sale in progress and every customer (ScenarioDumpCheckout.cpp).
void AddCheckout(nlohmann::ordered_json& dump, platform::Engine& engine);
// The books: "ledger" (the day, today's revenue, costs and customers, every day's sums)
// and "report" (whether the end-of-day report is up).
void AddBooks(nlohmann::ordered_json& dump, GameManager* gm);

const char* TypeName(int type);
const char* CustomerStateName(int state);
const char* RackTypeName(int rack);

}  // namespace scenario
