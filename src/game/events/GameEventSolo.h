#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "platform/app/ServerTime.h"

#include <optional>

namespace veldrane {

/// An event that the player takes part in alone.
class GameEventSolo final : public SyncedRecord<GameEventSolo> {
public:
    /// The kind of theme that names an event's hero summon.
    static constexpr std::string_view kThemeHeroSummon = "h";

    /// Those running now, in the province when one is given, in the events' own order.
    static std::vector<Ref<GameEventSolo>> GetRunningEvents(std::optional<int> /*provinceId*/ = {}) {
        NOT_BUILT("GameEventSolo::GetRunningEvents");
        return {};
    }
    /// `kind` is one of the `kIs…` numbers of GameEvents.
    static std::vector<Ref<GameEventSolo>> GetVisibleEventsOfType(int kind) {
        std::vector<Ref<GameEventSolo>> events = GetAll();
        std::erase_if(events, [kind](const Ref<GameEventSolo>& event) {
            return event->event_type() != kind || serverTime() < event->visible_ts() || event->end_ts() <= serverTime();
        });
        return events;
    }
    static Ref<GameEventSolo> GetFirstVisibleEvent(int kind) {
        const std::vector<Ref<GameEventSolo>> events = GetVisibleEventsOfType(kind);
        return events.empty() ? nullptr : events.front();
    }

    int event_id() const { return integer("event_id"_k); }
    int event_type() const { return integer("event_type"_k); }
    double visible_ts() const { return number("visible_ts"_k); }
    double start_ts() const { return number("start_ts"_k); }
    double end_ts() const { return number("end_ts"_k); }
    double getEndTime() const { return end_ts(); }
    bool isRunning() const { return start_ts() <= serverTime() && serverTime() < end_ts(); }
    /// The theme id that the event's themes give for that kind of theme.
    std::optional<int> getTheme(std::string_view /*themeType*/) const {
        NOT_BUILT("GameEventSolo::getTheme");
        return std::nullopt;
    }
};

} // namespace veldrane
