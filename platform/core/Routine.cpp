/*
 * Runs coroutines in slices on the thread that calls the scheduler. Start and the two frame steps
 * go through Resume, which publishes the entry in g_current; the next wait awaited inside the
 * coroutine writes its kind, wake point and handle into that entry, and a later step reads them to
 * decide when to resume. Stopping marks entries first, and Compact removes them at the end of a
 * step, so loops by index stay valid while routines start or stop others.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace platform {

namespace {
RoutineEntry* g_current = nullptr;

// Restores the current entry when a routine starts another from inside itself.
struct CurrentScope {
    RoutineEntry* saved;
    explicit CurrentScope(RoutineEntry* e) : saved(g_current) { g_current = e; }
    ~CurrentScope() { g_current = saved; }
};

RoutineEntry& Current() {
    assert(g_current && "co_await of a wait outside a running routine");
    return *g_current;
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
    // Run by another routine: that one ends with it, and the routine at the top logs it once.
    if (continuation) {
        // Routine::await_resume throws this again in the parent once the final awaiter has passed
        // control back to it.
        error = std::current_exception();
        return;
    }
    try {
        // Rethrown only to sort it by type. Once it is logged the coroutine reaches its final
        // suspend, so Resume sees it done and destroys it.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

RoutineEntry* CurrentRoutineEntry() { return g_current; }
int64_t RoutineClockScaled() { return Engine::Current().time().timeTicks; }
int64_t RoutineClockUnscaled() { return Engine::Current().time().unscaledTicks; }
uint64_t RoutineFrame() { return Engine::Current().time().frameCount; }

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = Current();
    e.leaf = h;
    e.wait = WaitKind::Seconds;
    // At 1,000,000 ticks a wait of 0.2 s gives 1,200,000: a step at 1,190,000 passes it by, one at
    // 1,206,000 resumes it.
    e.wakeTicks = RoutineClockScaled() + SecondsToTicks(seconds);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = Current();
    e.leaf = h;
    e.wait = WaitKind::RealSeconds;
    e.wakeTicks = RoutineClockUnscaled() + SecondsToTicks(seconds);
}
void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = Current();
    e.leaf = h;
    e.wait = WaitKind::NextFrame;
    // Suspended in frame 10 it wakes at 11, so a routine step still to come in frame 10 leaves it
    // waiting.
    e.wakeFrame = RoutineFrame() + 1;
}
void EndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = Current();
    e.leaf = h;
    e.wait = WaitKind::EndOfFrame;
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = Current();
    e.leaf = h;
    e.wait = WaitKind::Until;
    // await_ready has already tried the predicate once; from here RunDue asks it once per step.
    e.until = pred;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    // A coroutine handle frees nothing by itself, so frames must be destroyed before their entries
    // are dropped.
    for (auto& e : entries_)
        if (e->top && !e->running) e->top.destroy();
    entries_.clear();
    invokes_.clear();
}

// Runs the routine up to its first wait before returning. One that never waits has already ended
// by then; its handle still carries the id, and IsRunning answers false.
RoutineHandle RoutineScheduler::Start(const std::shared_ptr<ObjectHandle>& owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextId_++;
    e->owner = owner;
    e->top = routine.Release();
    e->leaf = e->top;
    // Stays valid if the routine starts others: growing entries_ moves the unique_ptrs, not the
    // entries they own.
    RoutineEntry* raw = e.get();
    entries_.push_back(std::move(e));
    Resume(*raw);
    return RoutineHandle(raw->id);
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    // Cleared first, because the next wait sets it again during resume().
    e.wait = WaitKind::None;
    e.running = true;
    {
        CurrentScope scope(&e);
        // When a nested routine finishes, its final awaiter switches straight to the parent, which
        // goes on within this same call.
        e.leaf.resume();
    }
    e.running = false;
    if (e.top.done() || e.stopped) {
        e.top.destroy();
        e.top = {};
        e.stopped = true;
        dirty_ = true;
    }
}

// The flag is set before destroy(), so a destructor in the frame that stops the same id again
// finds nothing to do. The entry itself stays until Compact.
void RoutineScheduler::Stop(uint64_t id) {
    for (auto& e : entries_)
        if (e->id == id && !e->stopped) {
            e->stopped = true;
            dirty_ = true;
            // A routine that stops itself is destroyed once it suspends.
            if (!e->running && e->top) {
                e->top.destroy();
                e->top = {};
            }
        }
}

// Owners are compared by handle address; null matches the routines started without an owner.
void RoutineScheduler::StopAll(const ObjectHandle* owner) {
    for (auto& e : entries_)
        if (e->owner.get() == owner && !e->stopped) Stop(e->id);
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (auto& e : entries_)
        if (e->id == id) return !e->stopped;
    return false;
}

void RoutineScheduler::Invoke(const std::shared_ptr<ObjectHandle>& owner, std::function<void()> fn, int64_t due,
                              std::string name) {
    invokes_.push_back({owner, std::move(fn), due, std::move(name), false});
}

void RoutineScheduler::CancelInvokes(const ObjectHandle* owner) {
    // Only marked, since RunDue may be walking invokes_ by index; it erases them when its loop is
    // over.
    for (auto& c : invokes_)
        if (c.owner.get() == owner) c.cancelled = true;
}

bool RoutineScheduler::HasInvokes(const ObjectHandle* owner) const {
    for (auto& c : invokes_)
        if (c.owner.get() == owner && !c.cancelled) return true;
    return false;
}

void RoutineScheduler::RunDue(int64_t scaled, int64_t unscaled, uint64_t frame) {
    // Routines started during this step run their first part at once; their
    // next wait is looked at from the next step on.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.stopped || !e.top) continue;
        // An entry without an owner skips this test and runs until it ends or is stopped.
        if (e.owner && !e.owner->target) {
            Stop(e.id);
            continue;
        }
        bool due = false;
        switch (e.wait) {
            case WaitKind::Seconds: due = scaled >= e.wakeTicks; break;
            case WaitKind::RealSeconds: due = unscaled >= e.wakeTicks; break;
            case WaitKind::NextFrame: due = frame >= e.wakeFrame; break;
            case WaitKind::Until: due = e.until && e.until(); break;
            case WaitKind::EndOfFrame:
            case WaitKind::None: break;
        }
        // EndOfFrame and None are never due here.
        if (due) Resume(*entries_[i]);
    }
    // Delayed calls due, in the order they were scheduled.
    size_t m = invokes_.size();
    for (size_t i = 0; i < m; ++i) {
        if (invokes_[i].cancelled || invokes_[i].due > scaled) continue;
        // Moved out before it runs: fn may schedule more calls and reallocate invokes_. Those land
        // beyond m and wait for the next step, even if already due.
        DelayedCall call = std::move(invokes_[i]);
        invokes_[i].cancelled = true;
        if (call.owner && !call.owner->target) continue;
        // The destructor clears runningDue_ even when fn throws.
        struct Running {
            std::optional<int64_t>& due;
            ~Running() { due.reset(); }
        } running{runningDue_ = call.due};
        call.fn();
    }
    std::erase_if(invokes_, [](const DelayedCall& c) { return c.cancelled; });
    Compact();
}

void RoutineScheduler::RunEndOfFrame() {
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        // Each entry is visited once per pass, so one that awaits EndOfFrame again resumes in the
        // next pass.
        if (e.stopped || !e.top || e.wait != WaitKind::EndOfFrame) continue;
        if (e.owner && !e.owner->target) {
            Stop(e.id);
            continue;
        }
        Resume(e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!dirty_) return;
    // A running entry is kept because Resume still uses it after the coroutine returns.
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
    dirty_ = false;
}

size_t RoutineScheduler::LiveCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += !e->stopped;
    return n;
}

}  // namespace platform
