#pragma once

#include "base/Sort.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veldrane {

/// The part of BatchUpdater that keeps time.
class BatchUpdaterBase {
public:
    static constexpr double FRAME_PERCENTAGE = 0.1;

    /// The default budget of a run, in seconds of processor time.
    double getBatchDuration() const { return _batchDuration; }

protected:
    BatchUpdaterBase(std::optional<double> batchDuration, int minUpdate);

    double deadline(std::optional<double> budget) const;
    bool mayContinue(double deadline, int callsMade) const;

private:
    double _batchDuration;
    int _minUpdate;
};

/// Keeps the newest update of each key, and applies as many in each run as fit into a budget of processor time.
template <class Key, class Data> class BatchUpdater : public BatchUpdaterBase {
public:
    /// Returns whether the update was applied; if not, it is offered again in later runs.
    using Callback = std::function<bool(const Data& data, const Key& key)>;
    /// Whether `a` is less urgent than `b`.
    using Priority = std::function<bool(const Key& a, const Key& b)>;

    /// The budget defaults to a tenth of a frame. Each run makes `minUpdate` calls even when its budget is spent.
    explicit BatchUpdater(Callback callback, std::optional<double> batchDuration = {}, int minUpdate = 0)
        : BatchUpdaterBase(batchDuration, minUpdate), _callback(std::move(callback)) {}

    void add(Key key, Data data) { _pending.insert_or_assign(std::move(key), Update{std::move(data), ++_updates}); }
    void removeAll() { _pending.clear(); }
    bool isEmpty() const { return _pending.empty(); }

    void runOnce(std::optional<double> budget = {}, const Priority& priority = {}) {
        if (_pending.empty())
            return;
        const double end = deadline(budget);
        std::vector<Key> keys;
        for (const auto& [key, update] : _pending)
            keys.push_back(key);
        if (priority)
            stableSort(keys, priority);
        for (int calls = 0; !keys.empty() && mayContinue(end, calls); keys.pop_back())
            calls += offer(keys.back());
    }

private:
    struct Update {
        Data data;
        std::uint64_t serial;
    };

    /// The callback may add and remove updates, also of this key; what it adds stays pending.
    bool offer(const Key& key) {
        auto found = _pending.find(key);
        if (found == _pending.end())
            return false;
        const Update update = found->second;
        if (_callback(update.data, key)) {
            found = _pending.find(key);
            if (found != _pending.end() && found->second.serial == update.serial)
                _pending.erase(found);
        }
        return true;
    }

    Callback _callback;
    std::map<Key, Update> _pending;
    std::uint64_t _updates = 0;
};

} // namespace veldrane
