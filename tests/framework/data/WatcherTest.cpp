/*
 * Checks what a Watcher reports when its data changes and how a WatcherModel passes list changes
 * on with positions counted from one. Listeners turn changes into lines through describe, and the
 * tests compare the collected lines in order, so a missing, extra or misplaced report fails. Other
 * tests cover listeners that disconnect themselves or drop the Watcher in the middle of a report.
 */
#include "base/Json.h"
#include "framework/data/WatcherModel.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

std::string describe(const Watcher::Change& change) {
    // Indexed by the operation's numeric value, so the order must match that of the enumerators.
    const char* const names[] = {"set ", "insert ", "update ", "remove "};
    const std::string where =
        change.operation == Watcher::OperationSet ? std::string(change.key) : std::to_string(change.index);
    return names[change.operation] + where + " " + change.old.toString() + ">" + change.value.toString();
}

TEST(Watcher, NotifiesOnlyOfRealChanges) {
    const auto watcher = make<Watcher>(Value{{"a", 1}});
    std::vector<std::string> all;
    std::vector<std::string> seen;
    Connections connections;
    connections += watcher->addListener([&](const Watcher::Change& change) { all.push_back(describe(change)); });
    connections += watcher->UpdateWithFn("a", [&](const Value& value) { seen.push_back(value.toString()); });

    // An equal value, or nil for an absent key, reports nothing, while false counts as different
    // from nil.
    watcher->set("a", 1);
    watcher->set("b", {});
    watcher->set("a", 2);
    watcher->set("b", false);
    watcher->clear();

    EXPECT_THAT(all, ElementsAre("set a 1>2", "set b nil>false", "set a 2>nil", "set b false>nil"));
    // The leading 1 comes from registration, which calls the function with the current value at
    // once.
    EXPECT_THAT(seen, ElementsAre("1", "2", "nil"));
}

TEST(Watcher, ReportsListOperationsByPosition) {
    const auto list = make<Watcher>(Value::list({"a", "b", "c"}));
    std::vector<std::string> all;
    int secondChanged = 0;
    Connections connections;
    connections += list->addListener([&](const Watcher::Change& change) { all.push_back(describe(change)); });
    connections += list->addItemListener(1, [&] { ++secondChanged; });

    list->UpdateWithTableN({"a", "x"});
    list->insert(0, "y");
    // Position 9 is past the end, so z lands last, and without a report.
    list->insertSilent(9, "z");
    EXPECT_TRUE(list->remove(9).isAbsent());

    EXPECT_THAT(all, ElementsAre("update 1 b>x", "remove 2 c>nil", "insert 0 nil>y"));
    // The update replaces b at position 1, then the insertion at 0 shifts a into it.
    EXPECT_EQ(secondChanged, 2);
    EXPECT_EQ(json::encode(list->toTable()), R"(["y","a","x","z"])");
    EXPECT_EQ(Value(list)["1"].text(), "y");
}

TEST(Watcher, TellsWhenItIsListenedTo) {
    const auto watcher = make<Watcher>();
    std::vector<bool> states;
    watcher->setListenStateCallback([&](bool listened) { states.push_back(listened); });
    Connection first = watcher->addListener("now", [] {});
    Connection second = watcher->addListener([&] { second.disconnect(); });

    first.disconnect();
    EXPECT_THAT(states, ElementsAre(true));
    watcher->set("now", 1);
    EXPECT_THAT(states, ElementsAre(true, false));
}

TEST(Watcher, SurvivesBeingDroppedByItsListener) {
    auto watcher = make<Watcher>(Value{{"a", 1}, {"b", 2}});
    int calls = 0;
    const Connection connection = watcher->addListener([&] {
        ++calls;
        // Drops the test's own reference during the first of two reports; the second must still
        // arrive.
        watcher.reset();
    });
    watcher.get()->clear();
    EXPECT_EQ(calls, 2);
}

TEST(WatcherModel, ChangesFirstAndKnowsTheCountBefore) {
    const auto rows = make<Watcher>(Value::list({"a"}));
    const auto model = make<WatcherModel>(rows);
    std::vector<std::string> reports;
    const Connection connection = model->addTableListener([&](const WatcherModel::Change& change) {
        // Repacks the model's change so that describe can print it; the empty key is not read for
        // list operations.
        const Watcher::Change same{change.value, change.old, *rows, change.operation, {}, std::size_t(change.index)};
        reports.push_back(describe(same) + " was " + std::to_string(model->countBeforeInsert()));
    });

    rows->append("b");
    model->update(1, "a");
    model->remove(2);
    // Clearing reports nothing and leaves rows with its one item.
    model->clear();

    EXPECT_THAT(reports, ElementsAre("insert 2 nil>b was 1", "update 1 a>a was 2", "remove 2 b>nil was 2"));
    EXPECT_EQ(model->countBeforeRemove(), 0);
    EXPECT_EQ(rows->size(), 1u);
}

} // namespace
} // namespace veldrane
