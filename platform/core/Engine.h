#pragma once
// The running engine: scenes, the frame loop, time, routines, tweens and the
// services (modules) that later layers plug in (window, physics, audio, ...).
//
// One frame, in this order: input and UI events, fixed physics steps and
// contacts, Start of new components, Update (creation order), routines and
// delayed calls due, tweens, LateUpdate, deferred destruction, rendering,
// end-of-frame routines.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

namespace platform {

class Settings;
class SaveWriter;
class TemplateLibrary;

// Written with the names of what differs from these defaults, e.g.
// EngineConfig{.seed = 7, .dataDir = dir} (every member has an initializer, so one left out
// is the default and no warning).
struct EngineConfig {
    bool headless = true;
    uint32_t seed = 1;
    std::string contentDir = {};  // empty: the built-in content folder
    std::string dataDir = {};     // empty: $XDG_DATA_HOME/minimart
    std::string configDir = {};   // empty: $XDG_CONFIG_HOME/minimart, or dataDir when that was given
    bool logToFile = false;  // append the debug log to minimart.log in the data folder
    bool backgroundSaves = false;  // save files written by a writer thread (the game; tests write at once)
    // Things worked out once and kept between starts (the walkable mesh): empty for
    // $XDG_CACHE_HOME/minimart, or dataDir/cache when a data folder was given.
    std::string cacheDir = {};
    // Kept files made when the game was built (the font atlases, the new store's walkable
    // mesh): read before cacheDir, never written. Empty: none.
    std::string bakedCacheDir = {};
    // Where the weather clocks of the run start, whatever their scene says (--hour and
    // --weather, or a test's own). A negative hour or an empty name leaves it to the scene.
    float forcedStartHour = -1;
    std::string forcedWeather = {};
};

// A service the frame loop calls at its fixed points. Later layers (window,
// physics, audio, navigation) implement this; InstallModules (platform/app/Modules.h)
// adds them all, in frame order, to the engines the game, its tools and tests make.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void OnInput() {}                 // first in the frame
    virtual void OnFixedStep(float /*dt*/) {}  // each fixed step, before FixedUpdate
    virtual void AfterFixedStep(float /*dt*/) {}  // after FixedUpdate: contacts
    virtual void OnPreUpdate() {}             // after Start, before Update
    virtual void OnLateUpdate() {}            // after components' LateUpdate
    virtual void OnRender() {}                // after deferred destruction
    virtual void OnFrameEnd() {}              // after end-of-frame routines
    virtual void OnSceneLoaded(Scene&) {}     // a scene's objects exist and have woken
    virtual void OnObjectDestroying(SceneObject&) {}  // just before a deferred destroy frees it
};

class AsyncSceneLoad {
public:
    std::string sceneName;
    float progress = 0;               // 0..0.9 while loading, 1 once activated
    bool allowSceneActivation = true;
    bool isDone = false;
    // The load goes no further than this (a test holding a load part way, as a slow disk would).
    float progressLimit = 0.9f;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& config() const { return config_; }
    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }
    RandomSource& random() { return random_; }
    Settings& settings() { return *settings_; }
    SaveWriter& saveWriter() { return *saveWriter_; }
    // Hands the settings (when changed) and every save written since the last commit to the
    // writer as one commit. Runs at the end of every frame; tools call it after their writes.
    void CommitSaves();
    TemplateLibrary& templates() { return *templates_; }
    const std::string& contentDir() const { return contentDir_; }
    const std::string& dataDir() const { return dataDir_; }
    const std::string& configDir() const { return configDir_; }
    const std::string& cacheDir() const { return cacheDir_; }
    const std::string& bakedCacheDir() const { return config_.bakedCacheDir; }

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Copies a whole tree with its components; references into the template point
    // into the copy. The copy bears the template's name.
    SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    // The same into a given scene (scene building, the template library).
    SceneObject* InstantiateIn(Scene& scene, const SceneObject& original, Transform* parent);
    // Deferred to the end of the frame (or `delay` seconds of game time later).
    void Destroy(Object* obj, float delay = 0);
    void DontDestroyOnLoad(SceneObject* obj);

    // Replaces the active scene (content/scenes/NAME.json). Inside a frame the
    // swap happens at the end of it; outside, at once. False if the file is missing.
    bool LoadScene(const std::string& name);
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
    bool SceneExists(const std::string& name) const;

    // Runs one frame of `dt` unscaled seconds.
    void Step(float dt);
    bool InFrame() const { return inFrame_; }
    // A request to quit (Escape on the menu, the window closing, a scenario ending).
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    void AddModule(EngineModule* m);
    void RemoveModule(EngineModule* m);
    // Looked up once per module type and kept until the modules change (the lookups
    // come many times a frame: Screen, the UI, the renderer).
    template <class T>
    T* FindModule() const {
        const size_t slot = size_t(detail::CastSlot<T>());
        if (slot < moduleCache_.size() && moduleCacheValid_[slot]) return static_cast<T*>(moduleCache_[slot]);
        T* found = nullptr;
        for (auto* m : modules_)
            if (auto* t = dynamic_cast<T*>(m)) {
                found = t;
                break;
            }
        if (slot >= moduleCache_.size()) {
            moduleCache_.resize(slot + 1, nullptr);
            moduleCacheValid_.resize(slot + 1, false);
        }
        moduleCache_[slot] = found;
        moduleCacheValid_[slot] = true;
        return found;
    }
    // Owned modules: kept alive by the engine, destroyed after the scenes.
    template <class T, class... A>
    T* OwnModule(A&&... args) {
        auto m = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = m.get();
        ownedModules_.push_back(std::move(m));
        AddModule(raw);
        return raw;
    }

    // Every live component in creation order (nulls for destroyed ones until compaction).
    size_t LiveComponentCount() const;

    // Internal hooks used by SceneObject/Component.
    void OnComponentAttached(Component* c);
    void OnActiveChanged(SceneObject* o, bool nowActive);
    void OnComponentEnabledChanged(Component* c);
    void WakeTree(SceneObject* root);  // Awake/OnEnable of a freshly built tree

private:
    // The frame's steps, in the order Step runs them (see the top of this file).
    static constexpr int kMostFixedSteps = 8;
    void AdvanceClock(float dt);
    void RunFixedSteps();
    void RunStarts();
    template <class StepFn>
    void RunListStep(int list, StepFn step);  // step(c) for each component of the list due
    void FinishFrame();
    static std::vector<SceneObject*> Subtree(SceneObject& root);
    void AwakeAndEnable(Component* c);
    // The component lists: every live component, and those with each frame step, all in
    // creation order, nulls where one went until the next compaction.
    enum { kAllList, kFixedList, kUpdateList, kLateList, kListCount };
    void Enlist(Component* c);
    void Delist(Component* c);
    void CompactLists();
    void ProcessDestroys();
    void DestroyNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void CallDisable(Component* c);
    void CallEnable(Component* c);
    void SwapScene(const std::string& name);
    std::unique_ptr<Scene> BuildScene(const std::string& name);

    EngineConfig config_;
    std::string contentDir_, dataDir_, configDir_, cacheDir_;
    TimeState time_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    RandomSource random_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<SaveWriter> saveWriter_;
    std::unique_ptr<TemplateLibrary> templates_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Component*> lists_[kListCount];
    size_t liveComponents_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<Object*> pendingDestroy_;
    std::vector<EngineModule*> modules_;
    mutable std::vector<void*> moduleCache_;  // by CastSlot, see FindModule
    mutable std::vector<bool> moduleCacheValid_;
    std::vector<std::unique_ptr<EngineModule>> ownedModules_;
    std::string pendingScene_;
    std::shared_ptr<AsyncSceneLoad> pendingAsync_;
    uint64_t nextOrder_ = 1;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// Free functions in the style game code expects.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
void Destroy(Object* obj, float delay = 0);
inline void Destroy(Component* c, float delay = 0) { Destroy(static_cast<Object*>(c), delay); }
inline void Destroy(SceneObject* o, float delay = 0) { Destroy(static_cast<Object*>(o), delay); }
void DontDestroyOnLoad(SceneObject* obj);

}  // namespace platform
