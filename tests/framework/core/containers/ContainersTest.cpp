/*
 * Pins down the edge cases of the containers and collection helpers: empty and missing elements,
 * duplicates, eviction, malformed text and fallback lookups. The tests are independent of one
 * another and mostly drive one small instance through a sequence of calls, so the expected values
 * depend on the order of the lines before them. Those that expect a log line create a client
 * first.
 */
#include "framework/core/containers/AvgValue.h"
#include "framework/core/containers/BitArray.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/containers/Counts.h"
#include "framework/core/containers/LRUCache.h"
#include "framework/core/containers/MinMaxHeap.h"
#include "framework/core/containers/MultiTableProxy.h"
#include "framework/core/containers/PoolFactory.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::Pair;

TEST(Queue, KeepsOrderAndReportsAnEmptyPop) {
    TestClient client;
    Queue<char> queue;
    client.expectLog("list is empty");
    EXPECT_EQ(queue.popRight(), std::nullopt);
    queue.pushLeft('a');
    queue.pushRight('b');
    queue.pushLeft('c');
    // The queue holds c, a, b here. A missing value changes nothing, and taking `a` from the
    // middle leaves "cb".
    EXPECT_EQ(queue.popValue('x'), std::nullopt);
    EXPECT_EQ(queue.popValue('a'), 'a');
    EXPECT_EQ(std::string(queue.begin(), queue.end()), "cb");
    EXPECT_EQ(queue.popRight(), 'b');
}

TEST(LRUCache, OnlyAddingRefreshesAKey) {
    LRUCache<std::string, int> cache(2);
    cache.add("a", 1);
    cache.add("b", 2);
    // Adding `a` again replaces its value and makes it the newest key. Reading `b` does not do the
    // same, so `b` is what the third key pushes out.
    cache.add("a", 3);
    EXPECT_EQ(*cache.getValue("b"), 2);
    cache.add("c", 4);
    EXPECT_THAT(cache.getValues(), ElementsAre(Pair("a", 3), Pair("c", 4)));
    // The removal frees a place, so `d` fits within the capacity of 2 and `a` survives.
    cache.remove("c");
    cache.add("d", 5);
    EXPECT_THAT(cache.getValues(), ElementsAre(Pair("a", 3), Pair("d", 5)));
}

TEST(MinMaxHeap, PopsInOrderForDifferencesAndForSigns) {
    // Only the sign of a comparison may matter: for 1 and 9 the first returns 8 and the second 1,
    // and both put 1 on top.
    const MinMaxHeap<int>::Compare comparisons[] = {[](int a, int b) { return b - a; },
                                                    [](int a, int b) { return (b > a) - (b < a); }};
    for (const auto& compare : comparisons) {
        MinMaxHeap<int> heap(compare);
        // The value 3 occurs twice and has to come out twice.
        for (const int value : {5, 3, 8, 1, 9, 2, 7, 3})
            heap.insert(value);
        std::vector<int> popped;
        while (const auto top = heap.popTop())
            popped.push_back(*top);
        EXPECT_THAT(popped, ElementsAre(1, 2, 3, 3, 5, 7, 8, 9));
    }
}

TEST(BitArray, GrowsAndReadsHexadecimal) {
    BitArray bits;
    // Bit 9 is bit 1 of byte 1, hence the value 2 there. Bit 15 is set and cleared again, and
    // writing 2 leaves bit 8 clear.
    bits.set(9, 1).set(15, 1).set(15, 0).set(8, 2);
    // The length is given because the text starts with a zero byte, where a plain literal would
    // end.
    EXPECT_EQ(bits.getBinStr(), std::string("\0\2", 2));
    EXPECT_EQ(bits.get(9), 1);
    EXPECT_EQ(bits.get(100), 0);
    // A digit without a partner is dropped, so "ABC" gives the single byte AB.
    EXPECT_EQ(BitArray::FromHexString("ABC"), "\xAB");
    EXPECT_EQ(BitArray::FromHexString("0a"), "");
}

TEST(AvgValue, NeverRemovesMoreThanItHolds) {
    TestClient client;
    AvgValue average;
    // The second argument is a value to take out, not a count. Nothing is held yet, so the 1 is
    // logged and ignored, and the 4 still goes in.
    average.update(4, 1);
    EXPECT_TRUE(client.logged("No available value to remove."));
    average.update(6);
    // The total goes from 4 + 6 = 10 to 10 - 4 + 8 = 14 over two values, an average of 7.
    average.update(8, 4);
    EXPECT_EQ(average.avg(), 7);
    average.update({}, 6);
    average.update({}, 8);
    EXPECT_EQ(average.avg(), std::nullopt);
}

// The constructor ignores its argument, so a 1 in `uses` proves that `reset` runs on the first
// borrowing too.
struct Pooled final : Object {
    explicit Pooled(int) {}
    void reset(int use) { uses.push_back(use); }
    void cleanup() { ++cleanups; }

    std::vector<int> uses;
    int cleanups = 0;
};

TEST(PoolFactory, ReusesAndCleansUpOnlyFreeObjects) {
    PoolFactory<Pooled> pool;
    const auto first = pool.borrowObj(1);
    pool.returnObj(first);
    // A second return must not list the object twice, or the borrowing of 3 below would hand out
    // `first` while it is still in use.
    pool.returnObj(first);
    EXPECT_EQ(pool.borrowObj(2), first);
    EXPECT_THAT(first->uses, ElementsAre(1, 2));
    const auto second = pool.borrowObj(3);
    pool.returnObj(second);
    pool.cleanup();
    EXPECT_EQ(first->cleanups, 0);
    EXPECT_EQ(second->cleanups, 1);
    EXPECT_THROW(pool.borrowObj(4), ScriptError);
}

TEST(MultiTableProxy, WritesHideTheFallback) {
    const Value fallback = {{"a", 2}, {"b", 3}};
    // The stored false hides the 2 behind it, so the lookup goes by presence and not by truth.
    Value proxy = MultiTableProxy::create({{"a", false}}, fallback);
    EXPECT_EQ(proxy["a"], Value(false));
    EXPECT_EQ(proxy["b"], Value(3));
    proxy.set("b", 4);
    EXPECT_EQ(proxy["b"], Value(4));
    // This key reaches the fallback itself, which the write of 4 has not touched.
    EXPECT_EQ(proxy["__zrobj"]["b"], Value(3));
}

TEST(Counts, ReadsWritesAndCombines) {
    const CountMap counts = {{"a", 500}, {"b", 1}};
    EXPECT_EQ(Counts::encode(counts), "a:500,b");
    EXPECT_EQ(Counts::encode(counts, false), "a:500,b:1");
    // `a` without a number counts 1, and `b` adds up to 2 + 3 = 5. The empty item, the zero and
    // the item with two colons leave no entry. With false, as below, zeros are kept and an
    // unreadable number counts as 0.
    EXPECT_EQ(Counts::decode(" a , b :2 ,,c:0, d:1:2,b:3"), (CountMap{{"a", 1}, {"b", 5}}));
    EXPECT_EQ(Counts::decode("c:0, d e:x", false), (CountMap{{"c", 0}, {"d e", 0}}));
    // `a` is 500 + 2 * 500 = 1500 and `b` is 1 + 2 * 1 = 3; the text "4" is read as a number.
    EXPECT_EQ(Counts::accumulated(counts, Counts::multiplied(counts, 2), Counts::fromValue({{"c", "4"}})),
              (CountMap{{"a", 1500}, {"b", 3}, {"c", 4}}));
}

TEST(Collections, WorkWithMemberPointers) {
    using namespace collections;
    struct Point {
        int x, y;
        bool shown;
    };
    std::vector<Point> points = {{3, 1, true}, {1, 1, false}, {2, 5, true}};
    EXPECT_EQ(sum(filter_values(points, &Point::shown), &Point::x), 5);
    EXPECT_EQ(findIf(points, &Point::shown), &points[0]);
    EXPECT_THAT(keys(group_by(points, &Point::y)), ElementsAre(1, 5));
    EXPECT_THAT(unique(map_values(points, &Point::y)), ElementsAre(1, 5));
    EXPECT_EQ(GetBounds(points)->top.x, 2);
    // The greater y comes first and x settles the tie between the two points with y 1, giving
    // (2,5), (1,1), (3,1).
    std::sort(points.begin(), points.end(), sort_by(Descending{&Point::y}, &Point::x));
    EXPECT_THAT(map_values(points, &Point::x), ElementsAre(2, 1, 3));

    int calls = 0;
    const auto once = cached(std::function([&](const std::string&) { return ++calls; }));
    // The third call repeats "a" and gets the stored 1 without raising the counter.
    EXPECT_THAT((std::vector{once("a"), once("b"), once("a")}), ElementsAre(1, 2, 1));
}

} // namespace
} // namespace veldrane
