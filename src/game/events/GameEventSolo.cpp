/*
 * Selects, times and dresses the solo events that the player is matched to. Listing has a side
 * effect: GetAllSorted asks the server about visible events whose match is undecided, and the
 * reply makes them listable and refreshes the pages. Each event also predicts its own next change
 * of state, so that notifications follow the clock without a server message. Names and pictures
 * depend on the category, so the load methods go through withCategory, which fetches it first when
 * it is unknown.
 */
#include "game/events/GameEventSolo.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/events/EventCategory.h"
#include "game/events/EventFilterGroup.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsHandler.h"
#include "game/items/icons/ItemDenom.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <map>

namespace veldrane {
namespace {

/// The match requests of undecided events, by event id.
struct CategoryRequests {
    /// At most one timer waits for each event.
    std::map<std::string, Ref<ZRTimer>> pending;
    /// Events whose request is out; none is asked again until its answer.
    std::map<std::string, bool> inFlight;
    /// After a failure, the server time before which the event is not asked again.
    std::map<std::string, double> retryAfter;
};

// Kept in Runtime and keyed by event id rather than stored in the event, so the bookkeeping does
// not depend on the record staying alive.
CategoryRequests& requests() {
    return Runtime::get<CategoryRequests>();
}

// Used by the queries for one event type. GetRunningEvents and GetVisibleEvents do not use it, so
// for them no province means every province.
std::optional<int> provinceOrDefault(std::optional<int> provinceId) {
    return provinceId ? provinceId : GameEvents::GetEventProvinceID();
}

// Builds on GetAllSorted, so each query keeps its order, drops unmatched events and may start
// match requests.
template <class Test> GameEventSolo::List filtered(std::optional<int> provinceId, double latency, Test test) {
    GameEventSolo::List events = GameEventSolo::GetAllSorted(provinceId, latency);
    std::erase_if(events, [&](const Ref<GameEventSolo>& event) { return !test(*event); });
    return events;
}

Ref<GameEventSolo> firstOf(const GameEventSolo::List& events) {
    return events.empty() ? nullptr : events.front();
}

} // namespace

// An event that exists but has no matched profile is reported as null, just like an unknown id.
Ref<GameEventSolo> GameEventSolo::Get(std::string_view id) {
    Ref<GameEventSolo> event = SyncedRecord::Get(std::string(id));
    return event && event->hasMatchedProfile() ? event : nullptr;
}

GameEventSolo::List GameEventSolo::GetAllSorted(std::optional<int> provinceId, double latency) {
    List sorted;
    for (const Ref<GameEventSolo>& event : GetAll()) {
        // Asked before the province test, so an undecided event gets its match settled even when
        // the caller lists another province. It can appear in a later list, once the reply has
        // come.
        if (event->isVisible() && event->matchedProfileUndecided())
            event->askCategoryLater(latency);
        if ((!provinceId || event->isInProvince(provinceId)) && event->hasMatchedProfile())
            sorted.push_back(event);
    }
    // Orders by when events become visible, then by start, then by end. Full ties keep the order
    // of GetAll, so lists do not jump between calls.
    stableSort(sorted, [](const Ref<GameEventSolo>& a, const Ref<GameEventSolo>& b) {
        if (a->visible_ts() != b->visible_ts())
            return a->visible_ts() < b->visible_ts();
        if (a->start_ts() != b->start_ts())
            return a->start_ts() < b->start_ts();
        return a->end_ts() < b->end_ts();
    });
    return sorted;
}

GameEventSolo::List GameEventSolo::GetRunningEvents(std::optional<int> provinceId, double latency) {
    return filtered(provinceId, latency, [](const GameEventSolo& event) { return event.isRunning(); });
}

GameEventSolo::List GameEventSolo::GetVisibleEvents(std::optional<int> provinceId, double latency) {
    return filtered(provinceId, latency,
                    [](const GameEventSolo& event) { return event.isVisible() && event.isClientVisible(); });
}

GameEventSolo::List GameEventSolo::GetVisibleEventsOfType(std::optional<int> typeId, std::optional<int> provinceId,
                                                          double latency) {
    if (!typeId)
        return {};
    // Takes events that are running, so one that is visible but has not started is left out.
    return filtered(provinceOrDefault(provinceId), latency,
                    [&](const GameEventSolo& event) { return event.event_type() == *typeId && event.isRunning(); });
}

std::optional<double> GameEventSolo::GetNextVisibleEventCountdown(double latency) {
    const double now = serverTime();
    std::optional<double> nearest;
    for (const Ref<GameEventSolo>& event : GetAllSorted({}, latency)) {
        // With now at 1000 and events visible from 900, 1300 and 1600, the nearest is 1300 and the
        // result is 300. With no event ahead the result is none, not 0.
        if (event->visible_ts() >= now)
            nearest = std::min(event->visible_ts(), nearest.value_or(event->visible_ts()));
    }
    return nearest ? std::optional<double>(*nearest - now) : std::nullopt;
}

Ref<GameEventSolo> GameEventSolo::GetFirstVisibleEvent(std::optional<int> typeId, std::optional<int> provinceId,
                                                       double latency) {
    if (!typeId)
        return nullptr;
    return firstOf(filtered(provinceOrDefault(provinceId), latency, [&](const GameEventSolo& event) {
        // Unlike GetVisibleEvents, this does not look at client visibility.
        return event.event_type() == *typeId && event.isVisible();
    }));
}

Ref<GameEventSolo> GameEventSolo::GetFirstRunningEvent(std::optional<int> typeId, std::optional<int> provinceId,
                                                       double latency) {
    if (!typeId)
        return nullptr;
    return firstOf(filtered(provinceOrDefault(provinceId), latency, [&](const GameEventSolo& event) {
        return event.event_type() == *typeId && event.isRunning();
    }));
}

Ref<GameEventSolo> GameEventSolo::GetFirstEvent(std::optional<int> typeId, std::optional<int> provinceId,
                                                double latency) {
    if (!typeId)
        return nullptr;
    return firstOf(filtered(provinceOrDefault(provinceId), latency,
                            [&](const GameEventSolo& event) { return event.event_type() == *typeId; }));
}

// Tells the handler first, then posts the notification for other listeners. Callers must have
// finished changing the event, since a page may read it again at once.
void GameEventSolo::RefreshPages(const std::string& eventId) {
    GameEventsHandler::onShowGameEventSolo();
    ZRNotificationCenter::GetInstance().post(GameEvents::kGameEventsUpdatedNotification,
                                             {{"event_id", eventId}, {"events_version", 2}});
}

// Called on every listing of a visible undecided event, so it has to be cheap and harmless to
// repeat. The latency is the longest wait the caller accepts; 0 means at once.
void GameEventSolo::askCategoryLater(double latency) {
    CategoryRequests& state = requests();
    const std::string& id = key();
    // One request at a time, and a pause after a failure, so that a screen that looks often does not flood the server.
    if (state.inFlight.contains(id))
        return;
    // The entry stays after the pause ends and only stops mattering; the next successful reply
    // removes it.
    if (const auto retry = state.retryAfter.find(id); retry != state.retryAfter.end() && serverTime() < retry->second)
        return;
    // A look that cannot wait brings the waiting timer forward, rather than leaving it queued and arming another.
    if (const auto waiting = state.pending.find(id); waiting != state.pending.end()) {
        // Only a latency of exactly 0 rearms the timer. Other callers leave the earlier delay as
        // it was.
        if (latency == 0)
            waiting->second->rearm(0);
        return;
    }
    // The random delay spreads the requests of many events or players. A latency of 5 waits
    // between 1 and 5, while 1 or less gives 0.
    const int delay = latency > 1 ? Random::GetInstance().integer(1, static_cast<int>(latency)) : 0;
    state.pending[id] = make<ZRTimer>(delay, [event = Weak<GameEventSolo>(this), id] {
        // Dropped when it fires, whether or not a request goes out.
        requests().pending.erase(id);
        // The state may have changed during the wait: the record may be gone or deleted, its match
        // decided, or its category loaded by syncCategory. In those cases no request is needed.
        if (const Ref<GameEventSolo> alive = event.lock();
            alive && !alive->isDeleted() && alive->matchedProfileUndecided() && alive->_category.empty())
            alive->sendCategoryRequest();
    });
}

void GameEventSolo::sendCategoryRequest() {
    const std::string id = key();
    // Set before the request leaves, so that a listing made meanwhile does not send a second one.
    // Both outcomes below must clear it, or the event could never be asked about again.
    requests().inFlight[id] = true;
    const Weak<GameEventSolo> self(this);
    NetController::GetInstance().netRequest({
        .controller = "gameevents",
        .action = "get_category_per_expert_event",
        .params = {{"event_id", event_id()}},
        .callback =
            [self, id](const Value& reply) {
                // Uses the copied id, so the entries are cleared even if the event no longer
                // exists when the reply comes.
                requests().inFlight.erase(id);
                requests().retryAfter.erase(id);
                if (const Ref<GameEventSolo> event = self.lock())
                    event->takeCategoryReply(reply);
            },
        ._onError =
            [id](const NetError&) {
                requests().inFlight.erase(id);
                // The pause starts when the failure arrives, not when the request was sent.
                requests().retryAfter[id] = serverTime() + kCategoryRetrySeconds;
            },
        ._noqueue = true,
        ._silent = true,
    });
}

// Settles an undecided match. A found category is stored in lower case and makes the event
// listable; the "not found" answer leaves the category untouched and stops further asking, because
// the match is then no longer undecided.
void GameEventSolo::takeCategoryReply(const Value& reply) {
    const std::string answer = reply.text();
    if (answer != kCategoryNotFound) {
        _category = strings::lower(answer);
        if (matchedProfileUndecided()) {
            // Set before the refresh, because pages that list events again would otherwise still
            // miss this one.
            _matchedProfile = kMatchedProfileFound;
            RefreshPages(key());
        }
    } else if (matchedProfileUndecided()) {
        // No refresh is needed, as an undecided event was not in the lists.
        _matchedProfile = kMatchedProfileNotFound;
    }
}

int GameEventSolo::event_id() const {
    return Value(key()).integer();
}

bool GameEventSolo::isVisible() const {
    const double now = serverTime();
    // The end is exclusive here and in isRunning, while isEnded includes it. With visible 100,
    // start 200 and end 300, time 200 is running and time 300 is ended, never both.
    return visible_ts() <= now && now < end_ts();
}

bool GameEventSolo::isRunning() const {
    const double now = serverTime();
    return start_ts() <= now && now < end_ts();
}

bool GameEventSolo::isPending() const {
    return start_ts() > serverTime();
}

bool GameEventSolo::isEnded() const {
    return end_ts() <= serverTime();
}

bool GameEventSolo::isVisiblePending() const {
    return visible_ts() > serverTime();
}

bool GameEventSolo::isClientVisible() const {
    // A record without the field counts as visible.
    return !has("client_visibility"_k) || integer("client_visibility"_k) == GameEvents::kClientVisible;
}

// Compares the incoming times with those the record still holds, so it must run before the delta
// is applied. A time that is resent unchanged does not count.
bool GameEventSolo::isDataChangeValid(const Fields& delta) const {
    for (const Key time : {"start_ts"_k, "visible_ts"_k, "end_ts"_k}) {
        if (delta.has(time) && delta.number(time) != number(time))
            return true;
    }
    return false;
}

std::string GameEventSolo::getEventTypeName() {
    // Looked up on first use and kept, which is why this method is not const. An empty name is not
    // kept and is looked up again.
    if (_eventName.empty())
        _eventName = std::string(GameEvents::getTypeName(event_type()));
    return _eventName;
}

bool GameEventSolo::isInProvince(std::optional<int> provinceId) const {
    const Value provinces = field("province_ids"_k);
    // Without the list the event belongs to no province. It still shows up in queries that name
    // none, since those skip this test.
    if (!provinces.isTable()) {
        log::info("GameEventSolo.%s is missing province_ids", key());
        return false;
    }
    const std::string wanted = provinceId ? std::to_string(*provinceId) : std::string();
    for (const Value& province : provinces.items()) {
        if (province.toString() == wanted)
            return true;
    }
    return false;
}

// With the feature off every event passes. With it on, an event that has no groups, or an empty
// filter list, does not pass.
bool GameEventSolo::passesFilterGroup(const Value& filterIds) const {
    if (!EventFilterGroup::IsFeatureOn())
        return true;
    return EventFilterGroup::IntersectsFilters(getFilterGroupIds(), filterIds);
}

Value GameEventSolo::getFilterGroupIds() const {
    // The event's own groups win outright; the defaults of its type apply only when it names none.
    if (const Value ids = field("filter_group_ids"_k); ids.size() > 0)
        return ids;
    const GameEventTypes::Type* type = GameEventTypes::ById(event_type());
    if (!type || type->retired)
        return Value::list();
    return EventFilterGroup::DefaultGroupIds(type->name);
}

// Searches two levels, groups and then entries, and returns the first entry that has the wanted
// kind. For themes [{"a": {"banner": 7}}], asking for "banner" opens the list, then group "a", and
// gives 7.
std::optional<int> GameEventSolo::getTheme(std::string_view themeKind) const {
    const Value themes = field("themes"_k);
    if (!themes.isTable())
        return std::nullopt;
    const auto entries = [](const Value& group) {
        // A group may be a list of maps or a map of maps; both hold the entries as values.
        std::vector<Value> found;
        if (group.isList()) {
            for (const Value& entry : group.items())
                found.push_back(entry);
        } else {
            for (const auto& [name, entry] : group.fields())
                found.push_back(entry);
        }
        return found;
    };
    for (const Value& group : entries(themes)) {
        if (!group.isTable())
            continue;
        for (const Value& entry : entries(group)) {
            // An entry must be a map, because the kind is looked up in it by name.
            if (!entry.isTable() || entry.isList())
                continue;
            if (const Value theme = entry[Key(themeKind)]; theme.isPresent())
                return theme.integer();
        }
    }
    return std::nullopt;
}

bool GameEventSolo::_update(const Delta& what) {
    // Must come before the base class applies the delta; afterwards the old times would be gone
    // and no change would show.
    const bool timesChanged = isDataChangeValid(what);
    if (!SyncedData::_update(what))
        return false;
    // Times that did not change leave the scheduled prediction alone and post no status. The pages
    // are refreshed after any accepted update.
    if (timesChanged)
        schedulePredictionAndPostNotification();
    RefreshPages(std::to_string(event_id()));
    return true;
}

// Runs when a predicted time is reached, and schedules the next one, so the chain goes on from
// visible to start to end.
void GameEventSolo::_onPrediction() {
    SyncedData::_onPrediction();
    schedulePredictionAndPostNotification();
}

// Posts the current status and predicts the next boundary. With visible 100, start 200 and end
// 300, time 50 only predicts 100; time 100 posts visible and predicts 200; time 200 posts active
// and predicts 300; time 300 posts the end and predicts nothing.
void GameEventSolo::schedulePredictionAndPostNotification() {
    int status = GameEvents::kNoStatus;
    if (isEnded()) {
        status = GameEvents::kGameEventsEnd;
    } else if (isRunning()) {
        status = GameEvents::kGameEventsActive;
        _predict(end_ts());
    } else if (isVisible()) {
        status = GameEvents::kGameEventsVisible;
        _predict(start_ts());
    } else if (isVisiblePending()) {
        _predict(visible_ts());
        return;
    } else {
        return;
    }
    ZRNotificationCenter::GetInstance().post(
        GameEvents::kGameEventsStatusNotification,
        {{"event_id", event_id()}, {"is_solo_event", true}, {"event_status", status}, {"event_type", event_type()}});
}

// The look of the event.

std::string GameEventSolo::categoryName() const {
    // The part before the first underscore: "gold_rush" gives "gold". Without an underscore find
    // returns npos and the whole name is kept.
    return _category.substr(0, _category.find('_'));
}

// Fetches the category and stores it before calling back. An event known to have no match returns
// at once, and neither callback runs. Unlike sendCategoryRequest, it does not use the shared
// bookkeeping and leaves the match state alone.
void GameEventSolo::syncCategory(UIDocument* document, std::function<void()> callback, ErrorCallback onError) {
    if (hasNoMatchedProfile())
        return;
    NetRequest request{
        .controller = "gameevents",
        .action = "get_category_per_expert_event",
        .params = {{"event_id", event_id()}, {"event_type", event_type()}},
        .callback =
            [self = Weak<GameEventSolo>(this), callback = std::move(callback)](const Value& reply) {
                const Ref<GameEventSolo> event = self.lock();
                if (!event)
                    return;
                event->_category = strings::lower(reply.text());
                if (callback)
                    callback();
            },
        ._noqueue = true,
    };
    // Set only when the caller gave a handler, so that otherwise the request keeps its default
    // error handling.
    if (onError)
        request._onError = [onError = std::move(onError)](const NetError&) { onError(); };
    if (document)
        documentNetRequest(*document, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// Runs the step at once when the category is known, otherwise after the reply. Callers must cope
// with both, and with the step never running if the request fails.
void GameEventSolo::withCategory(UIDocument* document, const ErrorCallback& onError, std::function<void()> then) {
    if (!_category.empty()) {
        then();
        return;
    }
    syncCategory(document, std::move(then), onError);
}

const EventCategory* GameEventSolo::getCategory() {
    return _category.empty() ? nullptr : EventCategory::GetByCategory(categoryName());
}

std::optional<std::string> GameEventSolo::getHeadingName() {
    if (_category.empty())
        return std::nullopt;
    return EventCategory::GetHeading(categoryName());
}

std::string GameEventSolo::getIconWithEventType() const {
    switch (event_type()) {
    case GameEvents::kIsInfernoSoloEvent: return "inferno_events_icon.png";
    case GameEvents::kIsPVEBossSoloEvent: return "events_pve_icon.png";
    case GameEvents::kIsLotteryEvent: return "event_sweepstakes_icon.png";
    default: return "events_icon.png";
    }
}

std::string GameEventSolo::getDefaultKeyWithEventType() const {
    const GameEventTypes::Type* type = GameEventTypes::ById(event_type());
    // An unknown type and a type without a default key both end at the generic key, which is also
    // the fallback for the sheet lookup.
    if (!type || type->defaultKey.empty())
        return "gameevents_event";
    return SheetConstants::Get("EVENTDEFAULTKEYS"_k, Key(type->defaultKey), "gameevents_event");
}

std::string GameEventSolo::getIcon(bool banner, std::string_view fallback) {
    // This answer is not kept, so the category's own picture can still take over once the category
    // is known.
    if (_category.empty())
        return getIconWithEventType();
    std::string& kept = banner ? _imageLong : _image;
    if (kept.empty()) {
        const std::optional<std::string> found =
            banner ? EventCategory::GetBannerImage(categoryName()) : EventCategory::GetImage(categoryName());
        // The fallback is kept as well, so a category without a picture is looked up only once.
        // Icon and banner have separate slots.
        kept = found && !found->empty() ? *found : std::string(fallback);
    }
    return kept;
}

void GameEventSolo::loadIcon(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) {
    if (!callback)
        return;
    // The Ref in the closure keeps the event alive while the request is out, so the weak pointer
    // in syncCategory can still be locked. The other load methods rely on this too.
    withCategory(document, onError, [self = Ref<GameEventSolo>(this), callback] {
        callback(self->getIcon(false, self->getIconWithEventType()));
    });
}

void GameEventSolo::loadBannerImage(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) {
    if (!callback)
        return;
    withCategory(document, onError, [self = Ref<GameEventSolo>(this), callback] {
        callback(self->getIcon(true, GameEvents::longBannerDefault));
    });
}

void GameEventSolo::loadItemOverlayBannerImage(UIDocument* document, const MarkupCallback& callback,
                                               const ErrorCallback& onError) {
    if (!callback)
        return;
    withCategory(document, onError, [self = Ref<GameEventSolo>(this), callback] {
        // Passes the whole category, including what follows the underscore, whereas the picture
        // lookups use only the first part.
        callback(ItemDenomBanner::GenerateBannerRML(self->_category));
    });
}

void GameEventSolo::loadItemOverlayShortBannerImage(UIDocument* document, const MarkupCallback& callback,
                                                    const ErrorCallback& onError) {
    if (!callback)
        return;
    withCategory(document, onError, [self = Ref<GameEventSolo>(this), callback] {
        callback(ItemDenomBanner::GenerateShortBannerRML(self->_category));
    });
}

void GameEventSolo::loadDisplayName(UIDocument* document, const TextCallback& callback, const ErrorCallback& onError) {
    if (!callback)
        return;
    withCategory(document, onError, [self = Ref<GameEventSolo>(this), callback] {
        // The reply may have been empty, and then the caller gets an empty name that is not kept.
        if (self->_category.empty()) {
            callback({});
            return;
        }
        // Localised once and then reused. The category's text takes the localised event type as a
        // parameter; without a text key the default name of the type is used.
        if (self->_displayName.empty()) {
            const std::optional<std::string> textKey = EventCategory::GetKey(self->categoryName());
            self->_displayName =
                textKey && !textKey->empty()
                    ? Localizator::Localize(
                          *textKey, {{"event_type", Localizator::Localize("event_type_" + self->getEventTypeName())}})
                    : Localizator::Localize(self->getDefaultKeyWithEventType());
        }
        callback(self->_displayName);
    });
}

} // namespace veldrane
