/*
 * Fetches an event's details, scores and leaderboard payouts, keeps them for later readers, and
 * turns payout pushes into a prize popup. A details request first looks in a shared cache: a miss
 * asks for the full information, while a hit calls back at once for a solo event or refreshes only
 * the changing scores for other types. The getters read the details stored on the record under
 * "resp", so they have data only after a fetch has answered. Listen registers the push observers,
 * whose payouts pass through OnRTE to the events handler; ShowPayoutPopup opens the popup for a
 * payout handed to it.
 */
#include "base/Log.h"
#include "base/Printf.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GlobalDocRequirements.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsDetailsController.h"
#include "game/events/GameEventsHandler.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/PopupHelper.h"
#include "game/modes/attractions/screens/CasinoScreens.h"
#include "game/store/PromotionController.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"

#include <fmt/core.h>

#include <map>

// What an event pays and how it scores, fetched from the server on demand.

namespace veldrane {
namespace {

// Shared by the functions below through cache(). No code erases an entry, so a record put into
// events_metadata stays alive through its Ref, and its details are found again for as long as the
// same key is built.
struct DetailsCache {
    /// Details key to the record that holds the details.
    std::map<std::string, Ref<GameEvents>> events_metadata;
    /// Event id to component to the leaderboard payouts.
    std::map<int, std::map<int, Value>> event_lb_data;
    // An unset connection means that the observer is not registered yet; Listen tests each of the
    // three on its own.
    Connection payoutObserver;
    Connection tierObserver;
    Connection statusObserver;
};

DetailsCache& cache() {
    return Runtime::get<DetailsCache>();
}

// Builds the request that the fetches below share, all to the "gameevents" controller. Callers may
// still change it before sending, as the first details fetch does.
NetRequest gameEventsRequest(std::string_view action, Value params, NetCallback callback,
                             GameEventRecord::ErrorCallback onError) {
    NetRequest request{.controller = "gameevents",
                       .action = std::string(action),
                       .params = std::move(params),
                       .callback = std::move(callback),
                       ._noqueue = true};
    // The handler is set only when the caller gave one, since calling an empty std::function would
    // throw. The wrapper drops the NetError, so callers learn that the request failed but not why.
    if (onError)
        request._onError = [onError = std::move(onError)](const NetError&) { onError(); };
    return request;
}

// The document may be null: the request then goes straight to the net controller instead of
// through the document.
void send(UIDocument* document, NetRequest request) {
    if (document)
        documentNetRequest(*document, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

/// The form that holds the tiers: the top level, else the nested `tiers`.
Value tierForm(const Value& details, Key part) {
    // The top level wins when both places hold the part. Only its presence counts, so an empty
    // form there still hides the nested one.
    if (details[part].isPresent())
        return details[part];
    return details["tiers"_k][part];
}

/// Whether the prizes may show now: the player wants them, and no lesson or login sale holds the screen.
bool prizesMayShow() {
    return GameSettings::GetOption("gameevent_prize_popup"_k).number() != 0 && !PlayerContext::tutorialLeads() &&
           !PromotionController::isLoginSaleActive();
}

} // namespace

// Event 42 with a stronghold of level 17 gives "42.17" if it is solo; another type gives "42.305"
// for a player in alliance 305 and plain "42" without an alliance. A new stronghold level or
// alliance thus misses the cache and leads to a full fetch.
std::string GameEvents::detailsKey() const {
    std::string detailsKey = std::to_string(event_id());
    if (event_type() == kIsSoloEvent) {
        const Ref<City> city = City::current();
        // Without a current city the level counts as 0, so the key still has its second part.
        detailsKey += "." + std::to_string(city ? city->highestLevelForBuilding(Building::kStrongholdUid) : 0);
    } else if (const int alliance = PlayerContext::allianceId(); alliance != 0) {
        detailsKey += "." + std::to_string(alliance);
    }
    return detailsKey;
}

// Wrapping this in a Ref lets the reply handler hold the record until the server answers.
void GameEvents::fetchDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) {
    getEventInformation(document, Ref<GameEvents>(this), std::move(callback), std::move(onError));
}

// The callback may run before this returns, for a cached solo event, or later with the reply. On
// failure nothing is cached, so the next call tries the full fetch again.
void GameEvents::getEventInformation(UIDocument* document, const Ref<GameEvents>& event, std::function<void()> callback,
                                     ErrorCallback onError) {
    const std::string detailsKey = event->detailsKey();
    const auto cached = cache().events_metadata.find(detailsKey);
    if (cached == cache().events_metadata.end()) {
        NetRequest request = gameEventsRequest(
            "get_event_info", {{"event_id", event->event_id()}},
            [event, detailsKey, callback](const Value& reply) {
                // The details are written before the callback runs, so the caller can read them
                // from the event there. Top member listeners are not told on this first fetch.
                event->write("resp"_k, reply);
                cache().events_metadata[detailsKey] = event;
                if (callback)
                    callback();
            },
            std::move(onError));
        request._silent = true;
        send(document, std::move(request));
        return;
    }
    // A copy of the Ref, not the iterator, goes into the reply handler, so the record stays alive
    // while the request is under way.
    const Ref<GameEvents> holder = cached->second;
    // Details of a solo event are reused as they are; only the other types go on to ask for fresh
    // member scores.
    if (event->event_type() == kIsSoloEvent) {
        if (callback)
            callback();
        return;
    }
    send(document,
         gameEventsRequest(
             "get_top_member_participants", {{"event_id", event->event_id()}},
             [holder, callback](const Value& reply) {
                 Value details = holder->field("resp"_k);
                 // The scores below need a table to go into, so one is created when the record has
                 // none.
                 if (!details.isTable()) {
                     details = Value::map();
                     holder->write("resp"_k, details);
                 }
                 // These four parts are replaced by whatever the reply has for them, while the
                 // battle provinces keep their earlier value when the reply leaves them out.
                 for (const Key part : {"top_members"_k, "alliance_score"_k, "empire_score"_k, "score_per_action"_k})
                     details.set(part, reply[part]);
                 if (reply["battle_provinces"_k].isPresent())
                     details.set("battle_provinces"_k, reply["battle_provinces"_k]);
                 if (callback)
                     callback();
                 // The caller's callback runs first, then the listeners, and they get the cached
                 // record, which can be another object than the event passed in.
                 holder->_topMembers.emit(*holder);
             },
             std::move(onError)));
}

// Payouts already held for this event and component are handed over at once, with no request. The
// callback may be empty.
void GameEvents::getAllEventLBPayouts(UIDocument* document, int eventId, int componentType, ReplyCallback callback,
                                      ErrorCallback onError) {
    auto& byEvent = cache().event_lb_data;
    if (const auto event = byEvent.find(eventId); event != byEvent.end()) {
        if (const auto component = event->second.find(componentType); component != event->second.end()) {
            if (callback)
                callback(component->second);
            return;
        }
    }
    send(document, gameEventsRequest(
                       "get_all_event_lb_payouts", {{"event_id", eventId}, {"event_component_type", componentType}},
                       [eventId, componentType, callback](const Value& reply) {
                           cache().event_lb_data[eventId] = {{componentType, reply}};
                           if (callback)
                               callback(reply);
                       },
                       std::move(onError)));
}

// The three history calls keep nothing: each one asks the server again and passes the reply on
// untouched.
void GameEvents::getEventHistory(UIDocument* document, int eventType, int provinceId, ReplyCallback callback,
                                 ErrorCallback onError) {
    send(document, gameEventsRequest("get_event_histories", {{"event_type", eventType}, {"province_id", provinceId}},
                                     std::move(callback), std::move(onError)));
}

void GameEvents::getEventHistoryCountForCategory(UIDocument* document, ReplyCallback callback, ErrorCallback onError) {
    send(document, gameEventsRequest("get_histories_count_for_categories", Value::map(), std::move(callback),
                                     std::move(onError)));
}

void GameEvents::getEventHistoryForCategory(UIDocument* document, std::string_view category, ReplyCallback callback,
                                            ErrorCallback onError) {
    send(document, gameEventsRequest("get_event_histories_by_category", {{"category", category}}, std::move(callback),
                                     std::move(onError)));
}

// The listener hangs on this one record object. The signal is raised on the record that the cache
// holds for the details key.
Connection GameEvents::onTopMemberParticipants(TopMembersListener listener) {
    return _topMembers.connect(std::move(listener));
}

Value GameEvents::getPrizes(std::string_view tierType) const {
    const Value details = field("resp"_k);
    if (!details.isTable())
        return {};
    // A province event has a separate form per tier type and falls back to "solo_tiers" when none
    // is named. Other types ignore tierType.
    if (event_type() == kIsProvinceEvent)
        return details[Key(tierType.empty() ? "solo_tiers" : tierType)]["payouts"_k];
    return tierForm(details, "payouts"_k);
}

Value GameEvents::getTopLeaderboardPrizes(std::string_view tierType) const {
    const Value details = field("resp"_k);
    // Follows the same choice of form as getPrizes, then takes only the "digital" part of the
    // leaderboard payouts.
    if (event_type() == kIsProvinceEvent)
        return details[Key(tierType.empty() ? "solo_tiers" : tierType)]["lb_payouts"_k]["digital"_k];
    return tierForm(details, "lb_payouts"_k)["digital"_k];
}

Value GameEvents::getActions(std::string_view tierType) const {
    const Value details = field("resp"_k);
    // Unlike the prizes, a province event without a tier type reads the common form here, not
    // "solo_tiers".
    if (event_type() == kIsProvinceEvent && !tierType.empty())
        return details[Key(tierType)]["actions"_k];
    return tierForm(details, "actions"_k);
}

double GameEvents::getCurrentUserScoreWithMap(std::string_view tierType) const {
    const Value details = field("resp"_k);
    int mappedType = event_type();
    // The alliance half of a province event is scored like an alliance event, so "alliance_tiers"
    // reads "alliance_score" where any other tier type reads "empire_score".
    if (mappedType == kIsProvinceEvent && tierType == "alliance_tiers")
        mappedType = kIsAllianceEvent;
    switch (mappedType) {
    case kIsAllianceEvent: return details["alliance_score"_k].number();
    case kIsProvinceEvent:
    case kIsBattleArenaSoloEvent:
    case kIsTreasureKingdomSoloEvent:
    case kIsTreasureKingdomInfernoSoloEvent: return details["empire_score"_k].number();
    default: return getCurrentUserScore();
    }
}

// The fetched details come first, then the participant record under the same key. An empty map
// ends the chain, so a caller gets a table even before any score exists.
Value GameEvents::getCurrentUserScoresPerAction() const {
    if (const Value perAction = field("resp"_k)["score_per_action"_k]; perAction.isTable())
        return perAction;
    if (const Ref<GameEventParticipant> participant = GameEventParticipant::Get(key())) {
        if (const Value perAction = participant->score_per_action(); perAction.isTable())
            return perAction;
    }
    return Value::map();
}

double GameEvents::GetCurrentUserScoreForAction(const GameEventRecord& event, const Value& action) {
    const std::string rule = action["rule"_k].text();
    // The scores are stored under the bare rule name: "build:3" looks up "build". Without a colon,
    // find gives npos and substr keeps the whole rule.
    return event.getCurrentUserScoresPerAction()[Key(rule.substr(0, rule.find(':')))].number();
}

// Places 4 to 10 give "[4 -- 10]", and 5 to 5 gives "5". For a lottery the placement is the number
// of prizes instead, 7 for 4 to 10, and the message key gains "_lottery". The prizeNameOnly flag
// matters only for a lottery.
std::string GameEvents::formatPlacementTitle(std::string_view eventTypeName, int lowPlacement, int highPlacement,
                                             std::string_view messageKey, int prizeTier, bool prizeNameOnly) {
    std::string placement;
    std::string prizeName;
    std::string key(messageKey);
    if (eventTypeName == kEventTypeLottery) {
        prizeName = getPrizeTierName(eventTypeName, messageKey, prizeTier);
        if (prizeNameOnly)
            return prizeName;
        placement = std::to_string(highPlacement - lowPlacement + 1);
        key += "_" + std::string(eventTypeName);
    } else if (lowPlacement == highPlacement) {
        placement = std::to_string(lowPlacement);
    } else {
        placement = formatText("[%i -- %i]", lowPlacement, highPlacement);
    }
    return Localizator::Localize(key, {{"placement", placement}, {"prize_name", prizeName}});
}

std::string GameEvents::getPrizeTierName(std::string_view eventTypeName, std::string_view messageKey, int prizeTier) {
    // Tiers up to 3 have texts of their own; higher ones share one text that takes the number.
    // With the key "prize" and the type "lottery", tier 2 reads "prize_lottery_2" and tier 5 reads
    // "prize_lottery_n" with n set to 5.
    const std::string tier = prizeTier > 3 ? "n" : std::to_string(prizeTier);
    return Localizator::Localize(fmt::format("{}_{}_{}", messageKey, eventTypeName, tier), {{"n", prizeTier}});
}

// Can be called again without harm to the count of observers, as each is added only while its
// connection is unset.
void GameEvents::Listen() {
    DetailsCache& state = cache();
    if (!state.payoutObserver)
        state.payoutObserver = RTE::addObserver(std::string(kRtePayout), &OnRTE);
    // An event that starts or ends by the clock, with no update from the server, still changes the HUD's icon. The
    // look waits a frame: at the very second of its start an event does not count as running yet.
    if (!state.statusObserver)
        state.statusObserver = ZRNotificationCenter::GetInstance().addObserver(kGameEventsStatusNotification, [] {
            platform::Application::GetInstance().callNextFrame([] {
                // Checked inside the delayed call, because the app delegate must exist when the
                // frame comes, not when the notification arrived.
                if (GameAppDelegate::Existing())
                    showEventIcons();
            });
        });
    if (!state.tierObserver)
        state.tierObserver =
            RTE::addObserver(std::string(TIER_N_UNLOCK_EVENT), [](const std::string&, const Value& payload) {
                // The points page shows the new tiers on the update.
                if (const GameEventSolo::TierUnlock unlock = GameEventSolo::ProcessTierNUnlockedRte(payload);
                    unlock.handled && unlock.endTime > 0)
                    GameEventSolo::RefreshPages(payload["event_id"_k].toString());
            });
}

void GameEvents::OnRTE(const std::string& name, const Value& payload) {
    // Only a keyed table goes on to the handler; a list is dropped here.
    if (name != kRtePayout || !payload.isTable() || payload.isList())
        return;
    GameEventsHandler::onPayoutRte(payload);
}

void GameEvents::ShowPayoutPopup(Value data) {
    if (!prizesMayShow())
        return;
    const std::string eventId = data["event_id"_k].toString();
    // Version 2 looks the id up among the GameEventSolo records; any other value, or none, uses
    // GameEvents. An id that is not found ends the call without a popup.
    const Ref<GameEventRecord> event = data["events_version"_k].integer() == 2
                                           ? Ref<GameEventRecord>(GameEventSolo::Get(eventId))
                                           : Ref<GameEventRecord>(GameEvents::Get(eventId));
    if (!event)
        return;
    // The event is added before the payload is captured below, so that the popup receives both
    // together.
    data.set("event"_k, Value(event.get()));
    if (!GlobalDocRequirements::CheckDocRequirements(kPrizesPopup))
        return;
    // An event that ends while the player reads another page than the events' own shows its prizes once the pages
    // have gone, if they still may show then, as prizes held for the casino's spin are weighed when it stops. The
    // casino is one of its pages: a payout held for the wheel's spin shows there once it stops.
    static constexpr std::string_view kEventPages[] = {EventScreens::kEventList,
                                                       EventScreens::kHistory,
                                                       EventScreens::kHistoryRewards,
                                                       EventScreens::kLeaderboards,
                                                       EventScreens::kEventQuests,
                                                       GameEventsDetailsController::kPointsDocument,
                                                       GameEventsDetailsController::kKingdomPointsDocument,
                                                       CasinoScreens::kSpin};
    // The conditions are tested again inside the callback, since the option, the tutorial or a
    // login sale may have changed while the popup waited.
    PopupHelper::showOutsidePages(
        [data] {
            if (prizesMayShow() && GlobalDocRequirements::CheckDocRequirements(kPrizesPopup))
                Popup::LoadModal(kPrizesPopup, data);
        },
        kEventPages);
}

} // namespace veldrane
