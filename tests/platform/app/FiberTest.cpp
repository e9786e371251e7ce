/*
 * Checks how a fiber hands control back and forth: resume runs the body until it suspends, returns
 * or throws, and suspend returns to the caller of resume. The bodies name their own fiber, which
 * works because they do not start before the first resume.
 */
#include "platform/app/Fiber.h"

#include "base/ScopeExit.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

namespace veldrane::platform {
namespace {

TEST(Fiber, TakesTurnsWithItsCallerAndPassesErrorsOut) {
    std::string trail;
    Fiber fiber([&] {
        trail += 'a';
        fiber.suspend();
        trail += 'c';
        throw std::runtime_error("late");
    });
    fiber.resume();
    trail += 'b';
    EXPECT_THROW(fiber.resume(), std::runtime_error);
    EXPECT_TRUE(fiber.isFinished());
    // Resuming a finished fiber does nothing: it neither runs the body nor throws the error again.
    fiber.resume();
    EXPECT_EQ(trail, "abc");
}

TEST(Fiber, DestroyingASuspendedOneUnwindsItsStack) {
    std::string trail;
    {
        Fiber fiber([&] {
            const ScopeExit unwound([&] { trail += "unwound"; });
            try {
                // The fiber is destroyed while it waits here. Its locals are destroyed, but the
                // handler below does not catch the unwinding and nothing after it runs.
                fiber.suspend();
            } catch (const std::exception&) {
                trail += "caught";
            }
            trail += "continued";
        });
        fiber.resume();
    }
    EXPECT_EQ(trail, "unwound");
}

TEST(Fiber, EachKeepsTheExceptionItIsHandling) {
    const auto suspendWhileHandling = [](Fiber& self, const char* message) {
        try {
            throw std::runtime_error(message);
        } catch (...) {
            self.suspend();
            throw;
        }
    };
    Fiber first([&] { suspendWhileHandling(first, "first"); });
    Fiber second([&] { suspendWhileHandling(second, "second"); });
    first.resume();
    second.resume();
    // Both fibers are now suspended inside a catch block. If they shared one record of the
    // exception being handled, the bare throw in the first would throw "second".
    EXPECT_THAT([&] { first.resume(); }, testing::ThrowsMessage<std::runtime_error>("first"));
    EXPECT_THAT([&] { second.resume(); }, testing::ThrowsMessage<std::runtime_error>("second"));
}

} // namespace
} // namespace veldrane::platform
