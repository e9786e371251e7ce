#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

namespace rml {
class Document;
}
class GameEventRecord;

/// Opens an event's points page behind the loading screen, once its details are in, and closes that page when the
/// event is no longer visible.
class GameEventsDetailsController final : public Object {
public:
    static constexpr std::string_view kPointsDocument = "gameeventsv2_points.rml";
    static constexpr std::string_view kKingdomPointsDocument = "gameeventsv2_kvk_points.rml";

    GameEventsDetailsController(Ref<GameEventRecord> event, std::string eventType, Value provinceInfo);

    /// The heading of an event type; none for a type without one.
    static std::optional<std::string_view> HeadingTextKey(std::string_view eventType);
    static std::string_view PointsDocument(std::string_view eventType);
    /// The next event of that type to show: a visible or coming solo event, else the first active event.
    static Ref<GameEventRecord> GetNextEventByType(std::string_view eventType);

    /// Fetches the details; `callback` runs once they are in. A failed fetch takes the loading screen down and says
    /// so.
    void initialize(rml::Document* document, std::function<void()> callback);
    void uninitialize();
    /// Pushes the points page.
    void display();
    void handleEventTimerExpired();

    const Ref<GameEventRecord>& event() const { return _event; }
    const std::string& eventType() const { return _eventType; }
    /// The page that `display` pushed, while it lasts.
    Ref<rml::Document> page() const { return _page.lock(); }
    /// A controller for the next event of the same type, made when this one's page closed on expiry.
    const Ref<GameEventsDetailsController>& next() const { return _next; }

private:
    Ref<GameEventRecord> _event;
    std::string _eventType;
    Value _provinceInfo;
    Weak<rml::Document> _page;
    Ref<GameEventsDetailsController> _next;
    Connection _expiry;
};

} // namespace veldrane
