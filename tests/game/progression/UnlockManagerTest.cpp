/*
 * Checks how UnlockManager orders groups of elements and which elements it shows. A group opens
 * once the group before it has an element with a level. Levels come from a callback, so a test
 * changes them and refreshes.
 */
#include "game/progression/model/UnlockManager.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(UnlockManager, GroupsAreOrderedAsTheyReadWithRunsOfDigitsAsNumbers) {
    struct Case {
        std::string_view first;
        std::string_view second;
        bool before;
    };
    // "row2" precedes "row10" because 2 is less than 10 as a number, though not as text. "02" does
    // not precede "2", since both read as 2.
    for (const Case& c : {Case{"row1", "row2", true}, Case{"row2", "row10", true}, Case{"row10", "row2", false},
                          Case{"row2", "row2", false}, Case{"2", "10", true}, Case{"02", "2", false},
                          Case{"row", "row1", true}, Case{"a1", "b0", true}}) {
        EXPECT_EQ(UnlockManager::groupBefore(c.first, c.second), c.before) << c.first << " before " << c.second;
    }
}

TEST(UnlockManager, NamedGroupsOpenOneAfterAnotherAsTheRowBelowGainsALevel) {
    std::map<std::string, int, std::less<>> levels;
    UnlockManager::Elements elements;
    for (const auto& [uid, group] : {std::pair{"a", Value("row1")}, std::pair{"b", Value("row2")},
                                     std::pair{"c", Value("row10")}, std::pair{"d", Value()}}) {
        elements[uid] = UnlockManager::createElementData(uid, group, Value::list());
    }
    // levels is captured by reference, so a change counts at the next refresh. A uid without an
    // entry has level 0.
    UnlockManager unlocks(std::move(elements), [&levels](std::string_view uid) {
        const auto found = levels.find(uid);
        return found == levels.end() ? 0 : found->second;
    });
    const auto shown = [&] {
        unlocks.refreshUnlocks();
        std::string visible;
        // "d" has no group and "unknown" no element; both are visible throughout.
        for (const char* uid : {"a", "b", "c", "d", "unknown"})
            visible += unlocks.isElementVisible(uid) ? std::string(uid) + " " : "";
        return visible;
    };
    EXPECT_EQ(shown(), "a d unknown ");
    levels["a"] = 1;
    EXPECT_EQ(shown(), "a b d unknown ") << "row2 opens after row1, and row10 stays shut";
    levels["b"] = 1;
    EXPECT_EQ(shown(), "a b c d unknown ");
    levels["a"] = 0;
    EXPECT_EQ(shown(), "a d unknown ") << "a reset row1 closes the rows above it again";
}

TEST(UnlockManager, NumberedGroupsKeepTheirOrder) {
    UnlockManager::Elements elements;
    elements["a"] = UnlockManager::createElementData("a", Value(2), Value::list());
    elements["b"] = UnlockManager::createElementData("b", Value(10), Value::list());
    // Visibility is already right here without a call to refreshUnlocks().
    UnlockManager unlocks(std::move(elements), [](std::string_view uid) { return uid == "a" ? 1 : 0; });
    EXPECT_TRUE(unlocks.isElementVisible("a"));
    EXPECT_TRUE(unlocks.isElementVisible("b")) << "10 comes after 2, whose node has a level";
}

} // namespace
} // namespace veldrane
