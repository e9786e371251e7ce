/*
 * Finds the timed events that concern the player's province, tells their state from the server
 * time, and gives them their names and pictures. Every lookup goes through fillActive, which
 * empties and refills one shared set of lists, so a caller copies what it needs before it looks up
 * again. The rules about teams, teleporting and kingship are answered from these lookups. Each
 * accepted update and each predicted moment runs the same state check, which posts the event's
 * status and sets the next moment to check.
 */
#include "game/events/GameEvents.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/City.h"
#include "game/events/EventCategory.h"
#include "game/events/EventFilterGroup.h"
#include "game/events/GameEventsHandler.h"
#include "game/events/GameEventsHelper.h"
#include "game/items/icons/ItemDenom.h"
#include "game/world/TileLocation.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

using GameEventTypes::kTypes;

/// The lists that every lookup refills, so that the HUD's frequent refreshes allocate nothing.
struct ActiveState {
    GameEvents::ActiveEvents active;
    /// What a name that is no type is given.
    GameEvents::List none;
};

/// Inserts after every record that starts no later, so that equal starts keep the order met.
void insertByStart(GameEvents::List& list, GameEvents& event) {
    auto position = list.end();
    // Walks back from the end: with starts 10, 20 and 20, a new 20 goes last and a 15 goes between
    // the 10 and the first 20.
    while (position != list.begin() && (position - 1)->get()->start_time() > event.start_time())
        --position;
    list.insert(position, Ref<GameEvents>(&event));
}

bool isActiveIn(GameEvents& event, std::optional<int> provinceId, double now) {
    // Nothing here tests the start, so the active lists also hold events that have not begun;
    // callers that need a running one check start_time themselves.
    if (event.end_time() <= now)
        return false;
    // A missing status counts as on; only a sent 0 drops the event.
    if (const Value status = event.field("status"_k); status.isPresent() && status.number() == 0)
        return false;
    // Arena and treasure kingdom events are listed whatever the province, and are the only ones to
    // pass when none is known.
    return (provinceId && event.isInProvince(*provinceId)) || event.isArenaEvent() ||
           event.isTreasureKingdomSoloEvent();
}

std::optional<int> provinceOrDefault(std::optional<int> provinceId) {
    return provinceId ? provinceId : GameEvents::GetEventProvinceID();
}

/// The kingdom event that the rules of teams read.
Ref<GameEvents> kingdomEvent() {
    // The lookup uses the current city's province, not the provinces being compared, so isAgainst
    // and canTeleport judge any two provinces by this one event.
    return GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
}

} // namespace

const GameEvents::List* GameEvents::ActiveEvents::byName(std::string_view typeName) const {
    const GameEventTypes::Type* type = GameEventTypes::ByName(typeName, true);
    // Lists are indexed by position in kTypes, not by type id: id 15 sits at position 14.
    return type ? &lists[GameEventTypes::IndexOf(*type)] : nullptr;
}

GameEvents::ActiveEvents& GameEvents::fillActive(const GameEventTypes::Type* only, bool every,
                                                 std::optional<int> provinceId) {
    ActiveEvents& active = Runtime::get<ActiveState>().active;
    // Every list is emptied, even when one type is asked for, so a reference from an earlier
    // lookup no longer shows what it did. clear keeps the vectors' capacity, which is what saves
    // the allocations.
    for (List& list : active.lists)
        list.clear();
    // An unknown type name arrives here as null, and must yield empty lists rather than the events
    // of all types.
    if (!every && !only)
        return active;
    const double now = serverTime();
    Class().forEachRecord([&](SyncedData& record) {
        auto& event = static_cast<GameEvents&>(record);
        const GameEventTypes::Type* type = GameEventTypes::ById(event.event_type());
        // An id that has no row in kTypes, such as 14, is left out, since there is no list for it.
        if (!type || (only && type != only) || !isActiveIn(event, provinceId, now))
            return;
        // Written only when it changes, so that a refresh allocates nothing.
        if (const std::string_view icon = event.iconView(); event.field("icon"_k).view() != icon)
            event.write("icon"_k, std::string(icon));
        insertByStart(active.lists[GameEventTypes::IndexOf(*type)], event);
    });
    return active;
}

const GameEvents::List& GameEvents::getActiveEvents(std::string_view typeName, std::optional<int> provinceId) {
    const GameEventTypes::Type* type = GameEventTypes::ByName(typeName, true);
    ActiveEvents& active = fillActive(type, false, provinceOrDefault(provinceId));
    return type ? active.lists[GameEventTypes::IndexOf(*type)] : Runtime::get<ActiveState>().none;
}

const GameEvents::ActiveEvents& GameEvents::getActiveEvents(std::optional<int> provinceId) {
    return fillActive(nullptr, true, provinceOrDefault(provinceId));
}

Ref<GameEvents> GameEvents::getFirstEventByType(std::string_view typeName, std::optional<int> provinceId) {
    const List& list = getActiveEvents(typeName, provinceId);
    // The list is ordered by start, so the front starts earliest. It is returned as a Ref of its
    // own, which outlives the next refill.
    return list.empty() ? nullptr : list.front();
}

Ref<GameEvents> GameEvents::getFirstActiveEventByType(std::string_view typeName, std::optional<int> provinceId) {
    Ref<GameEvents> first = getFirstEventByType(typeName, provinceId);
    const double now = serverTime();
    // Testing the front is enough: ended events were left out of the list, and if the earliest has
    // not started, none has. An event starting exactly now is not yet active here, while isRunning
    // counts it.
    if (first && first->start_time() < now && first->end_time() > now)
        return first;
    return nullptr;
}

GameEvents::Visible GameEvents::GetVisibleEventOrCountdown(std::string_view typeName) {
    Visible visible;
    const Ref<City> city = City::current();
    if (!city || !city->map())
        return visible;
    // Copied at once: the next lookup empties the lists.
    List candidates;
    if (typeName.empty()) {
        for (const List& list : getActiveEvents().lists)
            candidates.insert(candidates.end(), list.begin(), list.end());
    } else {
        candidates = getActiveEvents(typeName);
    }
    const Ref<Province> province = Province::getProvinceInfo(city->province_id());
    const bool arenasOnly =
        province && (province->isBattleArena() || province->isRegionalSuperWonder() || province->isTreasureKingdom());
    const double now = serverTime();
    for (const Ref<GameEvents>& event : candidates) {
        if (!event->isClientVisible())
            continue;
        if (event->first_visible() > now) {
            const double wait = event->first_visible() - now;
            // The countdown is the shortest wait: 90 and 30 leave 30. value_or(wait) lets the
            // first one stand.
            visible.countdown = std::min(wait, visible.countdown.value_or(wait));
        } else if (!arenasOnly || event->isArenaEvent()) {
            visible.events.push_back(event);
        }
    }
    return visible;
}

std::optional<int> GameEvents::GetEventProvinceID() {
    const Ref<City> city = City::current();
    if (!city || !city->map())
        return std::nullopt;
    return city->province_id();
}

std::string_view GameEvents::getTypeName(int typeId) {
    const GameEventTypes::Type* type = GameEventTypes::ById(typeId);
    return type ? type->name : std::string_view();
}

int GameEvents::getComponentFromType(std::optional<int> typeId) {
    const GameEventTypes::Type* type = typeId ? GameEventTypes::ById(*typeId) : nullptr;
    // Unknown ids and the retired kinds, which have no component, count as province events.
    return type && type->component ? *type->component : kProvinceEventComponent;
}

std::string GameEvents::getIDFromType(std::string_view typeText) {
    const std::vector<std::string> parts = strings::split(typeText, "_");
    if (parts.size() < 2 || parts[0] != "battlearena")
        return std::string(typeText);
    // "battlearena_solo" gives "solo" and "battlearena_inferno_solo" gives "inferno_solo", while a
    // plain "inferno_solo" was returned whole above. Parts after the third are dropped.
    return parts.size() == 2 ? parts[1] : parts[1] + "_" + parts[2];
}

bool GameEvents::HasVisibleIcon(const GameEvents& event) {
    // A record without the field is taken as visible; the two market kinds get no icon in either
    // case.
    if (event.has("client_visibility"_k) && event.integer("client_visibility"_k) != kClientVisible)
        return false;
    return event.event_type() != kIsMarketEvent && event.event_type() != kIsCityMarketEvent;
}

void GameEvents::showEventIcons() {
    GameEventsHelper::ShowGameEventIcons();
}

void GameEvents::hideEventIcons() {
    GameEventsHelper::HideGameEventIcons();
}

void GameEvents::openEventListPage(const Value& provinceInfo) {
    pushDocument("gameeventsv2_option_popup.rml", provinceInfo);
}

bool GameEvents::isAgainst(int firstProvinceId, int secondProvinceId) {
    const Ref<GameEvents> event = kingdomEvent();
    if (!event)
        return false;
    const int first = event->teamOf(firstProvinceId);
    const int second = event->teamOf(secondProvinceId);
    return first > 0 && second > 0 && first != second;
}

bool GameEvents::canTeleport(int firstProvinceId, int secondProvinceId) {
    const Ref<GameEvents> event = kingdomEvent();
    if (!event)
        return false;
    if (const Value teleport = event->field("is_teleport_event"_k); teleport.isPresent() && teleport.number() == 0)
        return false;
    const int from = event->teamOf(firstProvinceId);
    const int to = event->teamOf(secondProvinceId);
    // One way, the start must be an invader team and the target a different team. Otherwise both
    // provinces merely need a team, and it may be the same one.
    if (event->isOneWayTeleport())
        return IsOneWayInvaderTeam(from) && to > 0 && to != from;
    return from > 0 && to > 0;
}

bool GameEvents::DoesProvinceHaveActiveEvent(int provinceId, std::string_view typeName) {
    const Ref<GameEvents> event = getFirstActiveEventByType(typeName);
    return event && event->teamOf(provinceId) > 0;
}

bool GameEvents::canTransferKingship() {
    // Copied first: each list is refilled by the next lookup.
    List firsts;
    for (const List& list : getActiveEvents().lists) {
        // Each type is represented by its earliest starting event; one of these that runs now with
        // a positive kingship value is enough.
        if (!list.empty())
            firsts.push_back(list.front());
    }
    const double now = serverTime();
    for (const Ref<GameEvents>& event : firsts) {
        const Value extras = event->field("addition_value"_k);
        if (extras.isPresent() && event->start_time() < now && event->end_time() > now &&
            extras["kingship"_k].number() > 0)
            return true;
    }
    return false;
}

int GameEvents::teamOf(int provinceId) const {
    const std::string key = std::to_string(provinceId);
    return field("province_teams"_k)[Key(key)].integer();
}

bool GameEvents::isInProvince(int provinceId) const {
    const std::string key = std::to_string(provinceId);
    // Presence alone counts, so a province listed with team 0 is in the event, though the checks
    // for a positive team turn it away.
    return field("province_teams"_k)[Key(key)].isPresent();
}

bool GameEvents::isRunning() const {
    const double now = serverTime();
    // The start is included and the end is not: with 100 and 200 the event runs at 100 and, by
    // isEnded, is over at 200.
    return has("start_time"_k) && start_time() <= now && end_time() > now;
}

bool GameEvents::isVisible() const {
    const double now = serverTime();
    return has("first_visible"_k) && first_visible() <= now && end_time() > now;
}

bool GameEvents::isVisiblePending() const {
    return first_visible() > serverTime();
}

bool GameEvents::isPending() const {
    return start_time() > serverTime();
}

bool GameEvents::isEnded() const {
    return has("end_time"_k) && end_time() <= serverTime();
}

bool GameEvents::isClientVisible() const {
    return !has("client_visibility"_k) || integer("client_visibility"_k) == kClientVisible;
}

bool GameEvents::isArenaEvent() const {
    // Whether this build has arena events of their own types is the icon settings' to say.
    if (!GameEventsHelper::IsSupportingArenaEvents()) {
        // In that case a known current province decides alone: any event in which it has a team is
        // an arena event. Without a province the type decides.
        if (const std::optional<int> province = GetEventProvinceID())
            return teamOf(*province) > 0;
    }
    return event_type() == kIsBattleArenaSoloEvent || event_type() == kIsBattleArenaInfernoSoloEvent;
}

std::string GameEvents::getEventTypeName() {
    // A name already on the record wins over event_type. An unknown type stores nothing, so the
    // name is worked out again next time.
    if (const Value kept = field("event_name"_k); kept.isText())
        return kept.text();
    const std::string_view name = getTypeName(event_type());
    if (!name.empty())
        write("event_name"_k, std::string(name));
    return std::string(name);
}

std::string_view GameEvents::iconView() const {
    if (!isArenaEvent())
        return GameEventTypes::IconFor(getTypeName(event_type()), isGlobalEvent());
    // Fixed texts let a view be returned without building a string. Difficulty 2 gives
    // event_battle_icon_2.png, while 0 has no entry in kExtraIcons and gives an empty icon, like a
    // difficulty outside 0 to 4.
    static constexpr std::array<std::string_view, 5> kArenaIconTypes{"battlearena_0", "battlearena_1", "battlearena_2",
                                                                     "battlearena_3", "battlearena_4"};
    const int difficulty = getDifficulty();
    if (difficulty < 0 || difficulty >= static_cast<int>(kArenaIconTypes.size()))
        return {};
    return GameEventTypes::IconFor(kArenaIconTypes[static_cast<std::size_t>(difficulty)], isGlobalEvent());
}

std::string GameEvents::getIconWithEventType() const {
    return std::string(iconView());
}

std::string GameEvents::getDefaultKeyWithEventType() const {
    const GameEventTypes::Type* type = GameEventTypes::ById(event_type());
    if (!type || type->defaultKey.empty())
        return "gameevents_event";
    return SheetConstants::Get("EVENTDEFAULTKEYS"_k, Key(type->defaultKey), "gameevents_event");
}

double GameEvents::getCurrentUserScore() const {
    const Ref<GameEventParticipant> participant = GameEventParticipant::Get(key());
    return participant ? participant->score() : 0;
}

std::string GameEvents::categoryPrefix() {
    const Value category = field("category"_k);
    if (!category.isText() || category.text().empty())
        return {};
    const std::string lowered = strings::lower(category.text());
    // The lower-case form is written back, so this method and its callers cannot be const.
    // "Kill_Troops" is kept as "kill_troops" and gives "kill"; without an underscore find returns
    // npos and the whole text is the prefix.
    write("category"_k, lowered);
    return lowered.substr(0, lowered.find('_'));
}

const EventCategory* GameEvents::getCategory() {
    const std::string prefix = categoryPrefix();
    return prefix.empty() ? nullptr : EventCategory::GetByCategory(prefix);
}

std::optional<std::string> GameEvents::getHeadingName() {
    const std::string prefix = categoryPrefix();
    return prefix.empty() ? std::nullopt : EventCategory::GetHeading(prefix);
}

void GameEvents::loadDisplayName(UIDocument*, const TextCallback& callback, const std::function<void()>&) {
    // Without a category the callback is not called at all; the caller gets neither a name nor an
    // error.
    if (!callback || !field("category"_k).isText())
        return;
    const std::string prefix = categoryPrefix();
    // The finished text, not its localization key, is stored here, so later calls reuse it and a
    // text already present is taken as it is. For a type 0 event without an event_name, the
    // template is given the text of "event_type_solo".
    if (!field("key"_k).isText()) {
        const std::optional<std::string> textKey = EventCategory::GetKey(prefix);
        const std::string name =
            textKey ? Localizator::Localize(*textKey,
                                            {{"event_type", Localizator::Localize("event_type_" + getEventTypeName())}})
                    : Localizator::Localize(getDefaultKeyWithEventType());
        write("key"_k, name);
    }
    callback(field("key"_k).text());
}

void GameEvents::loadImage(Key kind, std::string_view fallback, const TextCallback& callback) {
    if (!callback)
        return;
    // The fallback is handed out but not stored, so a category that arrives later can still choose
    // the picture.
    if (!field("category"_k).isText()) {
        callback(std::string(fallback));
        return;
    }
    const std::string prefix = categoryPrefix();
    Value images = field("image"_k);
    if (!images.isTable()) {
        images = Value::map();
        write("image"_k, images);
    }
    if (!images[kind].isText()) {
        const bool icon = kind == "image"_k;
        std::optional<std::string> chosen =
            icon ? EventCategory::GetImage(prefix) : EventCategory::GetBannerImage(prefix);
        // The order is the category's picture, the caller's fallback, then that of the "kill"
        // category. The last is reached only with an empty fallback, which loadIcon can pass for a
        // market event, whose type has no icon.
        if (!chosen && !fallback.empty())
            chosen = std::string(fallback);
        if (!chosen) {
            log::error("Missing image for event!");
            chosen = icon ? EventCategory::GetImage("kill") : EventCategory::GetBannerImage("kill");
        }
        if (chosen)
            images.set(kind, *chosen);
    }
    callback(images[kind].text());
}

void GameEvents::loadIcon(UIDocument*, const TextCallback& callback, const std::function<void()>&) {
    loadImage("image"_k, getIconWithEventType(), callback);
}

void GameEvents::loadBannerImage(UIDocument*, const TextCallback& callback, const std::function<void()>&) {
    loadImage("image_long"_k, longBannerDefault, callback);
}

void GameEvents::loadItemOverlayBannerImage(UIDocument*, const MarkupCallback& callback, const std::function<void()>&) {
    if (callback && field("category"_k).isText())
        callback(ItemDenomBanner::GenerateBannerRML(text("category"_k)));
}

void GameEvents::loadItemOverlayShortBannerImage(UIDocument*, const MarkupCallback& callback,
                                                 const std::function<void()>&) {
    if (callback && field("category"_k).isText())
        callback(ItemDenomBanner::GenerateShortBannerRML(text("category"_k)));
}

Value GameEvents::getFilterGroupIds() const {
    if (const Value ids = field("filter_group_ids"_k); ids.size() > 0)
        return ids;
    // Looking the type up by name leaves out the retired kinds, so "alliance_city" gets an empty
    // list although its id has a name.
    const GameEventTypes::Type* type = GameEventTypes::ByName(getTypeName(event_type()));
    return type ? EventFilterGroup::DefaultGroupIds(type->name) : Value::list();
}

bool GameEvents::passesFilterGroup(const Value& filterIds) const {
    if (!EventFilterGroup::IsFeatureOn())
        return true;
    return EventFilterGroup::IntersectsFilters(getFilterGroupIds(), filterIds);
}

std::string GameEvents::describe() const {
    return fmt::format("SyncedGameEvents sheet_name={} event_id={} start_time={} end_time={}", text("sheet_name"_k),
                       event_id(), start_time(), end_time());
}

bool GameEvents::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    schedulePredictionAndPostNotification();
    refreshPages();
    return true;
}

void GameEvents::_onPrediction() {
    SyncedData::_onPrediction();
    schedulePredictionAndPostNotification();
}

void GameEvents::schedulePredictionAndPostNotification() {
    // Posted unchanged when none of the branches below fits.
    int status = kNoStatus;
    // The order matters, since a running event is usually also visible. With first_visible 100,
    // start 200 and end 300: at 50 nothing is posted and 100 is predicted, at 100 the visible
    // status goes out and 200 is predicted, at 200 the active one and 300, at 300 the end with no
    // further prediction. _onPrediction comes back here for each next step.
    if (isEnded()) {
        status = kGameEventsEnd;
    } else if (isRunning()) {
        status = kGameEventsActive;
        _predict(end_time());
    } else if (isVisible()) {
        status = kGameEventsVisible;
        _predict(start_time());
    } else if (isVisiblePending()) {
        _predict(first_visible());
        return;
    }
    ZRNotificationCenter::GetInstance().post(kGameEventsStatusNotification,
                                             {{"event_id", event_id()},
                                              {"is_solo_event", false},
                                              {"event_status", status},
                                              {"event_type", event_type()},
                                              {"prize_cave_id", integer("prize_cave_id"_k)}});
}

void GameEvents::refreshPages() {
    GameEventsHandler::onShowGameEvent();
    ZRNotificationCenter::GetInstance().post(kGameEventsUpdatedNotification, {{"event_id", event_id()}});
}

} // namespace veldrane
