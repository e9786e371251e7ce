#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

/// An event that the player takes part in alone.
class GameEventSolo final : public SyncedRecord<GameEventSolo> {
public:
    /// `kind` is one of the `kIs…` numbers of GameEvents.
    static Ref<GameEventSolo> GetFirstVisibleEvent(int kind) {
        for (const Ref<GameEventSolo>& event : GetAll()) {
            if (event->integer("type"_k) == kind && event->visible_ts() <= serverTime() &&
                serverTime() < event->end_ts())
                return event;
        }
        return {};
    }

    int event_id() const { return integer("event_id"_k); }
    double visible_ts() const { return number("visible_ts"_k); }
    double start_ts() const { return number("start_ts"_k); }
    double end_ts() const { return number("end_ts"_k); }
};

} // namespace veldrane
