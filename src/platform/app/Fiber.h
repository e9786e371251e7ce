#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace veldrane::platform {

/// A function that runs on a stack of its own, so that it can be suspended at any depth and resumed later.
///
/// Destroying a suspended fiber unwinds its stack with an exception that is no `std::exception`. Code that may run in
/// a fiber must therefore rethrow from `catch (...)`, and must not suspend in a destructor.
class Fiber {
public:
    /// Takes no stack until the first `resume`.
    explicit Fiber(std::function<void()> body);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    /// Runs the body until it suspends or ends, and rethrows what it threw. Does nothing once it has ended.
    void resume();

    /// Returns to the caller of `resume`. Only the fiber's own body may call this.
    void suspend();

    /// Ends a fiber that is not running: its locals and its body are destroyed, and it never runs again.
    void unwind();

    bool isRunning() const { return _state == State::Running; }
    bool isFinished() const { return _state == State::Finished; }

private:
    enum class State { Fresh, Running, Suspended, Finished };

    /// The C++ runtime's per-thread record of exceptions in flight, of which each stack needs its own.
    struct ExceptionState {
        void* caught = nullptr;
        unsigned uncaught = 0;
    };

    void prepareStack();
    void switchIn();
    void swapExceptionState();
    void runBody() noexcept;

    std::function<void()> _body;
    State _state = State::Fresh;
    bool _unwinding = false;
    std::byte* _stack = nullptr;
    void* _context = nullptr;
    void* _callerContext = nullptr;
    const void* _callerStack = nullptr;
    std::size_t _callerStackSize = 0;
    ExceptionState _exceptionState;
    std::exception_ptr _failure;
};

} // namespace veldrane::platform
