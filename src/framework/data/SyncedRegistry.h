#pragma once

#include "base/FunctionRef.h"
#include "base/Runtime.h"
#include "framework/data/PredictionQueue.h"
#include "framework/data/SyncedClass.h"

#include <cstdint>
#include <map>

namespace veldrane {

/// Owns the synced classes and hands each of the server's deltas to its class.
class SyncedRegistry final : public Singleton<SyncedRegistry> {
public:
    ~SyncedRegistry();
    /// Declares the two classes that the framework itself reads: User and GameFeatureCohort.
    void init();

    /// Applies `{"<class key>": {"<record key>": {fields} or false}}`. What is malformed, unknown or throws is
    /// reported and skipped. Ordered classes go first, each with its class update (which waits for the drops of a
    /// census that counts the class); the other class updates come last. `seq` is the number of the server's message
    /// that brought them, when it had one.
    void apply(const Value& deltas, std::int64_t seq = 0);
    /// Holds back the class updates of whatever `changes` does until its end.
    void batch(FunctionRef<void()> changes);

    /// Takes the deltas that arrive until `endCensus` as every record of these server classes, as the answer to a fetch
    /// of them holds, and each of those records as whole: a field that it leaves out is no longer on the server. The
    /// request's callback calls it, and the net ends it once that answer's messages are in.
    void beginCensus(const std::vector<std::string>& serverKeys);
    /// Whether a census waits for its records.
    bool isTakingCensus() const { return !_censuses.empty(); }
    /// The census counts the deltas from here on. An answer carries older messages that the client has not yet heard
    /// before the records of the fetch, and those name only what changed. `seq` numbers the fetch's own message: a
    /// record that a later message named, which the client heard first, changed after the server answered, and stays.
    void countFromHere(std::int64_t seq = 0);
    /// Counts the records that these deltas name, which the client has applied already, as when the real-time channel
    /// brought the answer's own message first.
    void countHeard(const Value& deltas);
    /// Drops the records of those classes that the deltas since did not name, as if the server had deleted them, unless
    /// the client awaits a change of its own to them. Drops nothing if no delta at all arrived, as when an answer
    /// spoilt on its way brings no records.
    void endCensus();

    /// The server keys to fetch in that phase of the login, ordered classes first.
    std::vector<std::string> classKeys(SyncMode mode) const;
    void registerOrderedClasses(std::vector<std::string> serverKeys) { _orderedKeys = std::move(serverKeys); }

    /// Made on first mention.
    SyncedClass& classNamed(std::string_view className);
    SyncedClass* findClass(std::string_view className) const;
    SyncedClass* findByServerKey(std::string_view serverKey) const;

private:
    friend class SyncedClass;
    friend class SyncedData;

    /// What the constructor of the record being made needs to know.
    struct Newborn {
        SyncedClass* owner = nullptr;
        std::string_view key;
    };

    /// The keys of the records named since a census began, by server class key.
    struct Census {
        std::vector<std::string> serverKeys;
        Value named = Value::map();
        bool counting = false;
        bool heardAny = false;
        /// The number of the fetch's own message, or 0.
        std::int64_t answeredAt = 0;
    };

    bool isOrdered(std::string_view serverKey) const;
    /// Returns whether a census counts the class, whose records then arrive whole.
    bool countNamed(std::string_view serverKey, const Value& records);
    void dropUnnamed(const Census& census);
    /// Keeps, for each record that the deltas name, the number of the message that brought them.
    void noteHeard(const Value& deltas, std::int64_t seq);
    /// Whether a numbered message after `seq` named the record.
    bool heardAfter(std::string_view serverKey, std::string_view key, std::int64_t seq) const;
    /// Sets `whole` when a census counts the class.
    SyncedClass* applyClass(std::string_view serverKey, const Value& records, bool& whole);
    void runClassUpdates();

    Table _classes;
    Table _byServerKey;
    std::vector<std::string> _orderedKeys;
    std::vector<SyncedClass*> _awaitingClassUpdate;
    /// Ordered classes whose records a census counted, in their order; their updates wait for its drops.
    std::vector<SyncedClass*> _orderedAfterCensus;
    int _batchDepth = 0;
    std::vector<Census> _censuses;
    /// By server class key, then record key: the number of the last message that named the record.
    std::map<std::string, std::map<std::string, std::int64_t, std::less<>>, std::less<>> _heardAt;
    Newborn _newborn;
    PredictionQueue _predictions;
};

} // namespace veldrane
