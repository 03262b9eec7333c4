#pragma once
// Timed sequences: C++20 coroutines run on a component.
//
//   Sequence Map::IeDelayCallEndGame() {
//     co_await Wait::Seconds(1.0f);   // game time, scaled by the time scale
//     CallEndGame();
//   }
//   StartSequence(IeDelayCallEndGame());
//
// The frame is never held by anything but the world's scheduler. After every wait the owner may have
// been destroyed; the scheduler guarantees that a destroyed owner's sequence is never resumed (its
// frame is destroyed instead). Sequences must not capture references or lambdas' locals: their frame
// outlives the caller (member functions may use `this`).

#include <coroutine>
#include <cstdint>
#include <utility>

namespace sluice {

class Component;

enum class WaitKind : uint8_t {
  None,         // running or just started
  GameSeconds,  // until game time reaches `until`
  RealSeconds,  // until real time reaches `until`
  NextFrame,    // the sequence phase of the next frame
  EndOfFrame,   // after the late step and rendering of this frame
  FixedStep,    // after the next physics step
  Child,        // until a nested sequence finishes
};

namespace detail {
struct SequenceRecord;
}

class Sequence {
 public:
  struct promise_type {
    detail::SequenceRecord* record = nullptr;
    std::coroutine_handle<promise_type> parent;  // set when awaited as a nested sequence
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      // A nested sequence hands control back to the one that awaited it.
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) { Reset(); handle_ = std::exchange(o.handle_, nullptr); }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, nullptr); }

  // Awaiting a Sequence runs it nested: the outer one resumes when the inner one finishes.
  bool await_ready() const noexcept { return !handle_; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> outer);
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

// Handle returned by StartSequence; stopping through a handle whose sequence already ended is a no-op.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

// The awaitable that every wait returns.
struct WaitAwaiter {
  WaitKind kind;
  double amount;  // seconds for the timed waits
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
  void await_resume() const noexcept {}
};

namespace Wait {
// Game seconds, scaled by the time scale (a time scale of 0 never ends the wait).
inline WaitAwaiter Seconds(double s) { return {WaitKind::GameSeconds, s}; }
// Real (unscaled) seconds.
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
// One frame: resumes in the sequence phase of the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes at the end of this frame, after the late step and rendering.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Resumes after the next physics step.
inline WaitAwaiter FixedStep() { return {WaitKind::FixedStep, 0}; }
}  // namespace Wait

}  // namespace sluice
