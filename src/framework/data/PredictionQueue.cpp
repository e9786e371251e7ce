/*
 * Runs a record's `_onPrediction` in the Timers phase once the server time has reached the
 * predicted time. `_byTime` orders the predictions by time and then by ticket, and `_byRecord`
 * leads from a record to its place there, so the two maps have to change together.
 */
#include "framework/data/PredictionQueue.h"

#include "base/Errors.h"
#include "framework/data/SyncedData.h"
#include "platform/app/Application.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

void PredictionQueue::schedule(SyncedData& record, double time, Value fields) {
    // The emplace calls below do not overwrite, so an older place would otherwise stay in
    // `_byRecord`.
    cancel(record);
    // NaN would break the order of the map, so scheduling one just cancels what was pending.
    if (std::isnan(time))
        return;
    const Place place{time, ++_lastTicket};
    _byTime.emplace(place, Prediction{&record, std::move(fields)});
    _byRecord.emplace(&record, place);
    if (!_frame)
        _frame = platform::Application::GetInstance().onPhase(platform::FramePhase::Timers, [this] { fireDue(); });
}

void PredictionQueue::cancel(const SyncedData& record) {
    if (const auto pending = _byRecord.extract(&record))
        _byTime.erase(pending.mapped());
}

void PredictionQueue::cancel(const SyncedData& record, Ticket ticket) {
    if (const auto pending = _byRecord.find(&record); pending != _byRecord.end() && pending->second.second == ticket)
        cancel(record);
}

void PredictionQueue::clear() {
    _byRecord.clear();
    _byTime.clear();
}

std::optional<PredictionQueue::Ticket> PredictionQueue::contradictedBy(const SyncedData& record,
                                                                       const Value& fields) const {
    const auto pending = _byRecord.find(&record);
    if (pending == _byRecord.end())
        return std::nullopt;
    for (const auto& [key, predicted] : _byTime.at(pending->second).fields.fields()) {
        const Value sent = fields[key];
        const Value held = record.field(key);
        // Two values that are both not truthy count as equal, and a field that was not sent
        // contradicts nothing.
        if (sent.isPresent() && (sent.truthy() || held.truthy()) && !deepEqual(sent, held))
            return pending->second.second;
    }
    return std::nullopt;
}

void PredictionQueue::fireDue() {
    // Listed first, so that what a hook predicts for a past time waits for the next frame.
    const double now = serverTime();
    std::vector<Place> due;
    for (auto next = _byTime.begin(); next != _byTime.end() && next->first.first <= now; ++next)
        due.push_back(next->first);

    for (const Place& place : due) {
        // A hook that ran earlier in this loop may have cancelled or rescheduled this prediction;
        // its old place is then gone.
        auto pending = _byTime.extract(place);
        if (!pending)
            continue;
        _due = std::move(pending.mapped());
        // Erased before the hook runs: doing it afterwards would drop a prediction that the hook
        // has just scheduled for the same record.
        _byRecord.erase(_due.record.get());
        protect([this] { _due.record->_onPrediction(); });
        _due = {};
    }
}

} // namespace veldrane
