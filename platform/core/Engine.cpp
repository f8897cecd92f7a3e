#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"

namespace platform {

namespace {
Engine* g_current = nullptr;

// An empty variable counts as unset. With XDG_DATA_HOME unset and HOME=/home/u, the fallback
// .local/share gives /home/u/.local/share; without HOME it gives /tmp/.local/share.
std::string EnvOr(const char* var, const std::string& fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && *v) return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallbackUnderHome;
}

// Counts suspended-lifecycle sections (building a tree before it wakes).
int g_building = 0;
// A count and not a flag, because builds nest: the inner scope's end must not let the lifecycle
// run while an outer one is still placing the tree.
struct BuildScope {
    BuildScope() { ++g_building; }
    ~BuildScope() { --g_building; }
};

// Points references that named something inside the original at the copy.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}
    void Visit(const char*, bool&) override {}
    void Visit(const char*, int&) override {}
    void Visit(const char*, float&) override {}
    void Visit(const char*, double&) override {}
    void Visit(const char*, std::string&) override {}
    void Visit(const char*, glm::vec2&) override {}
    void Visit(const char*, glm::vec3&) override {}
    void Visit(const char*, glm::vec4&) override {}
    void VisitRef(const char*, RefBase& r) override {
        // The map holds only what was cloned, so a reference to something outside the original
        // finds no entry and goes on naming the same target as the original does.
        auto it = map_.find(r.Target());
        if (it != map_.end()) r.AssignObject(it->second);
    }
    void VisitList(const char*, ListAccess& l) override {
        // Lists and records pass the visitor down, so references nested inside them are remapped
        // too.
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, *this);
    }
    void VisitRecord(const char*, RecordAccess& r) override { r.VisitFields(*this); }

private:
    const std::unordered_map<const Object*, Object*>& map_;
};
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
    previous_ = g_current;
    g_current = this;
    contentDir_ = config_.contentDir.empty() ? std::string(MINIMART_CONTENT_DIR) : config_.contentDir;
    dataDir_ = config_.dataDir.empty() ? EnvOr("XDG_DATA_HOME", ".local/share") + "/minimart" : config_.dataDir;
    if (!config_.configDir.empty())
        configDir_ = config_.configDir;
    else if (!config_.dataDir.empty())
        configDir_ = config_.dataDir;
    else
        configDir_ = EnvOr("XDG_CONFIG_HOME", ".config") + "/minimart";
    if (!config_.cacheDir.empty())
        cacheDir_ = config_.cacheDir;
    else if (!config_.dataDir.empty())
        cacheDir_ = config_.dataDir + "/cache";
    else
        cacheDir_ = EnvOr("XDG_CACHE_HOME", ".cache") + "/minimart";
    EnsureDirectory(dataDir_);
    EnsureDirectory(configDir_);
    if (config_.logToFile) Log::SetFile(dataDir_ + "/minimart.log");
    // Before anything reads a save: finish or drop what a crash interrupted.
    SaveWriter::Recover(dataDir_, {dataDir_, configDir_});
    settings_ = std::make_unique<Settings>(configDir_ + "/settings.json");
    saveWriter_ = std::make_unique<SaveWriter>(config_.backgroundSaves, dataDir_);
    templates_ = std::make_unique<TemplateLibrary>(this);
    active_ = std::make_unique<Scene>(this, "Untitled", true);
    persistent_ = std::make_unique<Scene>(this, "DontDestroyOnLoad", true);
}

Engine::~Engine() {
    // Another engine may be current by now; the OnDisable and OnDestroy calls below must reach
    // this one through Engine::Current().
    g_current = this;
    // Objects go first (their OnDisable/OnDestroy still see every service), then services.
    for (Scene* s : {active_.get(), persistent_.get()}) {
        for (SceneObject* r : s->Roots()) DestroyNow(r);
    }
    active_.reset();
    persistent_.reset();
    routines_.Clear();
    tweens_.Clear();
    templates_.reset();
    // Newest first, so a module can still use those made before it while it shuts down. Each
    // leaves modules_ before it is freed, so no later loop over modules_ meets a dead pointer.
    for (auto it = ownedModules_.rbegin(); it != ownedModules_.rend(); ++it) {
        RemoveModule(it->get());
        it->reset();
    }
    // After the modules, so anything they save while closing is in this commit, and before
    // settings_ and saveWriter_ go, since both are used here.
    CommitSaves();
    saveWriter_.reset();  // every handed-over save reaches the disk before we go
    settings_.reset();
    g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::AddModule(EngineModule* m) {
    // Adding a module twice has no effect, so it gets each frame callback once. The cache flags
    // are cleared on any change, since an answer found in the old list may no longer hold.
    if (std::find(modules_.begin(), modules_.end(), m) == modules_.end()) modules_.push_back(m);
    moduleCacheValid_.assign(moduleCacheValid_.size(), false);
}
void Engine::RemoveModule(EngineModule* m) {
    std::erase(modules_, m);
    moduleCacheValid_.assign(moduleCacheValid_.size(), false);
}

size_t Engine::LiveComponentCount() const { return liveComponents_; }

SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
    // A child joins its parent's scene, so one made under a persistent object also outlives a
    // scene swap; without a parent in a scene it goes to the active one.
    Scene* s = parent && parent->gameObject().scene() ? parent->gameObject().scene() : active_.get();
    return s->CreateObject(std::move(name), parent);
}

// --- lifecycle -------------------------------------------------------------

void Engine::Enlist(Component* c) {
    // The slot in kAllList doubles as the mark of being enlisted, which makes a second Enlist or
    // Delist harmless to the count.
    if (c->listSlot_[kAllList] != Component::kNoSlot) return;
    const uint8_t steps = c->FrameSteps();
    auto put = [&](int list) {
        // The size before the push is the index the component is about to get; Delist uses it to
        // clear the entry without a search.
        c->listSlot_[size_t(list)] = uint32_t(lists_[list].size());
        lists_[list].push_back(c);
    };
    put(kAllList);
    if (steps & Component::kFixedUpdateStep) put(kFixedList);
    if (steps & Component::kUpdateStep) put(kUpdateList);
    if (steps & Component::kLateUpdateStep) put(kLateList);
    ++liveComponents_;
}

void Engine::Delist(Component* c) {
    if (c->listSlot_[kAllList] == Component::kNoSlot) return;
    for (int list = 0; list < kListCount; ++list) {
        uint32_t& slot = c->listSlot_[size_t(list)];
        if (slot == Component::kNoSlot) continue;
        // Nulled and not erased: Step walks these lists by index, and an erase from inside an
        // Update would shift the entries and skip one. The walks pass over nulls until
        // CompactLists removes them.
        lists_[list][slot] = nullptr;
        slot = Component::kNoSlot;
    }
    --liveComponents_;
}

void Engine::CompactLists() {
    for (int list = 0; list < kListCount; ++list) {
        auto& v = lists_[list];
        // Erasing moves later entries down, so every slot is rewritten: from [A, null, B] to [A,
        // B], B's slot goes from 2 to 1. Must not run during a walk over the lists.
        // ProcessDestroys calls it for more than 64 slots with under half in use, such as 90 live
        // in 200.
        std::erase(v, nullptr);
        for (size_t i = 0; i < v.size(); ++i) v[i]->listSlot_[size_t(list)] = uint32_t(i);
    }
}

// Parents before children, children in their order.
std::vector<SceneObject*> Engine::Subtree(SceneObject& root) {
    std::vector<SceneObject*> order;
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.push_back(&t->gameObject());
        auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return order;
}

// Awake once, then OnEnable while its object is still active (Awake may have changed that).
void Engine::AwakeAndEnable(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->owner_->activeInHierarchy()) CallEnable(c);
}

void Engine::OnComponentAttached(Component* c) {
    c->order_ = nextOrder_++;
    Enlist(c);
    if (g_building > 0) return;  // the tree wakes as a whole later
    if (c->owner_->activeInHierarchy()) AwakeAndEnable(c);
}

void Engine::CallEnable(Component* c) {
    // OnEnable needs the flag on and no OnEnable still open. enabledCalled_ is set before the
    // call, so an OnEnable that switches things and comes back here does not run twice.
    if (!c->enabled_ || c->enabledCalled_ || c->IsDestroying()) return;
    c->enabledCalled_ = true;
    c->OnEnable();
    // Start happens once in a component's life: started_ stays set when it is disabled, so
    // enabling it again brings only OnEnable.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::CallDisable(Component* c) {
    // OnDisable answers an earlier OnEnable only; a component that never got one, or has had its
    // OnDisable, is left alone.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Engine::OnActiveChanged(SceneObject* o, bool nowActive) {
    if (g_building > 0) return;
    // Components may be added by these callbacks; index, don't iterate.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (nowActive) {
            AwakeAndEnable(c);
        } else {
            CallDisable(c);
            // Routines end when their object goes inactive; delayed calls carry on.
            routines_.StopAll(c->Handle().get());
        }
    }
}

void Engine::OnComponentEnabledChanged(Component* c) {
    if (g_building > 0 || !c->owner_ || !c->owner_->scene() || !c->owner_->scene()->IsLive()) return;
    if (!c->owner_->activeInHierarchy()) return;
    if (c->enabled_)
        AwakeAndEnable(c);
    else
        CallDisable(c);
}

void Engine::WakeTree(SceneObject* root) {
    if (g_building > 0) return;  // an enclosing build wakes the whole tree
    if (!root || !root->scene() || !root->scene()->IsLive()) return;
    // Awake then OnEnable, object by object, parents before children.
    for (SceneObject* o : Subtree(*root)) {
        if (!o->activeInHierarchy()) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) AwakeAndEnable(o->components_[i].get());
    }
}

void Engine::RunStarts() {
    while (!pendingStart_.empty()) {
        // Taken out as a batch because a Start may enable or create components, which queue in
        // pendingStart_. The outer loop runs those too, so they are started within the same call.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : batch) {
            // Destroying a queued component leaves a null in its place.
            if (!c) continue;
            // Cleared even when Start is put off below, or CallEnable would not queue the
            // component again.
            c->startQueued_ = false;
            if (c->started_ || c->IsDestroying()) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
            c->started_ = true;
            c->Start();
        }
    }
}

// --- cloning ---------------------------------------------------------------

namespace {
// Copies src and its children depth first. `map` gains each object, Transform and component with
// its copy, and `made` lists the copied components whose fields still need remapping.
SceneObject* CloneTree(Scene& scene, const SceneObject& src, Transform* parent,
                       std::unordered_map<const Object*, Object*>& map, std::vector<Component*>& made) {
    SceneObject* dst = scene.CreateObject(src.name, nullptr);
    dst->tag = src.tag;
    dst->layer = src.layer;
    if (!src.activeSelf()) dst->SetActive(false);
    Transform& st = src.transform();
    Transform& dt = dst->transform();
    dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    if (parent) dt.SetParent(parent, false);
    map[&src] = dst;
    map[&st] = &dt;
    // From 1, as the Transform was copied by hand above. A component already marked for
    // destruction gets no copy.
    for (size_t i = 1; i < src.components().size(); ++i) {
        const Component* sc = src.components()[i].get();
        if (sc->IsDestroying()) continue;
        Component* dc = dst->AttachComponent(sc->CloneComponent());
        map[sc] = dc;
        made.push_back(dc);
    }
    for (Transform* ch : st.children()) CloneTree(scene, ch->gameObject(), &dt, map, made);
    return dst;
}
}  // namespace

SceneObject* Engine::InstantiateIn(Scene& scene, const SceneObject& original, Transform* parent) {
    SceneObject* root;
    {
        // The scope must close before WakeTree, which returns at once while a build is open.
        BuildScope build;
        std::unordered_map<const Object*, Object*> map;
        std::vector<Component*> made;
        root = CloneTree(scene, original, nullptr, map, made);
        // Only after the whole tree is cloned: a component on the root may refer to a child that
        // is copied later, and the map must hold that child by then.
        RemapVisitor remap(map);
        for (Component* c : made) c->Fields(remap);
        if (parent) root->transform().SetParent(parent, false);
    }
    WakeTree(root);
    return root;
}

SceneObject* Engine::Instantiate(const SceneObject& original, Transform* parent) {
    Scene* scene = parent && parent->gameObject().scene() ? parent->gameObject().scene() : active_.get();
    return InstantiateIn(*scene, original, parent);
}

SceneObject* Engine::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                 Transform* parent) {
    Scene* scene = parent && parent->gameObject().scene() ? parent->gameObject().scene() : active_.get();
    SceneObject* root;
    {
        // Placed before it wakes, so Awake and OnEnable already see it where it belongs.
        BuildScope build;
        // The wake inside InstantiateIn does nothing under this scope, so the call after the block
        // is the one that counts.
        root = InstantiateIn(*scene, original, parent);
        root->transform().SetPositionAndRotation(position, rotation);
    }
    WakeTree(root);
    return root;
}

// --- destruction -----------------------------------------------------------

void Engine::Destroy(Object* obj, float delay) {
    if (!obj || obj->destroying_) return;
    if (delay > 0) {
        auto h = obj->Handle();
        routines_.Invoke(h, [this, h] { if (h->target) Destroy(h->target); }, time_.time + double(delay), "Destroy");
        return;
    }
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("a Transform cannot be destroyed on its own; destroy its object");
        return;
    }
    obj->destroying_ = true;
    if (auto* so = dynamic_cast<SceneObject*>(obj)) {
        // Children die with their parent; mark them so finds and refs see it this frame.
        for (SceneObject* o : Subtree(*so)) o->destroying_ = true;
    }
    pendingDestroy_.push_back(obj);
}

void Engine::DestroyComponentNow(Component* c) {
    CallDisable(c);
    if (c->awoken_) c->OnDestroy();
    // What it started ends with it, as when its object is destroyed.
    routines_.StopAll(c->Handle().get());
    routines_.CancelInvokes(c->Handle().get());
    tweens_.KillAll(c->Handle().get());
    SceneObject* o = c->owner_;
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            auto keep = std::move(*it);
            list.erase(it);
            Delist(c);
            std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
            break;  // `keep` frees it here
        }
}

void Engine::DestroyNow(SceneObject* root) {
    const std::vector<SceneObject*> order = Subtree(*root);
    for (SceneObject* o : order) {
        o->destroying_ = true;
        for (auto* m : modules_) m->OnObjectDestroying(*o);
    }
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroying_ = true;
            CallDisable(c);
            if (c->awoken_) c->OnDestroy();
            routines_.StopAll(c->Handle().get());
            routines_.CancelInvokes(c->Handle().get());
            tweens_.KillAll(c->Handle().get());
        }
    }
    Transform& rt = root->transform();
    Scene* scene = root->scene();
    if (rt.parent()) {
        std::erase(rt.parent()->children_, &rt);
        rt.parent_ = nullptr;
    } else if (scene) {
        scene->RemoveRoot(&rt);
    }
    // Free children first so nobody points at a freed parent.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        bool live = o->scene() && o->scene()->IsLive();
        for (auto& c : o->components_) {
            if (live) {
                std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), static_cast<Component*>(nullptr));
            }
            Delist(c.get());
        }
        if (Scene* s = o->scene()) s->Take(o);  // the unique_ptr dies here
    }
}

void Engine::ProcessDestroys() {
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<std::shared_ptr<ObjectHandle>> handles;
        // Handles are taken for the whole batch first, since freeing one entry can free another.
        // With a child and then its parent destroyed in one frame, both are queued, and whichever
        // is already gone shows a null target and is skipped.
        for (Object* o : pendingDestroy_) handles.push_back(o->Handle());
        pendingDestroy_.clear();
        for (auto& h : handles) {
            Object* o = h->target;
            if (!o) continue;
            if (auto* so = dynamic_cast<SceneObject*>(o))
                DestroyNow(so);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
    // Keep the update list dense.
    if (lists_[kAllList].size() > 64 && liveComponents_ < lists_[kAllList].size() / 2) CompactLists();
}

void Engine::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    Transform* root = obj->transform().root();
    SceneObject& r = root->gameObject();
    if (r.scene() == persistent_.get()) return;
    Scene* from = r.scene();
    for (SceneObject* o : Subtree(r)) persistent_->Put(from->Take(o));
    persistent_->AddRoot(root);
}

// --- scenes ----------------------------------------------------------------

bool Engine::SceneExists(const std::string& name) const {
    return FileExists(contentDir_ + "/scenes/" + name + ".json");
}

std::unique_ptr<Scene> Engine::BuildScene(const std::string& name) {
    std::string file = contentDir_ + "/scenes/" + name + ".json";
    auto scene = std::make_unique<Scene>(this, name, true);
    scene->sourceFile = file;
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("scene " + name + " not found (" + file + ")");
        // On a missing or unreadable file the caller gets an empty scene and not null, so the
        // engine still has an active scene to work with.
        return scene;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        Log::Error(file + ": not valid JSON: " + e.what());
        return scene;
    }
    // Keeps everything the loader creates asleep; SwapScene wakes it once the scene has become the
    // active one.
    BuildScope build;
    SceneFileLoader loader(*this, *scene, file);
    loader.LoadScene(doc);
    return scene;
}

void Engine::CommitSaves() {
    // Everything this frame wrote, the settings included, is one commit: a game action is
    // all-or-nothing on disk whichever calls made it.
    std::string text;
    if (settings_->TakeSnapshot(text)) saveWriter_->Write(settings_->File(), std::move(text));
    saveWriter_->Commit();
}

void Engine::SwapScene(const std::string& name) {
    CommitSaves();
    saveWriter_->Flush();  // the new scene's loaders read what the old one saved
    // Destroyed while the old scene is still active_, so OnDestroy code that asks for the active
    // scene gets the one it belongs to.
    for (SceneObject* r : active_->Roots()) DestroyNow(r);
    CompactLists();
    active_ = BuildScene(name);
    // Woken only after active_ is replaced: objects that an Awake creates without a parent then
    // land in the new scene. Their Start waits for RunStarts in the next Step.
    for (SceneObject* r : active_->Roots()) WakeTree(r);
    for (auto* m : modules_) m->OnSceneLoaded(*active_);
}

bool Engine::LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        Log::Error("cannot load scene " + name + ": no file " + contentDir_ + "/scenes/" + name + ".json");
        return false;
    }
    // A swap in mid-frame would free components that Step is still walking, so only the name is
    // kept and Step swaps near its end. The last of several calls in a frame wins, and true then
    // means accepted, not loaded.
    if (inFrame_) {
        pendingScene_ = name;
        return true;
    }
    SwapScene(name);
    return true;
}

std::shared_ptr<AsyncSceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncSceneLoad>();
    op->sceneName = name;
    if (!SceneExists(name)) {
        Log::Error("cannot load scene " + name + ": no file");
        // A missing scene finishes the operation at once, so a caller waiting on isDone is not
        // left hanging; the current scene stays.
        op->isDone = true;
        return op;
    }
    // There is one place for a waiting load, so a newer request replaces the older.
    pendingAsync_ = op;
    return op;
}

// --- the frame -------------------------------------------------------------

// The frame clock: `dt` unscaled seconds, scaled by the time scale in whole ticks; what
// rounding leaves over is carried to the next frame, so scaled time never drifts.
void Engine::AdvanceClock(float dt) {
    ++time_.frameCount;
    // A frame time within a float's precision of whole ticks (0.02 s) is exactly those ticks;
    // any other (1/30, 1/144 s, the window's measured frames) carries its fraction over, or
    // every frame would fall short or run over by part of a tick, and a wait of six 1/30 s
    // frames would end a frame late.
    double exact = double(dt) * double(kTicksPerSecond);
    const double precision = double(std::nextafter(dt, 2 * dt + 1) - dt) * double(kTicksPerSecond);
    if (std::fabs(exact - std::round(exact)) <= precision) exact = std::round(exact);
    exact += time_.realRemainder;
    const int64_t realTicks = std::llround(exact);
    time_.realRemainder = exact - double(realTicks);
    double wanted = double(realTicks) * double(time_.timeScale) + time_.scaledRemainder;
    int64_t scaledTicks = std::llround(wanted);
    time_.scaledRemainder = wanted - double(scaledTicks);
    time_.deltaTicks = scaledTicks;
    time_.unscaledTicks += realTicks;
    time_.timeTicks += scaledTicks;
    time_.unscaledDeltaTime = float(TicksToSeconds(realTicks));
    time_.deltaTime = float(TicksToSeconds(scaledTicks));
    time_.unscaledTime = TicksToSeconds(time_.unscaledTicks);
    time_.time = TicksToSeconds(time_.timeTicks);
}

// One frame step of the components that have it, in creation order. Indexed, the length taken
// first: components added during the step wait for the next frame.
template <class StepFn>
void Engine::RunListStep(int list, StepFn step) {
    const auto& components = lists_[list];
    const size_t n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        if (c && c->started_ && c->enabledCalled_ && !c->IsDestroying()) step(c);
    }
}

// Fixed steps in scaled time, at most kMostFixedSteps a frame: a slow frame must not snowball
// into ever more physics; what is left over then is dropped.
void Engine::RunFixedSteps() {
    const int64_t fixedTicks = std::max<int64_t>(1, SecondsToTicks(time_.fixedDeltaTime));
    time_.fixedAccumulatorTicks += time_.deltaTicks;
    int steps = 0;
    while (time_.fixedAccumulatorTicks >= fixedTicks && steps < kMostFixedSteps) {
        time_.fixedAccumulatorTicks -= fixedTicks;
        ++steps;
        for (auto* m : modules_) m->OnFixedStep(time_.fixedDeltaTime);
        RunListStep(kFixedList, [](Component* c) { c->FixedUpdate(); });
        for (auto* m : modules_) m->AfterFixedStep(time_.fixedDeltaTime);
    }
    if (steps == kMostFixedSteps) time_.fixedAccumulatorTicks = 0;
}

// After the frame: a scene swap asked for during it, the held background load's progress,
// the modules' frame end and the frame's one save commit.
void Engine::FinishFrame() {
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        SwapScene(name);
    }
    if (pendingAsync_) {
        // The file is read and built in one go; activation waits for the caller's word.
        auto op = pendingAsync_;
        op->progress = std::min(0.9f, op->progressLimit);
        if (op->allowSceneActivation && op->progress >= 0.9f) {
            pendingAsync_.reset();
            SwapScene(op->sceneName);
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
    for (auto* m : modules_) m->OnFrameEnd();
    CommitSaves();
}

void Engine::Step(float dt) {
    Engine* saved = g_current;
    g_current = this;
    inFrame_ = true;
    AdvanceClock(dt);
    for (auto* m : modules_) m->OnInput();
    RunFixedSteps();
    RunStarts();
    for (auto* m : modules_) m->OnPreUpdate();
    RunListStep(kUpdateList, [](Component* c) { c->Update(); });
    routines_.RunDue(time_.timeTicks, time_.unscaledTicks, time_.frameCount);
    tweens_.UpdateTicks(time_.deltaTicks);
    RunListStep(kLateList, [](Component* c) { c->LateUpdate(); });
    for (auto* m : modules_) m->OnLateUpdate();
    ProcessDestroys();
    for (auto* m : modules_) m->OnRender();
    routines_.RunEndOfFrame();
    ProcessDestroys();
    inFrame_ = false;
    FinishFrame();
    g_current = saved ? saved : this;
}

// --- free functions --------------------------------------------------------

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    return Engine::Current().Instantiate(original, parent);
}
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().Instantiate(original, position, rotation, parent);
}
void Destroy(Object* obj, float delay) { Engine::Current().Destroy(obj, delay); }
void DontDestroyOnLoad(SceneObject* obj) { Engine::Current().DontDestroyOnLoad(obj); }

}  // namespace platform
