#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

/// An event that the player takes part in alone.
class GameEventSolo final : public SyncedRecord<GameEventSolo> {
public:
    /// `kind` is one of the `kIs…` numbers of GameEvents.
    static std::vector<Ref<GameEventSolo>> GetVisibleEventsOfType(int kind) {
        std::vector<Ref<GameEventSolo>> events = GetAll();
        std::erase_if(events, [kind](const Ref<GameEventSolo>& event) {
            return event->integer("type"_k) != kind || serverTime() < event->visible_ts() ||
                   event->end_ts() <= serverTime();
        });
        return events;
    }
    static Ref<GameEventSolo> GetFirstVisibleEvent(int kind) {
        const std::vector<Ref<GameEventSolo>> events = GetVisibleEventsOfType(kind);
        return events.empty() ? nullptr : events.front();
    }

    int event_id() const { return integer("event_id"_k); }
    double visible_ts() const { return number("visible_ts"_k); }
    double start_ts() const { return number("start_ts"_k); }
    double end_ts() const { return number("end_ts"_k); }
    double getEndTime() const { return end_ts(); }
    bool isRunning() const { return start_ts() <= serverTime() && serverTime() < end_ts(); }
};

} // namespace veldrane
