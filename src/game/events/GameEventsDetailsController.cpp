/*
 * Carries one game event from the fetch of its details, through the page that shows them, to its
 * end. `initialize` subscribes to timer expiry and starts the fetch, `display` pushes the page and
 * remembers it weakly, and `handleEventTimerExpired` looks at both the event and that page to
 * decide what closes. The static helpers work from the type string and touch no controller state.
 * `initialize` does not call `display` itself, so showing the page is left to the caller.
 */
#include "game/events/GameEventsDetailsController.h"

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavStackScene.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/Document.h"

#include <array>
#include <utility>

namespace veldrane {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> EVENT_TYPE_TO_HEADING_TEXT_KEYS{{
    {"battlearena_inferno_solo", "inferno_events"},
    {"battlearena_solo", "solo_event"},
    {"province", "kingdom_event"},
    {"inferno_solo", "inferno_events"},
    {"alliance", "gameevent_alliance_event"},
    {"solo", "solo_event"},
    {"pveboss_solo", "pveboss_events"},
    {"treasure_kingdom_solo", "treasure_kingdom_solo"},
    {"treasure_kingdom_inferno_solo", "treasure_kingdom_inferno"},
}};

Ref<rml::Document> topPage() {
    const Ref<UINavStackScene> scene = SceneManager::GetInstance().getActiveScene().as<UINavStackScene>();
    return scene ? scene->topDocument() : nullptr;
}

} // namespace

GameEventsDetailsController::GameEventsDetailsController(Ref<GameEventRecord> event, std::string eventType,
                                                         Value provinceInfo)
    : _event(std::move(event)), _eventType(std::move(eventType)), _provinceInfo(std::move(provinceInfo)) {}

std::optional<std::string_view> GameEventsDetailsController::HeadingTextKey(std::string_view eventType) {
    // Types are compared whole, so "inferno_solo" gives "inferno_events" and is not caught by the
    // shorter "solo" entry, whatever the order of the table.
    for (const auto& [type, key] : EVENT_TYPE_TO_HEADING_TEXT_KEYS) {
        if (type == eventType)
            return key;
    }
    return std::nullopt;
}

std::string_view GameEventsDetailsController::PointsDocument(std::string_view eventType) {
    return eventType == GameEvents::kEventTypeProvince ? kKingdomPointsDocument : kPointsDocument;
}

Ref<GameEventRecord> GameEventsDetailsController::GetNextEventByType(std::string_view eventType) {
    // Solo events come first, in their sorted order. A pending event counts too, so the result can
    // be an event that is not visible yet.
    for (const Ref<GameEventSolo>& event : GameEventSolo::GetAllSorted()) {
        if (event->getEventTypeName() == eventType && (event->isVisible() || event->isPending()))
            return event;
    }
    return GameEvents::getFirstEventByType(eventType, GameEvents::GetEventProvinceID());
}

void GameEventsDetailsController::initialize(rml::Document* document, std::function<void()> callback) {
    _expiry = ZRNotificationCenter::GetInstance().addObserver(GameEvents::kGameEventTimerExpiredNotification,
                                                              guard([this] { handleEventTimerExpired(); }));
    LoadingScreenManager::ShowLoadingScreen();
    _event->fetchDetails(document, guard([this, callback] {
                             // Run once by hand because the event may have lapsed during the
                             // fetch. In that case `next()` is already filled when `callback`
                             // runs, provided a different event of the type was found.
                             handleEventTimerExpired();
                             LoadingScreenManager::HideLoadingScreen();
                             if (callback)
                                 callback();
                         }),
                         guard([] {
                             // Without this the loading screen would stay up for good.
                             LoadingScreenManager::HideLoadingScreen();
                             CommonPopups::Error({.description = "gameevents_details_failed"});
                         }));
}

void GameEventsDetailsController::uninitialize() {
    _expiry = {};
}

void GameEventsDetailsController::display() {
    const std::optional<std::string_view> heading = HeadingTextKey(_eventType);
    // An unknown type still gets its page, with an absent heading key. Until this assignment
    // `_page` is empty, and an expiry can only prepare `_next`, not close anything.
    _page = pushDocument(PointsDocument(_eventType), {{"controller", Value(this)},
                                                      {"event_type", _eventType},
                                                      {"event", Value(_event.get())},
                                                      {"p_info", _provinceInfo},
                                                      {"event_heading_text_key", heading ? Value(*heading) : Value()}});
}

void GameEventsDetailsController::handleEventTimerExpired() {
    // The subscription names no event, so the notification may concern another one; a visible
    // event means there is nothing to do here.
    if (_event && _event->isVisible())
        return;
    // The search accepts pending events and may therefore hand back `_event` itself, which must
    // not become its own successor. The new controller is only constructed: it has no subscription
    // and no details until someone calls its `initialize`. Each further expiry replaces it with a
    // fresh one.
    if (const Ref<GameEventRecord> next = GetNextEventByType(_eventType); next && next != _event)
        _next = make<GameEventsDetailsController>(next, _eventType, _provinceInfo);
    // Only this controller's own page closes, and only once it shows on top.
    const Ref<rml::Document> page = _page.lock();
    // A page covered by another document stays open, since popping then would take the wrong one.
    if (page && !page->IsUnloaded() && topPage() == page)
        popDocument();
}

} // namespace veldrane
