#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   platform::Routine Blink() {
//       co_await platform::WaitForSeconds(2);   // scaled game time
//       co_await platform::NextFrame();
//       co_await OtherRoutine();                // runs it to its end
//   }
//   StartCoroutine(Blink());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ObjectHandle;

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until };

// One running routine in the scheduler.
struct RoutineEntry {
    uint64_t id = 0;
    std::coroutine_handle<> top;   // owned; destroying it destroys nested routines too
    std::coroutine_handle<> leaf;  // the innermost routine, resumed when the wait is over
    std::shared_ptr<ObjectHandle> owner;
    WaitKind wait = WaitKind::None;
    int64_t wakeTicks = 0;
    uint64_t wakeFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;
};

class Routine {
public:
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    struct promise_type {
        std::coroutine_handle<> continuation;
        // What a routine run by another threw: thrown again where the other awaits it.
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return bool(h_); }

    // co_await of a routine runs it inside the current one, to its end. One that throws ends
    // the awaiting routine too (unless it catches): its next steps assume the child's were done.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() const {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    Handle h_;
};

// The entry being resumed right now (set by the scheduler).
RoutineEntry* CurrentRoutineEntry();
int64_t RoutineClockScaled();
int64_t RoutineClockUnscaled();
uint64_t RoutineFrame();

// Waits `seconds` of scaled game time; resumes on the first frame at or after that.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
// Waits real (unscaled) seconds; used by pause menus and loading screens.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
// Resumes in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
// Resumes at the end of this frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
// Resumes in the first routine step in which `pred` is true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

// Names a started routine so it can be stopped; empty once it has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

struct DelayedCall {
    std::shared_ptr<ObjectHandle> owner;
    std::function<void()> fn;
    int64_t due = 0;  // scaled time in ticks
    std::string name;
    bool cancelled = false;
};

// Runs the routines and delayed calls of one engine.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(const std::shared_ptr<ObjectHandle>& owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(const ObjectHandle* owner);
    bool IsRunning(uint64_t id) const;

    void Invoke(const std::shared_ptr<ObjectHandle>& owner, std::function<void()> fn, int64_t dueTicks,
                std::string name);
    void CancelInvokes(const ObjectHandle* owner);
    bool HasInvokes(const ObjectHandle* owner) const;
    // While a delayed call runs: the scaled time (ticks) it was due at.
    std::optional<int64_t> RunningCallDue() const { return runningDue_; }

    // The frame's routine step: waits on time, next frame and conditions, then delayed calls due.
    // Clocks in ticks (see Time.h).
    void RunDue(int64_t scaledTicks, int64_t unscaledTicks, uint64_t frame);
    // The end-of-frame step.
    void RunEndOfFrame();
    size_t LiveCount() const;
    void Clear();

private:
    void Resume(RoutineEntry& e);
    void Compact();
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::vector<DelayedCall> invokes_;
    uint64_t nextId_ = 1;
    bool dirty_ = false;
    std::optional<int64_t> runningDue_;
};

}  // namespace platform
