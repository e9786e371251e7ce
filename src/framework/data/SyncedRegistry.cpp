/*
 * Routes the server's deltas by class key to their SyncedClass, ordered classes first and the rest
 * afterwards, and delays most class updates until the outermost batch ends. A census runs
 * alongside: beginCensus() lists the classes, countFromHere() starts the counting, applyClass()
 * and countHeard() note the records named, and endCensus() drops those that went unnamed. Message
 * numbers kept by noteHeard() spare a record that a later message brought ahead of the answer.
 */
#include "framework/data/SyncedRegistry.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/ScopeExit.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/User.h"

#include <algorithm>

namespace veldrane {

namespace {

SyncedClass* asClass(const Value& stored) {
    return static_cast<SyncedClass*>(stored.object());
}

/// A table without items, so a map of records or an empty list.
bool hasNoItems(const Value& value) {
    return value.isTable() && value.size() == 0;
}

} // namespace

SyncedRegistry::~SyncedRegistry() {
    // Predictions go first, while the classes and their records are still there.
    _predictions.clear();
    for (const auto& [name, stored] : _classes.fields())
        asClass(stored)->dropEverything();
}

void SyncedRegistry::init() {
    User::_subclass("User", "user", SyncMode::SyncRequired);
    GameFeatureCohort::_subclass("GameFeatureCohort", "GameFeatureCohort", SyncMode::SyncRequired);
}

void SyncedRegistry::apply(const Value& deltas, std::int64_t seq) {
    if (deltas.isAbsent())
        return;
    if (!hasNoItems(deltas)) {
        log::error("Synced data: skipping an update that is not a map of classes");
        return;
    }
    if (seq > 0)
        noteHeard(deltas, seq);
    // An empty map of deltas does not count as hearing, so an answer that brought nothing cannot
    // make endCensus() drop every record.
    for (Census& census : _censuses)
        census.heardAny = census.heardAny || (census.counting && !deltas.empty());
    batch([&] {
        for (const std::string& serverKey : _orderedKeys) {
            const Value records = deltas[serverKey];
            bool whole = false;
            SyncedClass* applied = records.isPresent() ? applyClass(serverKey, records, whole) : nullptr;
            // A fetched class hears of the records that the fetch leaves out before its class update, as the others do.
            if (applied && whole)
                _orderedAfterCensus.push_back(applied);
            else if (applied)
                applied->runClassUpdate();
        }
        for (const auto& [serverKey, records] : deltas.fields()) {
            bool whole = false;
            if (!isOrdered(serverKey))
                applyClass(serverKey, records, whole);
        }
    });
}

// Nested calls only raise the depth. If `changes` throws, the depth still comes down, but the
// updates stay queued for the next outermost batch.
void SyncedRegistry::batch(FunctionRef<void()> changes) {
    ++_batchDepth;
    const ScopeExit leave([this] { --_batchDepth; });
    changes();
    // Runs before `leave` lowers the depth, so a batch() that a class update starts sees depth 2
    // and leaves its updates to the run already under way.
    if (_batchDepth == 1)
        runClassUpdates();
}

void SyncedRegistry::beginCensus(const std::vector<std::string>& serverKeys) {
    Census& census = _censuses.emplace_back(Census{.serverKeys = serverKeys});
    // The empty map marks the class as part of the census: countNamed() passes over a class whose
    // entry is absent.
    for (const std::string& serverKey : serverKeys)
        census.named.set(serverKey, Value::map());
}

void SyncedRegistry::countFromHere(std::int64_t seq) {
    for (Census& census : _censuses) {
        census.counting = true;
        census.answeredAt = seq;
    }
}

void SyncedRegistry::countHeard(const Value& deltas) {
    if (!hasNoItems(deltas))
        return;
    for (Census& census : _censuses)
        census.heardAny = census.heardAny || (census.counting && !deltas.empty());
    for (const auto& [serverKey, records] : deltas.fields())
        if (hasNoItems(records))
            countNamed(serverKey, records);
}

void SyncedRegistry::endCensus() {
    // The list is emptied before the drops, so that deltas applied by a class update that they
    // trigger meet none of these censuses.
    for (const Census& census : std::exchange(_censuses, {}))
        dropUnnamed(census);
}

void SyncedRegistry::dropUnnamed(const Census& census) {
    if (!census.heardAny)
        return;
    batch([&] {
        for (const std::string& serverKey : census.serverKeys) {
            SyncedClass* ofClass = findByServerKey(serverKey);
            const Value named = census.named[serverKey];
            // Walks a list of its own that holds a Ref to each record, so the drops below cannot
            // pull a record away mid-loop. An undeclared class gives an empty list.
            for (const Ref<SyncedData>& record : ofClass ? ofClass->GetAll() : std::vector<Ref<SyncedData>>{}) {
                // With `answeredAt` 40, an unnamed record last heard in message 42 stays, and one
                // last heard in 40 or 38 goes, unless the client expects a change to it.
                if (named[record->key()] || ofClass->expectationsOf(record->key()) ||
                    heardAfter(serverKey, record->key(), census.answeredAt))
                    continue;
                log::warning("Synced data %s: dropping record %s, which the server no longer has", ofClass->name(),
                             record->key());
                // The same call as for a deletion by the server, guarded one record at a time so
                // that a throw does not spare the rest.
                protect([&] { ofClass->apply(record->key(), false); });
            }
        }
    });
}

void SyncedRegistry::noteHeard(const Value& deltas, std::int64_t seq) {
    for (const auto& [serverKey, records] : deltas.fields()) {
        if (!hasNoItems(records))
            continue;
        auto& ofClass = _heardAt[std::string(serverKey)];
        for (const auto& [key, fields] : records.fields())
            ofClass[std::string(key)] = seq;
    }
}

bool SyncedRegistry::heardAfter(std::string_view serverKey, std::string_view key, std::int64_t seq) const {
    // A fetch without a number has nothing to compare with, so no record counts as heard later.
    if (seq <= 0)
        return false;
    const auto ofClass = _heardAt.find(serverKey);
    if (ofClass == _heardAt.end())
        return false;
    const auto heard = ofClass->second.find(key);
    return heard != ofClass->second.end() && heard->second > seq;
}

std::vector<std::string> SyncedRegistry::classKeys(SyncMode mode) const {
    std::vector<std::string> keys;
    for (const std::string& serverKey : _orderedKeys) {
        if (const SyncedClass* ordered = findByServerKey(serverKey); ordered && ordered->mode() == mode)
            keys.push_back(serverKey);
    }
    for (const auto& [serverKey, stored] : _byServerKey.fields()) {
        if (asClass(stored)->mode() == mode && !isOrdered(serverKey))
            keys.push_back(serverKey);
    }
    return keys;
}

SyncedClass& SyncedRegistry::classNamed(std::string_view className) {
    if (!_classes.has(className))
        _classes.set(className, make<SyncedClass>(std::string(className)));
    return *findClass(className);
}

SyncedClass* SyncedRegistry::findClass(std::string_view className) const {
    return asClass(_classes.get(className));
}

SyncedClass* SyncedRegistry::findByServerKey(std::string_view serverKey) const {
    return asClass(_byServerKey.get(serverKey));
}

bool SyncedRegistry::isOrdered(std::string_view serverKey) const {
    return std::ranges::find(_orderedKeys, serverKey) != _orderedKeys.end();
}

SyncedClass* SyncedRegistry::applyClass(std::string_view serverKey, const Value& records, bool& whole) {
    SyncedClass* target = findByServerKey(serverKey);
    if (!target) {
        log::warning("Synced data: skipping unknown class %s", serverKey);
        return nullptr;
    }
    if (!hasNoItems(records)) {
        log::error("Synced data %s: skipping records that are not a map", target->name());
        return nullptr;
    }
    // Counted before any record is applied: the class has to be told whether its records are
    // whole, and a record that throws still counts as named, so the census will not drop it.
    whole = countNamed(serverKey, records);
    for (const Field& record : records.fields())
        protect([&] { target->apply(record.key, record.value, whole); });
    return target;
}

bool SyncedRegistry::countNamed(std::string_view serverKey, const Value& records) {
    bool counted = false;
    for (Census& census : _censuses) {
        Value named = census.named[serverKey];
        if (!census.counting || named.isAbsent())
            continue;
        counted = true;
        // A deletion takes the name back out: `{"7": {...}, "8": false}` leaves 7 named and 8
        // unnamed, even if an earlier delta had named 8.
        for (const auto& [key, fields] : records.fields())
            named.set(key, fields.isBool() && !fields.truthy() ? Value() : Value(true));
    }
    return counted;
}

// Ordered updates held back for a census run here, after its drops when apply() and endCensus()
// share one outer batch().
void SyncedRegistry::runClassUpdates() {
    // Ordered classes still go ahead of the rest when their update waited for a census.
    for (SyncedClass* ordered : std::exchange(_orderedAfterCensus, {}))
        ordered->runClassUpdate();
    // A class update may change further classes, which join the end of the list.
    for (std::size_t i = 0; i < _awaitingClassUpdate.size(); ++i)
        _awaitingClassUpdate[i]->runClassUpdate();
    _awaitingClassUpdate.clear();
}

} // namespace veldrane
