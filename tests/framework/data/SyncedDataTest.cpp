/*
 * Sends server deltas through the synced registry and checks the records, the events that
 * listeners get and the changes that the client makes ahead of the server. An expectation applies
 * at once and can be reverted, while a prediction is kept until its time comes. Both pass through
 * the _update of the record, which may refuse them. The fixture writes the events of Plot into one
 * list, so their order can be compared. A census marks a fetch: what does not arrive between
 * countFromHere and endCensus counts as gone.
 */
#include "framework/data/SyncedData.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/data/SyncedRegistry.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

/// Refuses a lower level, and predicts the next one for when its work ends.
class Plot final : public SyncedRecord<Plot> {
public:
    int level() const { return integer("level"_k); }

    // The parts of a key count from zero, so the key 1.3 gives slot 3.
    const int slot = keyInteger(1);
    std::vector<Delta::Origin> origins;

private:
    // Until the base call has applied the delta, level() still gives the old value, which is what
    // the first check compares with. The checks after it see the new fields. Returning false or
    // throwing at that point refuses the delta as a whole, and the fields already written are
    // taken back.
    bool _update(const Delta& what) override {
        if (what.has("level"_k) && what.integer("level"_k) < level())
            return false;
        if (!SyncedData::_update(what) || flag("refuse"_k))
            return false;
        if (flag("explode"_k))
            throw ScriptError("the plot exploded");
        origins.push_back(what.origin());
        // A time in ends predicts the result for that moment: ends cleared and the level one
        // higher. The base call has run, so level() already includes the level of this delta.
        if (const auto ends = what.optionalNumber("ends"_k))
            _predict(*ends, {{"ends", false}, {"level", level() + 1}});
        return true;
    }
};

/// Keeps a field of its own beside those of the server.
class Shed final : public SyncedRecord<Shed> {
    // Written by the client and not by a delta, so a fetched record that does not mention it must
    // leave it alone.
    void init() override { write("painted"_k, true); }
};

class SyncedDataTest : public testing::Test {
protected:
    SyncedDataTest() {
        Plot::_subclass("Plot", "plot", SyncMode::SyncRequired);
        connections += Plot::_addListener([this](const Plot::Notice& notice) {
            // A notice without a record reports a deletion, so the key has to come from the notice
            // itself.
            events.push_back((notice.record ? "changed " : "deleted ") + notice.key);
        });
        connections += Plot::_addClassListener([this] { events.push_back("class"); });
    }

    static std::string fields(std::string_view key) {
        const Ref<Plot> plot = Plot::Get(key);
        return plot ? json::encode(plot->values()) : "none";
    }

    TestClient client;
    std::vector<std::string> events;
    // Declared last and so released first, while the events and the client that the listeners rely
    // on still exist.
    Connections connections;
};

TEST_F(SyncedDataTest, AppliesDeltasAndTellsEveryKindOfListener) {
    connections += Plot::_addCreateListener([&](Plot& plot) { events.push_back("made " + std::to_string(plot.slot)); });
    syncRecords(R"({"plot": {"1.3": {"level": 1, "name": "mill"}, "1.4": {}}})");
    // Each record reports its creation before its change, and the class reports once, after the
    // whole batch.
    EXPECT_THAT(std::exchange(events, {}), ElementsAre("made 3", "changed 1.3", "made 4", "changed 1.4", "class"));

    const Ref<Plot> plot = Plot::Get(1, 3);
    Plot::setCurrent(plot);
    connections += plot->_addUpdateListener([&] { events.push_back("updated"); });
    connections += plot->_addDeleteListener([&](Plot& gone) { events.push_back(gone.isDeleted() ? "gone" : "?"); });
    syncRecord("plot", "1.3", {{"level", 2}});
    EXPECT_EQ(fields("1.3"), R"({"level":2,"name":"mill"})");
    // Applying true to a record that exists gives neither a changed event nor a class update.
    // Applying false deletes it: its own listeners hear first, then those of the type, then the
    // class. Deleting the unknown key 9.9 is silent.
    plot->_applySingleUpdate(true);
    plot->_applySingleUpdate(false);
    deleteRecord("plot", "9.9");

    EXPECT_THAT(events, ElementsAre("updated", "changed 1.3", "class", "updated", "gone", "deleted 1.3", "class"));
    // Deleting the current record also clears it as current, and Get without a key then gives the
    // one that is left.
    EXPECT_FALSE(Plot::current());
    EXPECT_EQ(Plot::Get()->key(), "1.4");
}

TEST_F(SyncedDataTest, ARefusedDeltaLeavesNoTrace) {
    syncRecord("plot", "1.3", {{"level", 2}});
    events.clear();
    // Level 1 is refused before the base call, level 5 only after its fields were written. Both
    // must leave the same untouched record and no event.
    syncRecord("plot", "1.3", {{"level", 1}});
    syncRecord("plot", "1.3", {{"level", 5}, {"refuse", true}});
    // The key does not exist, so the expectation would create the record. When _update refuses or
    // throws, no record may stay behind, and the expectation that comes back is empty.
    EXPECT_FALSE(Plot::_expectByKey("1.4", {{"refuse", true}}));
    client.expectLog("the plot exploded");
    EXPECT_FALSE(Plot::_expectByKey("1.4", {{"explode", true}}));

    EXPECT_EQ(fields("1.3"), R"({"level":2})");
    EXPECT_EQ(fields("1.4"), "none");
    EXPECT_TRUE(events.empty());
}

TEST_F(SyncedDataTest, BadInputIsSkippedAndTheRestApplies) {
    for (const char* line : {"unknown class ghost", "malformed record 1.1", "malformed record 1.2", "the plot exploded",
                             "records that are not a map", "not a map of classes"})
        client.expectLog(line);
    // Each bad entry costs only itself: the unknown class, the class whose records are a number,
    // two records that are no maps and one whose _update throws. The records 1.4 and 1.5 behind
    // them still apply.
    SyncedRegistry::GetInstance().apply(*json::decode(R"({"ghost": {"1": {}}, "user": 4,
        "plot": {"1.1": 7, "1.2": [1], "1.3": {"explode": true}, "1.4": {"level": {"odd": 1}}, "1.5": {"level": "3"}}})"));
    SyncedRegistry::GetInstance().apply("nonsense");

    EXPECT_THAT(events, ElementsAre("changed 1.4", "changed 1.5", "class"));
    // A level that is a map reads as 0, while the text "3" reads as 3.
    EXPECT_EQ(Plot::Get("1.4")->level(), 0);
    EXPECT_EQ(Plot::Get("1.5")->level(), 3);
}

TEST_F(SyncedDataTest, AFieldOfTheWrongTypeLeavesItsNumberAlone) {
    syncRecord("plot", "1.3", {{"gold", 5}, {"wood", 6}, {"ore", 7}, {"name", "mill"}});
    client.expectLog("skipping field gold of record 1.3");
    client.expectLog("skipping field wood of record 1.3");
    // A field that holds a number takes only a value that can be read as one. The text "8" can and
    // is stored as text, "lots" and the map are skipped, and name never held a number, so it may
    // change freely.
    syncRecords(R"({"plot": {"1.3": {"gold": "lots", "wood": {"odd": 1}, "ore": "8", "name": "forge"}}})");
    EXPECT_EQ(fields("1.3"), R"({"gold":5,"wood":6,"ore":"8","name":"forge"})");

    // A fetch brings the whole record: what it leaves out is cleared, but a field that it names keeps its number.
    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    registry.beginCensus({"plot"});
    registry.countFromHere();
    syncRecords(R"({"plot": {"1.3": {"gold": "lots", "ore": "8", "name": "forge"}}})");
    registry.endCensus();
    // Clearing sets a field to false and does not remove it, as wood shows.
    EXPECT_EQ(fields("1.3"), R"({"gold":5,"wood":false,"ore":"8","name":"forge"})");
}

TEST_F(SyncedDataTest, ExpectationsComeOffInAnyOrderEvenIfTheRecordObjects) {
    for (const bool oldestFirst : {true, false}) {
        syncRecord("plot", "1.3", {{"level", 1}});
        // The level rises from 1 to 2 to 3. Reverting the older expectation first takes back only
        // instant, because its level is covered by the newer one. Reverting the newer one first
        // brings level 2 back.
        const Expectation first = Plot::Get("1.3")->_expect({{"level", 2}, {"instant", true}});
        const Expectation second = Plot::Get("1.3")->_expect({{"level", 3}});

        (oldestFirst ? first : second).revert();
        EXPECT_EQ(fields("1.3"), oldestFirst ? R"({"level":3})" : R"({"level":2,"instant":true})");
        events.clear();
        // One of these two was already reverted above and does nothing now, hence a single changed
        // event. Plot refuses lower levels, yet the level returns to 1, because a revert does not
        // ask for consent.
        first.revert();
        second.revert();
        EXPECT_EQ(fields("1.3"), R"({"level":1})");
        EXPECT_THAT(events, ElementsAre("changed 1.3", "class"));
    }
}

TEST_F(SyncedDataTest, TheServerEndsExpectationsAndARevertNeverUndoesIt) {
    syncRecord("plot", "1.3", {{"level", 1}, {"action", false}});
    const Expectation expectation = Plot::Get("1.3")->_expect({{"level", 2}, {"action", "instant"}, {"fx", true}});
    // Level 1 is below the expected 2, so Plot refuses this delta and the expectation stays in
    // force.
    syncRecord("plot", "1.3", {{"level", 1}});
    EXPECT_EQ(Plot::Get("1.3")->text("action"), "instant") << "a refused delta ends nothing";

    // An accepted delta ends the expectation as a whole: action returns to false and fx
    // disappears, although the delta names neither. The revert afterwards finds nothing left to
    // undo.
    syncRecord("plot", "1.3", {{"level", 4}});
    expectation.revert();
    EXPECT_EQ(fields("1.3"), R"({"level":4,"action":false})");
}

TEST_F(SyncedDataTest, AWholeRecordClearsWhatItLeavesOutButTheClientsOwnFields) {
    Shed::_subclass("Shed", "shed", SyncMode::SyncRequired);
    const auto shed = [] { return json::encode(Shed::Get("4")->values()); };
    syncRecord("shed", "4", {{"level", 1}, {"tool", "saw"}, {"roof", "slate"}});
    const Expectation expected = Shed::Get("4")->_expect({{"tool", "axe"}, {"door", "oak"}});

    // The delta ends the expectation, so tool is saw again and door is gone, while roof stays
    // because an ordinary delta only adds to the record.
    syncRecord("shed", "4", {{"level", 2}});
    EXPECT_EQ(shed(), R"({"painted":true,"level":2,"tool":"saw","roof":"slate"})") << "a change names what changed";
    const Expectation again = Shed::Get("4")->_expect({{"tool", "axe"}, {"door", "oak"}});
    SyncedRegistry::GetInstance().beginCensus({"shed"});
    SyncedRegistry::GetInstance().countFromHere();
    // During a census the same kind of delta stands for the whole record: tool is missing and
    // becomes false, whereas painted belongs to the client and stays.
    syncRecord("shed", "4", {{"level", 3}, {"roof", "tin"}});
    SyncedRegistry::GetInstance().endCensus();
    EXPECT_EQ(shed(), R"({"painted":true,"level":3,"tool":false,"roof":"tin","door":false})");
    // The fetch has already ended this expectation, so reverting it must not bring older values
    // back.
    again.revert();
    EXPECT_EQ(Shed::Get("4")->text("roof"_k), "tin");

    // Once the census is over, deltas merge again, and roof survives without being named.
    syncRecord("shed", "4", {{"level", 4}});
    EXPECT_EQ(shed(), R"({"painted":true,"level":4,"tool":false,"roof":"tin","door":false})");
}

TEST_F(SyncedDataTest, AFetchedClassHearsOfWhatTheFetchLeftOutBeforeItsClassUpdateOrderedOrNot) {
    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    syncRecord("plot", "1.1", {{"level", 1}});
    for (const bool ordered : {false, true}) {
        registry.registerOrderedClasses(ordered ? std::vector<std::string>{"plot"} : std::vector<std::string>{});
        syncRecord("plot", "1.2", {{"level", 1}});
        events.clear();
        registry.beginCensus({"plot"});
        // The batch holds the class update back until its end. The census ends inside it, so 1.2,
        // which did not arrive, is deleted before the class hears anything.
        registry.batch([&] {
            registry.countFromHere();
            // The record 1.1 lives through both rounds, so the second needs a higher level to be
            // accepted and to count as a change.
            syncRecord("plot", "1.1", {{"level", ordered ? 3 : 2}});
            registry.endCensus();
        });
        EXPECT_THAT(events, ElementsAre("changed 1.1", "deleted 1.2", "class")) << ordered;
    }
}

TEST_F(SyncedDataTest, ExpectedCreationsAndRemovalsRevert) {
    syncRecords(R"({"plot": {"1.1": {"level": 1}, "1.2": {"level": 2}}})");
    events.clear();
    // For each key, false expects a removal and a map expects a creation. All of them together
    // give one class update.
    const Expectation all = Plot::_expectAllByKeys({{"1.1", false}, {"1.2", false}, {"1.3", Value{{"level", 3}}}});
    EXPECT_THAT(events, ElementsAre("deleted 1.1", "deleted 1.2", "changed 1.3", "class"));

    // The server still knows 1.2, so its delta overrides the expected removal. The record ends up
    // with its old level as well as the new name.
    syncRecord("plot", "1.2", {{"name", "kept"}});
    all.revert();
    EXPECT_EQ(fields("1.1"), R"({"level":1})");
    // The record that returns is a new object: the revert is the only delta it has seen.
    EXPECT_THAT(Plot::Get("1.1")->origins, ElementsAre(Delta::Origin::Revert));
    EXPECT_EQ(fields("1.2"), R"({"level":2,"name":"kept"})");
    EXPECT_EQ(fields("1.3"), "none");

    const Expectation change = Plot::Get("1.1")->_expect({{"level", 7}});
    deleteRecord("plot", "1.1");
    // Undoing a change must not bring back a record that the server has deleted in the meantime.
    change.revert();
    EXPECT_EQ(fields("1.1"), "none");
}

TEST_F(SyncedDataTest, DroppedExpectationsPileNothingUp) {
    syncRecord("plot", "1.3", {{"amount", 0}});
    const Expectation kept = Plot::Get("1.3")->_expect({{"held", true}});
    const auto tick = [](int from, int to) {
        for (int second = from; second < to; ++second)
            Plot::Get("1.3")->_expect({{"amount", second}});
        return Object::LiveCount();
    };
    const std::size_t early = tick(1, 5);
    // After 495 further rounds as many objects must be alive as after the first four, even though
    // the older expectation is still held and could be reverted.
    EXPECT_EQ(tick(5, 500), early);
    kept.revert();
    EXPECT_EQ(fields("1.3"), R"({"amount":499})");
}

TEST_F(SyncedDataTest, APredictionFallsDueOnceUnlessItIsOutdated) {
    const double ends = TestClient::kStartTime + 10;
    for (const char* key : {"1.1", "1.2", "1.3", "1.4", "1.5", "1.6"})
        syncRecord("plot", key, {{"level", 1}, {"ends", ends}});
    // Each key treats its prediction differently: 1.1 gets a delta that does not touch ends, 1.2
    // clears the time, 1.3 moves it ten seconds on, 1.4 withdraws the prediction and 1.5 loses its
    // record.
    syncRecord("plot", "1.1", {{"level", 1}, {"name", "unrelated"}});
    syncRecord("plot", "1.2", {{"ends", false}});
    syncRecord("plot", "1.3", {{"ends", ends + 10}});
    Plot::Get("1.4")->_unpredict();
    deleteRecord("plot", "1.5");
    // This replaces the prediction made by _update. When it falls due, 1.6 is announced as changed
    // but keeps level 1.
    Plot::Get("1.6")->_predict(ends, true);
    events.clear();

    client.advance(9.5);
    EXPECT_TRUE(events.empty());
    client.advance(1);
    EXPECT_THAT(events, ElementsAre("changed 1.1", "class", "changed 1.6", "class"));
    EXPECT_EQ(Plot::Get("1.1")->origins.back(), Delta::Origin::Prediction);
    client.skip(60);
    std::vector<int> levels;
    for (const Ref<Plot>& plot : Plot::GetAll())
        levels.push_back(plot->level());
    // The record 1.5 is gone, which leaves five. Only 1.1 and 1.3 have risen, the latter at its
    // postponed time during the skip, and each by one level only.
    EXPECT_THAT(levels, ElementsAre(2, 1, 2, 1, 1));
}

TEST_F(SyncedDataTest, ARevertAlsoTakesBackWhatWasPredictedFromIt) {
    syncRecord("plot", "1.3", {{"level", 1}});
    // The expected ends makes _update predict level 2 for one second later. By the time of the
    // revert that prediction has been applied, and its level and its cleared ends must go as well.
    const Expectation upgrade = Plot::Get("1.3")->_expect({{"ends", TestClient::kStartTime + 1}});
    client.advance(2);
    EXPECT_EQ(Plot::Get("1.3")->level(), 2);
    upgrade.revert();
    EXPECT_EQ(fields("1.3"), R"({"level":1})");
}

TEST_F(SyncedDataTest, ClearingAClassDropsRecordsPredictionsAndExpectations) {
    syncRecord("plot", "1.3", {{"ends", TestClient::kStartTime + 1}});
    const Expectation expectation = Plot::Get("1.3")->_expect({{"level", 2}});
    events.clear();
    Plot::_clearClass();
    // Neither the revert nor the prediction, which would have been due after a second, may bring
    // the record back.
    expectation.revert();
    client.advance(2);
    EXPECT_TRUE(Plot::GetAll().empty());
    // Clearing reports each deleted record but gives no class update.
    EXPECT_THAT(events, ElementsAre("deleted 1.3"));
}

TEST_F(SyncedDataTest, RegistrationMistakesAreErrors) {
    class Late final : public SyncedRecord<Late> {};
    // A type cannot be used before it is registered.
    EXPECT_THROW(Late::Get(1), ScriptError);
    SyncedData::_subclass("Late", "late", SyncMode::SyncManual);
    syncRecord("late", "1", {});
    // By now a record of this class exists that was not made as a Late, so the type comes too late
    // to take the class over.
    EXPECT_THROW(Late::_subclass("Late"), ScriptError);
    // The fixture has already given the server name plot to Plot, and a second class cannot claim
    // it.
    EXPECT_THROW(SyncedData::_subclass("Other", "plot", SyncMode::SyncManual), ScriptError);
}

} // namespace
} // namespace veldrane
