/*
 * Runs a function on a pooled stack of its own and moves between it and the caller with raw
 * context jumps. `resume` goes through `switchIn`, which jumps in and gets control back when the
 * body calls `suspend` or ends. Each jump yields a new context for the side just left, and that
 * one must be stored for the next jump. An exception cannot unwind from one stack into another, so
 * what the body throws travels in `_failure`.
 */
#include "platform/app/Fiber.h"

#include <boost/context/detail/fcontext.hpp>
#include <cxxabi.h>
#include <sys/mman.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif

namespace veldrane::platform {
namespace {

// The raw context calls, because Boost's fiber class also switches stacks where the sanitizer cannot be told.
using boost::context::detail::jump_fcontext;
using boost::context::detail::make_fcontext;
using boost::context::detail::transfer_t;

constexpr std::size_t kStackSize = 1024 * 1024; // Address space only; a page costs memory once it is touched.
constexpr std::size_t kGuardSize = 64 * 1024;
constexpr std::size_t kMaxPooledStacks = 64;

// Thrown by `suspend` to unwind a fiber that was given up. `runBody` swallows it, so it never
// counts as a failure.
struct ForcedUnwind {};

#if __has_feature(address_sanitizer)
void beginSwitch(void** savedFrames, const void* stack, std::size_t size) {
    __sanitizer_start_switch_fiber(savedFrames, stack, size);
}
void endSwitch(void* savedFrames, const void** previousStack, std::size_t* previousSize) {
    __sanitizer_finish_switch_fiber(savedFrames, previousStack, previousSize);
}
void forgetFrames(std::byte* stack) {
    // Poison left by the last body's frames would cause false reports once another fiber reuses
    // the stack.
    __asan_unpoison_memory_region(stack, kStackSize);
}
#else
void beginSwitch(void**, const void*, std::size_t) {}
void endSwitch(void*, const void**, std::size_t*) {}
void forgetFrames(std::byte*) {}
#endif

/// Hands out stacks that have an inaccessible region below them, so that an overflow faults at once.
class StackPool {
public:
    static StackPool& instance() {
        static StackPool pool;
        return pool;
    }

    ~StackPool() {
        for (std::byte* stack : _free)
            unmap(stack);
    }

    std::byte* take() {
        if (_free.empty())
            return map();
        std::byte* stack = _free.back();
        _free.pop_back();
        return stack;
    }

    void giveBack(std::byte* stack) {
        forgetFrames(stack);
        if (_free.size() < kMaxPooledStacks)
            _free.push_back(stack);
        else
            unmap(stack);
    }

private:
    static std::byte* map() {
        // The whole region starts without access and only the part above the guard is opened.
        // Stacks grow downwards, so an overflow runs into the closed part.
        void* region = mmap(nullptr, kGuardSize + kStackSize, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (region == MAP_FAILED)
            throw std::bad_alloc();
        std::byte* stack = static_cast<std::byte*>(region) + kGuardSize;
        if (mprotect(stack, kStackSize, PROT_READ | PROT_WRITE) != 0) {
            unmap(stack);
            throw std::bad_alloc();
        }
        return stack;
    }

    // Expects the pointer that `map` computed, which lies `kGuardSize` above the start of the
    // mapping.
    static void unmap(std::byte* stack) { munmap(stack - kGuardSize, kGuardSize + kStackSize); }

    std::vector<std::byte*> _free;
};

} // namespace

Fiber::Fiber(std::function<void()> body) : _body(std::move(body)) {}

Fiber::~Fiber() {
    unwind();
}

void Fiber::resume() {
    if (_state == State::Finished)
        return;
    if (_state == State::Running)
        throw std::logic_error("A running fiber cannot be resumed");
    if (_state == State::Fresh)
        prepareStack();
    switchIn();
    if (_failure)
        std::rethrow_exception(std::exchange(_failure, nullptr));
}

void Fiber::suspend() {
    if (_state != State::Running)
        throw std::logic_error("Only a running fiber can be suspended");
    // While unwinding there is no switch back, which would leave the stack half unwound; a
    // `suspend` reached then just throws again.
    if (!_unwinding) {
        _state = State::Suspended;
        void* savedFrames = nullptr;
        beginSwitch(&savedFrames, _callerStack, _callerStackSize);
        _callerContext = jump_fcontext(_callerContext, nullptr).fctx;
        endSwitch(savedFrames, &_callerStack, &_callerStackSize);
    }
    if (_unwinding)
        throw ForcedUnwind{};
}

// A suspended fiber is entered once more, so that the destructors run on its own stack. A fresh
// one has no stack and only loses its body.
void Fiber::unwind() {
    if (_state == State::Suspended) {
        _unwinding = true;
        switchIn();
        // Nobody is waiting for an exception that replaced the forced unwind, so it is dropped.
        _failure = nullptr;
    } else if (_state == State::Fresh) {
        _state = State::Finished;
        // The old body dies as a temporary, after `_body` is empty and the state is final, so its
        // destructors see a finished fiber.
        std::exchange(_body, nullptr);
    }
}

void Fiber::prepareStack() {
    _stack = StackPool::instance().take();
    _context = make_fcontext(_stack + kStackSize, kStackSize, [](transfer_t from) {
        auto& self = *static_cast<Fiber*>(from.data);
        self._callerContext = from.fctx;
        // Nothing was saved for this stack before its first entry. The call also records the
        // caller's stack bounds, which `suspend` needs to announce the way back.
        endSwitch(nullptr, &self._callerStack, &self._callerStackSize);
        self.runBody();
        self._state = State::Finished;
        // The null tells the sanitizer that this stack will not be resumed, so it can drop what it
        // kept for it.
        beginSwitch(nullptr, self._callerStack, self._callerStackSize);
        jump_fcontext(self._callerContext, nullptr);
    });
}

void Fiber::switchIn() {
    _state = State::Running;
    // Makes the fiber's exception record live and parks the caller's in the same member; the swap
    // after the jump reverses this. Without it, suspending inside a `catch` block would mix the
    // two stacks' caught exceptions.
    swapExceptionState();
    void* savedFrames = nullptr;
    beginSwitch(&savedFrames, _stack, kStackSize);
    _context = jump_fcontext(_context, this).fctx;
    endSwitch(savedFrames, nullptr, nullptr);
    swapExceptionState();

    if (_state == State::Finished) {
        // Possible only here, back on the caller's stack: a fiber cannot give away the stack it is
        // standing on.
        StackPool::instance().giveBack(std::exchange(_stack, nullptr));
        std::exchange(_body, nullptr);
    }
}

void Fiber::swapExceptionState() {
    void* live = abi::__cxa_get_globals();
    ExceptionState outgoing;
    // Relies on `ExceptionState` having the layout of the start of the runtime's record: a
    // pointer, then an unsigned count.
    std::memcpy(&outgoing, live, sizeof outgoing);
    std::memcpy(live, &_exceptionState, sizeof _exceptionState);
    _exceptionState = outgoing;
}

void Fiber::runBody() noexcept {
    try {
        _body();
    } catch (const ForcedUnwind&) {
        // The owner gave the fiber up; reaching this frame was the whole purpose.
    } catch (...) {
        _failure = std::current_exception();
    }
}

} // namespace veldrane::platform
