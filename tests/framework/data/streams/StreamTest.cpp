/*
 * Runs data through streams of sources, pipes, pools and hubs and checks what ends up in the
 * sinks. Connecting alone moves nothing: pullAll or sendAll brings in the data that already
 * exists, and later changes then arrive by themselves until destroyChainUp cuts the chain. The
 * fixture's helpers turn a sink's storage into one string, so a single comparison covers both
 * content and order. The last tests cover logged misuse and listeners registered before their
 * record exists.
 */
#include "base/Json.h"
#include "framework/data/SyncedData.h"
#include "framework/data/streams/ListenerHelper.h"
#include "framework/data/streams/PipeHub.h"
#include "framework/data/streams/Pool.h"
#include "framework/data/streams/Sink.h"
#include "framework/data/streams/Source.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class StreamTest : public testing::Test {
protected:
    // Key and name are the same text, so a keyed sink's content can be read off from the names.
    static Value entry(std::string_view name, int rank) { return {{"key", name}, {"name", name}, {"rank", rank}}; }
    static bool byRank(const Value& a, const Value& b) { return a["rank"].number() < b["rank"].number(); }
    static Value nameOf(const Value& datum) { return datum["name"]; }

    /// The names in a sink, run together.
    static std::string names(const Ref<Sink>& sink) {
        // Reads the list part and then the keyed part, so one helper serves ordered and keyed
        // sinks alike.
        std::string result;
        for (const Value& item : sink->getStorage()->items())
            result += nameOf(item).text();
        for (const auto& [key, value] : sink->getStorage()->fields())
            result += nameOf(value).text();
        return result;
    }
    static std::string contents(const Ref<Sink>& sink) { return json::encode(sink->getStorage()->toTable()); }

    TestClient client;
    // Declared after client, because members are initialised in declaration order and the client
    // must exist first.
    SyncedClass& offers = SyncedData::_subclass("Offer", "offer", SyncMode::SyncManual);
};

TEST_F(StreamTest, AChainFollowsRecordsAndGatesUntilItIsDestroyed) {
    syncRecords(R"({"offer": {"1": {"name": "b", "rank": 2, "feature": "Sale"},
                              "2": {"name": "c", "rank": 3, "feature": "Gift"}}})");
    setFeature("Sale");
    const auto source = make<SyncedDataSource>(offers);
    const auto pool = make<FeaturePool>([](const Value& offer) { return offer["feature"].text(); });
    const auto sink = source->connect(pool)->connect(make<OrderedSink>(byRank, true));
    EXPECT_EQ(names(sink), "");
    // Only b arrives, since the Gift gate that c needs is still closed.
    sink->pullAll();
    EXPECT_EQ(names(sink), "b");

    syncRecord("offer", "3", {{"name", "a"}, {"rank", 1}, {"feature", "Sale"}});
    setFeature("Gift");
    // Opening Gift releases c, and the sink sorts by rank: a is 1, b is 2, c is 3.
    EXPECT_EQ(names(sink), "abc");
    deleteRecord("offer", "1");
    // Closing a gate takes out data already delivered: b went with its record, a goes now, and c
    // stays.
    setFeature("Sale", false);
    EXPECT_EQ(names(sink), "c");
    setFeature("Sale");
    EXPECT_EQ(names(sink), "ac");

    const Connection listening = sink->getStorage()->addListener([] {});
    sink->destroyChainUp();
    // A second call on a chain already cut must do no harm.
    sink->destroyChainUp();
    syncRecord("offer", "4", {{"name", "d"}, {"rank", 4}, {"feature", "Sale"}});
    setFeature("Gift", false);
    // The sink keeps what it held when the chain was cut, but listeners on its storage are
    // disconnected.
    EXPECT_EQ(names(sink), "ac");
    EXPECT_FALSE(listening.connected());
}

TEST_F(StreamTest, FiltersAndMappingsDecideWhatTravels) {
    const auto head = make<Pipe>();
    const auto isLow = [](const Value& datum) { return datum["rank"].number() < 5; };
    const auto lenient = head->filter(isLow)->connect(make<KeySink>());
    // With true, a datum that fails the test is sent on as a removal instead of being ignored. The
    // later a with rank 9 therefore takes the earlier a out of strict, while lenient keeps it.
    const auto strict = head->filter(isLow, true)->connect(make<KeySink>());
    // Returning nil stops a datum, so removals never get through and b stays in this sink.
    const auto addOnly = head->map([](const Value& datum, bool isRemove) { return isRemove ? Value() : datum; })
                             ->connect(make<KeySink>());

    head->add(entry("a", 1));
    head->add(entry("b", 1));
    head->add(entry("a", 9));
    head->remove(entry("b", 1));
    EXPECT_EQ(names(lenient) + "|" + names(strict) + "|" + names(addOnly), "a||ab");
}

TEST_F(StreamTest, APoolWatchesEachDatumOnceAndUntilItLeaves) {
    int watches = 0;
    const auto pool = make<Pool>([](const Value& datum) { return datum["shown"].truthy(); },
                                 [&](const Value& datum, std::function<void()> retest) {
                                     ++watches;
                                     // Handing back the connection lets the pool end the watch
                                     // when the datum leaves.
                                     return datum.as<Watcher>()->addListener(std::move(retest));
                                 });
    const auto sink = pool->connect(make<KeySink>());
    const auto datum = make<Watcher>(entry("a", 1));
    pool->add(datum);
    // Adding the same datum again must not start a second watch, which the count at the end
    // confirms.
    pool->add(datum);
    datum->set("shown", true);
    EXPECT_EQ(names(sink), "a");
    pool->remove(datum);
    // shown is still true here, so a watch left running would retest the datum and send it to the
    // sink again.
    datum->set("rank", 2);
    EXPECT_EQ(names(sink), "");
    EXPECT_EQ(watches, 1);
}

TEST_F(StreamTest, ASyncedPoolRetestsItsOwnDatumWhenTheRecordBehindItChanges) {
    // The test reads the record and not the datum, which has no stock of its own. A change to the
    // record must therefore trigger the retest.
    const auto inStock = [&](const Value& datum) { return Value(offers.Get(nameOf(datum).text()))["stock"].truthy(); };
    // Tells the pool which record stands behind a datum, so that it knows whose changes to follow.
    const auto behind = [&](const Value& datum) { return SyncedDataPool::ModelInfo{offers, nameOf(datum).text()}; };
    const auto sink = make<Source>(Value::list({entry("a", 1), entry("b", 2)}))
                          ->connect(make<SyncedDataPool>(inStock, behind))
                          ->connect(make<KeySink>());
    sink->pullAll();
    // Record c has no datum in the pool, so it adds nothing to the sink.
    syncRecords(R"({"offer": {"a": {"stock": 1}, "b": {"stock": 1}, "c": {"stock": 1}}})");
    EXPECT_EQ(names(sink), "ab");
    // A falsy stock and false in place of the whole record both take the datum out.
    syncRecords(R"({"offer": {"a": {"stock": false}, "b": false}})");
    EXPECT_EQ(names(sink), "");
    sink->destroyChainUp();
    syncRecord("offer", "a", {{"stock", 1}});
    EXPECT_EQ(names(sink), "");
}

TEST_F(StreamTest, AHubMergesItsBranches) {
    const auto balances = make<Watcher>(Value{{"gold", 5}});
    const auto amounts = make<WatcherSource>(balances, [](const Value& amount, const Value&) { return amount; });
    const auto tenfold = [] { return make<Pipe>([](const Value& datum) { return datum.number() * 10; }); };
    // Each branch is a chain of its own. The first yields the amounts as they are, the second
    // turns 1 into 10.
    const auto sink =
        make<PipeHub>(std::vector<PipeHub::Branch>{{amounts}, {make<Source>(Value::list({1})), tenfold()}})
            ->connect(make<OrderedSink>());
    sink->pullAll();
    balances->set("wood", 7);
    // Setting gold to nil withdraws the 5 sent for it, which leaves wood's 7 and the other
    // branch's 10.
    balances->set("gold", {});
    EXPECT_EQ(contents(sink), "[7,10]");

    // These branches begin with pipes instead of sources, so the hub feeds its input to both: 7
    // arrives as 7 and as 70.
    const auto fanned = amounts->connect(make<PipeHub>(std::vector<PipeHub::Branch>{{make<Pipe>()}, {tenfold()}}))
                            ->connect(make<OrderedSink>());
    amounts->sendAll();
    fanned->destroyChainUp();
    balances->set("ore", 1);
    EXPECT_EQ(contents(fanned), "[7,70]");
}

TEST_F(StreamTest, OrderedSinksTreatEquivalentDataByTheirRules) {
    const auto plain = make<OrderedSink>(byRank);
    const auto unique = make<OrderedSink>(byRank, true);
    for (const Value& datum : {entry("z", 3), entry("a", 2), entry("y", 1), entry("b", 2), entry("c", 2)}) {
        plain->add(datum);
        unique->add(datum);
    }
    // Without the unique flag a newcomer goes in front of its equals, so rank 2 reads c, b, a.
    // With it, the newcomer replaces its equal and only c remains.
    EXPECT_EQ(names(plain) + "|" + names(unique), "ycbaz|ycz");
    plain->remove(entry("x", 7));
    // Removal goes by the ordering and not by name: x with rank 2 takes out a, b and c, whereas
    // rank 7 above matched nothing.
    plain->remove(entry("x", 2));
    EXPECT_EQ(names(plain), "yz");
}

TEST_F(StreamTest, AnOrderedKeySinkReplacesInPlaceAndStillRemovesByKey) {
    const auto sink = make<OrderedKeySink>(byRank);
    for (const Value& datum : {entry("a", 1), entry("b", 2), entry("c", 3), entry("a", 9)})
        sink->add(datum);
    // The second a takes over the slot of the first without being sorted again, although its rank
    // is now 9.
    EXPECT_EQ(names(sink), "abc");
    EXPECT_EQ(sink->getStorage()->at(0)["rank"].integer(), 9);
    // Found by key, as neither the rank given (5) nor the slot's place in the order would lead to
    // it.
    sink->remove(entry("a", 5));
    sink->add(entry("a", 4));
    EXPECT_EQ(names(sink), "bca");
}

TEST_F(StreamTest, AGroupLivesAsLongAsItHasData) {
    const auto group =
        make<SinkGroup>([](const Value& datum) { return datum["rank"]; }, [](const Value&) { return make<KeySink>(); });
    for (const Value& datum : {entry("a", 1), entry("b", 1), entry("c", 2)})
        group->add(datum);
    group->remove(entry("c", 2));
    // Removing from a group that does not exist must not create one, or the count would be 2.
    group->remove(entry("x", 3));
    EXPECT_EQ(group->getSinkMap()->count(), 1u);
    // The numeric rank 1 is looked up as the text "1".
    EXPECT_EQ(names(group->getSinkMap()->get("1").as<Sink>()), "ab");
}

TEST_F(StreamTest, ANestedGroupOutlivesItsFirstRemoval) {
    const auto byName = [](const Value&) {
        return make<SinkGroup>(nameOf, [](const Value&) { return make<KeySink>(); });
    };
    const auto group = make<SinkGroup>([](const Value& datum) { return datum["rank"]; }, byName);
    group->add(entry("a", 1));
    group->add(entry("b", 1));
    group->remove(entry("a", 1));
    // The inner group for rank 1 still holds b, so the outer group must not drop it when a leaves.
    EXPECT_FALSE(group->isEmpty());
    group->remove(entry("b", 1));
    EXPECT_TRUE(group->isEmpty());
}

TEST_F(StreamTest, MisuseIsLogged) {
    // The messages have to be announced before the calls that log them.
    for (const char* line : {"No IMPL.", "Sink is the end of a stream", "trying to add nil object",
                             "trying to remove nil object", "no valid key while inserting 3", "listenerData listener."})
        client.expectLog(line);
    const auto sink = make<KeySink>();
    make<Pipe>()->connect(make<Source>());
    EXPECT_FALSE(sink->connect(make<Pipe>()));
    sink->add({});
    sink->remove({});
    // A bare number has no key field, so a keyed sink refuses it and stays empty.
    sink->add(3);
    EXPECT_TRUE(sink->isEmpty());
    EXPECT_FALSE(
        ListenerHelper::RegisterSyncedDataListener(offers, {.getObj = [] { return nullptr; }, .listener = {}}));
}

TEST_F(StreamTest, APendingListenerWaitsForItsRecord) {
    std::string heard;
    const auto listenTo = [&](const char* key) {
        // The object is given as a function because the record may not exist yet and has to be
        // looked up later.
        return ListenerHelper::RegisterSyncedDataListener(
            offers, {.getObj = [=, this] { return offers.Get(key); },
                     .listener = [&](SyncedData& offer) { heard += offer.key(); }});
    };
    syncRecord("offer", "a", {});
    Connection present = listenTo("a");
    const Connection pending = listenTo("b");
    // Cancelled while still waiting, so c must stay silent when its record appears.
    listenTo("c").disconnect();
    EXPECT_EQ(heard, "");

    // The present record a reports its update and the pending b its arrival; registration itself
    // reported nothing.
    syncRecords(R"({"offer": {"a": {}, "b": {}, "c": {}}})");
    present.disconnect();
    syncRecords(R"({"offer": {"a": {}, "b": {}}})");
    EXPECT_EQ(heard, "abb");

    // Deletion is silent; the return and the update that follows add one b each.
    deleteRecord("offer", "b");
    syncRecord("offer", "b", {});
    syncRecord("offer", "b", {{"stock", 1}});
    EXPECT_EQ(heard, "abbbb") << "a record that comes back is listened to again";
}

} // namespace
} // namespace veldrane
