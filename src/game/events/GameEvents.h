#pragma once

#include "framework/data/SyncedData.h"
#include "game/events/GameEventsHelper.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

/// A timed game event.
class GameEvents final : public SyncedRecord<GameEvents> {
public:
    static constexpr std::string_view kGameEventsUpdatedNotification = "GameEventsUpdatedNotification";
    static constexpr std::string_view kEventTypeMarket = "market";
    static constexpr std::string_view kEventTypeProvince = "province";
    static constexpr int kIsCityMarketEvent = 11;
    static constexpr std::string_view longBannerDefault = "event_banner_any.png";
    static constexpr std::string_view shortBannerDefault = "events_any_icon.png";

    struct Visible {
        std::vector<Ref<GameEvents>> events;
        /// Until the next one shows.
        std::optional<double> countdown;
    };

    /// The event icon of the heads-up display.
    static void showEventIcons() { GameEventsHelper::ShowGameEventIcons(); }
    static void hideEventIcons() { GameEventsHelper::HideGameEventIcons(); }

    static Visible GetVisibleEventOrCountdown(std::string_view type) {
        Visible visible;
        for (const Ref<GameEvents>& event : GetAll()) {
            if (event->text("event_type"_k) != type || event->end_time() <= serverTime())
                continue;
            if (const double wait = event->first_visible() - serverTime(); wait <= 0)
                visible.events.push_back(event);
            else
                visible.countdown = std::min(wait, visible.countdown.value_or(wait));
        }
        return visible;
    }

    /// The first event of that type that has begun and not yet ended; empty when there is none.
    static Ref<GameEvents> getFirstActiveEventByType(std::string_view type) {
        const double now = serverTime();
        for (const Ref<GameEvents>& event : GetAll()) {
            if (event->text("event_type"_k) == type && event->start_time() < now && event->end_time() > now)
                return event;
        }
        return {};
    }

    int event_id() const { return integer("event_id"_k); }
    double first_visible() const { return number("first_visible"_k); }
    double start_time() const { return number("start_time"_k); }
    double end_time() const { return number("end_time"_k); }
};

} // namespace veldrane
