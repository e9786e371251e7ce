/*
 * Checks that an entry is gone in the very second its lifetime ends: one of 60 seconds is there
 * after 59 and absent after 60.
 */
#include "framework/core/requests/Cache.h"

#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

TEST(Cache, ForgetsAtTheMomentOfExpiry) {
    TestClient client;
    Cache& cache = Cache::getInstance();
    cache.Set("now", 1, 0);
    cache.Set("minute", 2, 60);
    // The push lands in the stored list itself, which has no lifetime and outlasts the minute.
    cache.GetOrCreate("list").push(3);
    EXPECT_TRUE(cache.Get("now").isAbsent());
    client.skip(59);
    EXPECT_EQ(cache.Get("minute"), Value(2));
    client.skip(1);
    EXPECT_TRUE(cache.Get("minute").isAbsent());
    EXPECT_EQ(cache.GetOrCreate("list").size(), 1u);
}

} // namespace
} // namespace veldrane
