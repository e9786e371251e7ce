#pragma once

#include "base/Signal.h"
#include "framework/data/SyncedClass.h"
#include "framework/data/streams/Pipe.h"

#include <map>
#include <unordered_map>

namespace veldrane {

/// A filter that tests a datum again whenever it, or what the test reads, changes.
class Pool : public Filter {
public:
    /// Arranges for `retest` to be called on each such change.
    using Watch = std::function<Connection(const Value& datum, std::function<void()> retest)>;

    /// A subclass that overrides the two listener operations needs no `watch`.
    explicit Pool(Test test, Watch watch = {}) : Filter(std::move(test), true), _watch(std::move(watch)) {}

    void add(const Value& datum) override;
    void remove(const Value& datum) override;
    void pullAll(Receiver receiver) override;
    /// Also disconnects the downstreams.
    void shutdown() override;

protected:
    virtual void _addListener(const Value& datum);
    virtual void _removeListener(const Value& datum);
    void retest(const Value& datum) { Filter::add(datum); }

private:
    struct IdentityHash {
        std::size_t operator()(const Value& datum) const;
    };

    Watch _watch;
    std::unordered_map<Value, Connection, IdentityHash> _listening;
};

/// Passes a datum while its feature gate is on.
class FeaturePool : public Pool {
public:
    using FeatureOf = std::function<std::string(const Value& datum)>;
    /// Has the last word on a datum, given the state of its gate.
    using ExtraTest = std::function<bool(const Value& datum, bool featureIsOn)>;

    explicit FeaturePool(FeatureOf featureOf, ExtraTest extraTest = {});
};

/// Tests a datum again whenever the synced record behind it is created or changed, and removes it when that is deleted.
class SyncedDataPool : public Pool {
public:
    struct ModelInfo {
        SyncedClass& model;
        std::string key;
    };
    using ModelInfoOf = std::function<ModelInfo(const Value& datum)>;

    /// Passes everything.
    SyncedDataPool();
    /// Without `modelInfoOf`, the data are the synced records themselves.
    explicit SyncedDataPool(Test test, ModelInfoOf modelInfoOf = {})
        : Pool(std::move(test)), _modelInfoOf(std::move(modelInfoOf)) {}

    /// Leaves the downstreams connected.
    void shutdown() override { _models.clear(); }

protected:
    void _addListener(const Value& datum) override;
    void _removeListener(const Value& datum) override;

private:
    struct WatchedModel {
        std::unordered_map<std::string, Value> dataByKey;
        Connection listening;
    };

    ModelInfo modelInfo(const Value& datum) const;
    void _modelCallback(const SyncedClass& model, const SyncedClass::Notice& notice);

    ModelInfoOf _modelInfoOf;
    std::map<const SyncedClass*, WatchedModel> _models;
};

} // namespace veldrane
