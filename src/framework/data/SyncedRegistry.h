#pragma once

#include "base/FunctionRef.h"
#include "base/Runtime.h"
#include "framework/data/PredictionQueue.h"
#include "framework/data/SyncedClass.h"

namespace veldrane {

/// Owns the synced classes and hands each of the server's deltas to its class.
class SyncedRegistry final : public Singleton<SyncedRegistry> {
public:
    ~SyncedRegistry();
    /// Declares the two classes that the framework itself reads: User and GameFeatureCohort.
    void init();

    /// Applies `{"<class key>": {"<record key>": {fields} or false}}`. What is malformed, unknown or throws is
    /// reported and skipped. Ordered classes go first, each with its class update; the other class updates come last.
    void apply(const Value& deltas);
    /// Holds back the class updates of whatever `changes` does until its end.
    void batch(FunctionRef<void()> changes);

    /// Takes what arrives from now until `endCensus` as every record of these server classes, which is what the answer
    /// to a fetch of them holds. Returns what to hand `endCensus`.
    std::uint64_t beginCensus(const std::vector<std::string>& serverKeys);
    /// Drops the records of those classes that came in nothing applied since, as if the server had deleted them, unless
    /// the client awaits a change of its own to them. Nothing is dropped if no update at all arrived.
    void endCensus(std::uint64_t id);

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
        std::uint64_t id = 0;
        std::vector<std::string> serverKeys;
        Value named = Value::map();
        bool heardAny = false;
    };

    bool isOrdered(std::string_view serverKey) const;
    void countNamed(std::string_view serverKey, const Value& records);
    SyncedClass* applyClass(std::string_view serverKey, const Value& records);
    void runClassUpdates();

    Table _classes;
    Table _byServerKey;
    std::vector<std::string> _orderedKeys;
    std::vector<SyncedClass*> _awaitingClassUpdate;
    int _batchDepth = 0;
    std::vector<Census> _censuses;
    std::uint64_t _lastCensus = 0;
    Newborn _newborn;
    PredictionQueue _predictions;
};

} // namespace veldrane
