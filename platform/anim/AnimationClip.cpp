/*
 * Reads animation clips and animator controllers from JSON, samples clips at a given time, and
 * caches what it has loaded. The library methods build a path, look in the cache, and on a miss
 * read the file and pass it to the matching FromJson. The parsers forgive what they can: they put
 * a message in the error string, skip the bad part and still return an object, so an error does
 * not imply a null result. Keys are sorted on loading, and sampling depends on that order. Loading
 * a controller also loads the clips its states use.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// A key is exactly four numbers, the time followed by three components. On false the outputs may
// already have been written, so callers must discard them.
bool ReadKey(const nlohmann::json& k, float& t, Vec3& v) {
    if (!k.is_array() || k.size() != 4) return false;
    for (auto& e : k)
        if (!e.is_number()) return false;
    t = k[0].get<float>();
    v = Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    // A double too large for a float can turn infinite in the conversion, and a time that is not
    // finite would upset the sorting and blending of keys.
    return std::isfinite(t) && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template <class K>
int KeyBefore(const std::vector<K>& keys, float time) {
    // Index of the last key at or before `time` (keys are sorted).
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
    // Gives -1 when the time lies before the first key or there are no keys. With keys at 0, 1 and
    // 3, time 2 gives 1, and time 1 also gives 1 because upper_bound passes over equal times.
    return int(it - keys.begin()) - 1;
}

}  // namespace

// Null is returned only when the JSON is not an object. Other problems leave a usable clip and a
// message, and a later problem overwrites the message of an earlier one.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& name, const nlohmann::json& j,
                                                       std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    if (!j.is_object()) {
        error = "a clip is a JSON object";
        return nullptr;
    }
    clip->length = j.value("length", 1.0f);
    clip->loop = j.value("loop", false);
    // Playback takes the time modulo the length, and std::fmod by 0 gives NaN, so a bad length
    // becomes 1. Written as a negation, the test also catches NaN.
    if (!(clip->length > 0)) {
        error = "length must be above 0";
        clip->length = 1.0f;
    }
    auto tracks = j.find("tracks");
    if (tracks == j.end() || !tracks->is_object()) {
        error = "\"tracks\" is missing";
        return clip;
    }
    for (auto& [path, tj] : tracks->items()) {
        ClipTrack track;
        track.path = path;
        if (auto p = tj.find("position"); p != tj.end() && p->is_array()) {
            for (auto& k : *p) {
                VecKey key;
                if (!ReadKey(k, key.time, key.value)) {
                    error = "track '" + path + "': a position key is not [time, x, y, z]";
                    continue;
                }
                track.position.push_back(key);
            }
        }
        if (auto r = tj.find("rotation"); r != tj.end() && r->is_array()) {
            for (auto& k : *r) {
                float t;
                Vec3 e;
                if (!ReadKey(k, t, e)) {
                    error = "track '" + path + "': a rotation key is not [time, x, y, z]";
                    continue;
                }
                // Euler angles are turned into quaternions once, here, so that sampling can blend
                // rotations directly.
                track.rotation.push_back({t, QuatFromEuler(e)});
            }
        }
        // KeyBefore does a binary search and needs keys in time order. The stable sort keeps keys
        // of equal time in file order, so at exactly that time the later one in the file applies.
        std::stable_sort(track.position.begin(), track.position.end(),
                         [](auto& a, auto& b) { return a.time < b.time; });
        std::stable_sort(track.rotation.begin(), track.rotation.end(),
                         [](auto& a, auto& b) { return a.time < b.time; });
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

namespace {
// The value between the two keys around `time` (held at the ends), blended by `mix`.
template <class K, class Mix>
auto SampleKeys(const std::vector<K>& k, float time, Mix mix) -> std::optional<decltype(k.front().value)> {
    // No value at all means that the track does not drive this property, and the caller leaves it
    // as it is.
    if (k.empty()) return std::nullopt;
    int i = KeyBefore(k, time);
    // Before the first key its value is held; from the last key onwards the next line holds that
    // one, which also covers a track with a single key.
    if (i < 0) return k.front().value;
    if (size_t(i) + 1 >= k.size()) return k.back().value;
    float span = k[size_t(i) + 1].time - k[size_t(i)].time;
    // The share of the way to the next key: with keys at 1 and 3, time 2 gives (2 - 1) / 2 = 0.5.
    float f = span > 0 ? (time - k[size_t(i)].time) / span : 0;
    return mix(k[size_t(i)].value, k[size_t(i) + 1].value, f);
}
}  // namespace

std::optional<Vec3> AnimationClip::SamplePosition(const ClipTrack& t, float time) {
    return SampleKeys(t.position, time, [](const Vec3& a, const Vec3& b, float f) { return glm::mix(a, b, f); });
}

std::optional<Quat> AnimationClip::SampleRotation(const ClipTrack& t, float time) {
    // Spherical interpolation keeps the result a unit quaternion and turns at an even rate, which
    // a plain component mix would not.
    return SampleKeys(t.rotation, time, [](const Quat& a, const Quat& b, float f) { return glm::slerp(a, b, f); });
}

// Returns -1 for an unknown name. Transitions use -1 in `from` for "Any" as well, so code that
// stores the result there must tell the two apart.
int AnimatorController::FindState(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

namespace {
// Needs the controller's parameters to have been read already, since a condition on an unknown one
// is rejected. On false, `out` may be half filled.
bool ReadCondition(const nlohmann::json& c, const AnimatorController& ctl, AnimCondition& out,
                   std::string& error) {
    if (!c.is_array() || c.empty() || !c[0].is_string()) {
        error = "a condition is [parameter], [parameter, true|false] or [parameter, op, number]";
        return false;
    }
    out.parameter = c[0].get<std::string>();
    const AnimParameter* p = nullptr;
    for (auto& q : ctl.parameters)
        if (q.name == out.parameter) p = &q;
    if (!p) {
        error = "a condition names the unknown parameter '" + out.parameter + "'";
        return false;
    }
    // The parameter alone is short for true: ["open"] and ["open", true] both give If.
    if (c.size() == 1) {
        out.mode = AnimCondition::If;
        return true;
    }
    if (c.size() == 2 && c[1].is_boolean()) {
        out.mode = c[1].get<bool>() ? AnimCondition::If : AnimCondition::IfNot;
        return true;
    }
    if (c.size() == 3 && c[1].is_string() && c[2].is_number()) {
        std::string op = c[1].get<std::string>();
        out.threshold = c[2].get<float>();
        if (op == ">")
            out.mode = AnimCondition::Greater;
        else if (op == "<")
            out.mode = AnimCondition::Less;
        else if (op == "==")
            out.mode = AnimCondition::Equals;
        else if (op == "!=")
            out.mode = AnimCondition::NotEqual;
        else {
            error = "unknown comparison '" + op + "'";
            return false;
        }
        return true;
    }
    error = "a condition on '" + out.parameter + "' has the wrong form";
    return false;
}
}  // namespace

// Works in a fixed order: parameters, states, "next" links, then transitions, because each later
// step looks up names from the earlier ones. Null is returned when the JSON is not an object or
// has no states; other errors drop or default the faulty part and reading continues.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& name,
                                                                 const nlohmann::json& j,
                                                                 std::string& error) {
    if (!j.is_object()) {
        error = "a controller is a JSON object";
        return nullptr;
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name = name;
    if (auto ps = j.find("parameters"); ps != j.end() && ps->is_object()) {
        for (auto& [pname, pj] : ps->items()) {
            AnimParameter p;
            p.name = pname;
            std::string type = pj.is_object() ? pj.value("type", "float") : "float";
            if (type == "float")
                p.type = AnimParamType::Float;
            else if (type == "int")
                p.type = AnimParamType::Int;
            else if (type == "bool")
                p.type = AnimParamType::Bool;
            else if (type == "trigger")
                p.type = AnimParamType::Trigger;
            else
                error = "parameter '" + pname + "' has the unknown type '" + type + "'";
            if (pj.is_object() && pj.contains("default")) {
                auto& d = pj["default"];
                // Defaults of every type are stored as a float: true becomes 1, false becomes 0,
                // and a value that is neither boolean nor number becomes 0.
                p.defaultValue = d.is_boolean()  ? (d.get<bool>() ? 1.0f : 0.0f)
                                 : d.is_number() ? d.get<float>()
                                                 : 0.0f;
            }
            ctl->parameters.push_back(p);
        }
    }
    auto ss = j.find("states");
    if (ss == j.end() || !ss->is_object() || ss->empty()) {
        error = "\"states\" is missing or empty";
        return nullptr;
    }
    // A "next" may name a state that has not been read yet, so the links are gathered here and
    // resolved after the loop. The two lists run in parallel and must grow together.
    std::vector<std::pair<int, std::string>> nexts;
    std::vector<float> nextDurations;
    // nlohmann::json walks an object in key order, not file order, so the state indices follow the
    // sorted names: "Idle" comes before "Walk" however the file lists them.
    for (auto& [sname, sj] : ss->items()) {
        AnimState st;
        st.name = sname;
        if (!sj.is_object()) {
            error = "state '" + sname + "' is not an object";
            continue;
        }
        st.speed = sj.value("speed", 1.0f);
        // A plain clip is a single motion at threshold 0. If the state also has a blend, the clip
        // joins its motions.
        if (auto c = sj.find("clip"); c != sj.end() && c->is_string())
            st.motions.push_back({c->get<std::string>(), 0, nullptr});
        if (auto b = sj.find("blend"); b != sj.end() && b->is_object()) {
            st.blendParameter = b->value("parameter", "");
            if (auto ms = b->find("motions"); ms != b->end() && ms->is_array())
                for (auto& m : *ms)
                    if (m.is_array() && m.size() == 2 && m[0].is_string() && m[1].is_number())
                        st.motions.push_back({m[0].get<std::string>(), m[1].get<float>(), nullptr});
            // Puts the motions in rising threshold order: a clip "Idle" with a blend of ["Run", 4]
            // and ["Walk", 1.5] becomes Idle 0, Walk 1.5, Run 4.
            std::stable_sort(st.motions.begin(), st.motions.end(),
                             [](auto& a, auto& b2) { return a.threshold < b2.threshold; });
        }
        if (st.motions.empty()) error = "state '" + sname + "' has no clip";
        if (auto n = sj.find("next"); n != sj.end() && n->is_string()) {
            // The size before the push_back below is the index this state is about to get. States
            // skipped above take no index, so the numbers stay in step.
            nexts.push_back({int(ctl->states.size()), n->get<std::string>()});
            nextDurations.push_back(sj.value("nextDuration", 0.2f));
        }
        ctl->states.push_back(std::move(st));
    }
    // "next": when a clip that does not loop has played out, go on to that state.
    for (size_t i = 0; i < nexts.size(); ++i) {
        int to = ctl->FindState(nexts[i].second);
        if (to < 0) {
            error = "state '" + ctl->states[size_t(nexts[i].first)].name +
                    "' goes on to the unknown state '" + nexts[i].second + "'";
            continue;
        }
        AnimTransition t;
        t.from = nexts[i].first;
        t.to = to;
        t.exitTime = 1.0f;
        t.duration = nextDurations[i];
        // These come before the explicit transitions in the list.
        ctl->transitions.push_back(t);
    }
    if (auto ts = j.find("transitions"); ts != j.end() && ts->is_array()) {
        for (auto& tj : *ts) {
            if (!tj.is_object()) continue;
            AnimTransition t;
            std::string from = tj.value("from", "Any"), to = tj.value("to", "");
            // A missing "from" also means "Any". FindState gives the same -1 for an unknown name,
            // which is why the check below compares the text too.
            t.from = from == "Any" ? -1 : ctl->FindState(from);
            t.to = ctl->FindState(to);
            if ((from != "Any" && t.from < 0) || t.to < 0) {
                error = "a transition from '" + from + "' to '" + to + "' names an unknown state";
                continue;
            }
            t.duration = tj.value("duration", 0.15f);
            t.exitTime = tj.value("exitTime", -1.0f);
            // One unreadable condition drops the whole transition. Keeping it with the remaining
            // conditions would let it fire more easily than the file asks.
            bool ok = true;
            if (auto cs = tj.find("when"); cs != tj.end() && cs->is_array())
                for (auto& c : *cs) {
                    AnimCondition cond;
                    if (ReadCondition(c, *ctl, cond, error))
                        t.conditions.push_back(cond);
                    else
                        ok = false;
                }
            if (ok) ctl->transitions.push_back(t);
        }
    }
    std::string def = j.value("defaultState", "");
    // Without a name the first state in key order is the default. An unknown name also falls back
    // to 0, through max(0, -1), and is reported on the next line.
    ctl->defaultState = def.empty() ? 0 : std::max(0, ctl->FindState(def));
    if (!def.empty() && ctl->FindState(def) < 0) error = "the default state '" + def + "' is unknown";
    return ctl;
}

// --- the library ---

namespace {
// One mutex guards both maps.
struct Cache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AnimationClip>> clips;
    std::map<std::string, std::shared_ptr<AnimatorController>> controllers;
};
Cache& TheCache() {
    // Built on first use, which C++ makes thread-safe and which avoids relying on the order of
    // static initialisation.
    static Cache c;
    return c;
}

// The directory becomes part of each cache key, so the same clip name under another content
// directory is a separate entry.
std::string ContentDir() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->contentDir() : std::string(MINIMART_CONTENT_DIR);
}

bool ReadJson(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    // Parse exceptions are turned into an error string here, so a malformed file is reported like
    // a missing one.
    try {
        in >> out;
    } catch (const std::exception& e) {
        error = std::string("bad JSON: ") + e.what();
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<AnimationClip> AnimationLibrary::Clip(const std::string& name) {
    std::string path = ContentDir() + "/animations/" + name + ".clip.json";
    Cache& c = TheCache();
    // Held while the file is read, so two threads asking for the same clip do not both load it.
    std::lock_guard lock(c.mutex);
    if (auto it = c.clips.find(path); it != c.clips.end()) return it->second;
    nlohmann::json j;
    std::string error;
    std::shared_ptr<AnimationClip> clip;
    if (ReadJson(path, j, error)) clip = AnimationClip::FromJson(name, j, error);
    // Can be logged although a clip was made, when just part of the file was bad.
    if (!error.empty()) Log::Error("Animation clip '" + path + "': " + error);
    // A failure is cached too, as null: a missing file is read and logged once, and later calls
    // get null until Clear. Callers that succeed all share one clip object.
    c.clips[path] = clip;
    return clip;
}

std::shared_ptr<AnimatorController> AnimationLibrary::Controller(const std::string& name) {
    std::string path = ContentDir() + "/animations/" + name + ".controller.json";
    Cache& c = TheCache();
    std::shared_ptr<AnimatorController> ctl;
    {
        // The inner block releases the lock before the clips are resolved below. Clip takes the
        // same mutex, and std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(c.mutex);
        if (auto it = c.controllers.find(path); it != c.controllers.end()) return it->second;
        nlohmann::json j;
        std::string error;
        if (ReadJson(path, j, error)) ctl = AnimatorController::FromJson(name, j, error);
        if (!error.empty()) Log::Error("Animator controller '" + path + "': " + error);
        c.controllers[path] = ctl;
    }
    // Runs on the first load; a cached controller has returned above. A motion whose clip cannot
    // be loaded keeps a null `resolved`.
    if (ctl)
        for (auto& st : ctl->states)
            for (auto& m : st.motions) m.resolved = Clip(m.clip);
    return ctl;
}

// Drops the cache's own references. Objects still held elsewhere live on through their shared
// pointers, while the next request reads the file again and gives a new object.
void AnimationLibrary::Clear() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.clips.clear();
    c.controllers.clear();
}

}  // namespace platform
