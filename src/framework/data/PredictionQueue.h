#pragma once

#include "base/Signal.h"
#include "base/Value.h"

#include <map>
#include <unordered_map>

namespace veldrane {

class SyncedData;

/// The pending predictions of all synced records, one each at most. It reads the server time afresh in every frame,
/// because that time can be corrected at any moment.
class PredictionQueue {
public:
    /// Tells one prediction of a record from its later ones.
    using Ticket = std::uint64_t;

    void schedule(SyncedData& record, double time, Value fields);
    void cancel(const SyncedData& record);
    /// Cancels only if that prediction is still the pending one.
    void cancel(const SyncedData& record, Ticket ticket);
    void clear();

    /// The pending prediction, if `fields` would change one of the fields that it is about.
    std::optional<Ticket> contradictedBy(const SyncedData& record, const Value& fields) const;
    /// What was predicted for the record, while its `_onPrediction` runs.
    Value dueFields(const SyncedData& record) const { return _due.record == &record ? _due.fields : Value(); }

private:
    struct Prediction {
        Ref<SyncedData> record;
        Value fields;
    };
    using Place = std::pair<double, Ticket>;

    void fireDue();

    std::map<Place, Prediction> _byTime;
    std::unordered_map<const SyncedData*, Place> _byRecord;
    Prediction _due;
    Ticket _lastTicket = 0;
    Connection _frame;
};

} // namespace veldrane
