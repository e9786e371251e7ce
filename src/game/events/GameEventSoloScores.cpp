/*
 * Loads a solo event's scores, tiers and prizes from the server and answers from what the record
 * already holds. fetchDetails picks the request: the first successful one brings the action and
 * prize tables along with the score, later ones the score alone. Both go through requestSolo,
 * which stores the reply before it calls back. The full leaderboard prizes have a request and a
 * store of their own, and a message about an unlocked tier can raise the tier between fetches.
 */
#include "framework/net/NetController.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "platform/app/ServerTime.h"

// The player's progress in a solo event: fetched on demand and kept on the record, fresh for a few seconds.

namespace veldrane {
namespace {

/// A prize tier from its three values: points, prize and linked prize.
Value prizeTier(const Value& sent) {
    return {{"points", sent.at(0).number()}, {"prize", sent.at(1)}, {"linked_prize", sent.at(2)}};
}

/// A range of the leaderboard from up to five values.
Value leaderboardRange(const Value& sent) {
    Value range{{"low_placement", sent.at(0)}, {"high_placement", sent.at(1)}, {"lb_reward_items_uid", sent.at(2)}};
    if (sent.size() > 3)
        range.set("title_uid", sent.at(3));
    if (sent.size() > 4)
        range.set("title_owner", sent.at(4));
    return range;
}

Value listOf(const Value& sent, Value (*make)(const Value&)) {
    Value list = Value::list();
    for (const Value& item : sent.items())
        list.push(make(item));
    return list;
}

} // namespace

bool GameEventSolo::isLive(const Ref<UIDocument>& document, bool hadDocument) {
    // A request made without a document gets neither of its callbacks.
    return hadDocument && document && !document->IsUnloaded();
}

void GameEventSolo::fetchDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) {
    const bool fresh = serverTime() - _lastFetched <= FETCH_CACHE_TTL;
    // Fetched at 100, scores are served without a request up to and including 105. While a later
    // score request is out, callers get the previous values at once instead of sending a second
    // one.
    if (_lastFetched > 0 && (fresh || _requestInProgress)) {
        if (callback)
            callback();
        return;
    }
    if (_lastFetched > 0)
        requestScore(document, std::move(callback), std::move(onError));
    else
        requestSoloDetails(document, std::move(callback), std::move(onError));
}

void GameEventSolo::requestScore(UIDocument* document, std::function<void()> callback, ErrorCallback onError) {
    _requestInProgress = true;
    // requestSolo calls take unchecked, so a function that does nothing is passed; an empty one
    // would throw.
    requestSolo("get_solo_score", document, std::move(callback), std::move(onError), [](const Value&) {});
}

void GameEventSolo::requestSoloDetails(UIDocument* document, std::function<void()> callback, ErrorCallback onError) {
    // The bare this is enough: requestSolo keeps this function in the same callback as a Ref to
    // the event, so the record outlives it.
    requestSolo("get_solo_details", document, std::move(callback), std::move(onError), [this](const Value& reply) {
        _actions = reply["actions"_k];
        _prizeCaveId = reply["prize_cave_id"_k];
        _prizes = listOf(reply["prizes"_k], prizeTier);
        _topLeaderboardPrizes = listOf(reply["leaderboard_prizes"_k], leaderboardRange);
    });
}

void GameEventSolo::requestSolo(std::string_view action, UIDocument* document, std::function<void()> callback,
                                ErrorCallback onError, std::function<void(const Value&)> take) {
    const Ref<UIDocument> owner(document);
    const bool hadDocument = document != nullptr;
    NetController::GetInstance().netRequest({
        .controller = "gameevents",
        .action = std::string(action),
        .params = {{"event_id", event_id()}},
        .callback =
            [self = Ref<GameEventSolo>(this), owner, hadDocument, callback, take](const Value& reply) {
                // Everything is stored before the callback runs, so a caller that reads the scores
                // or calls fetchDetails from it finds the new values and a fresh time. A page
                // closed meanwhile loses only its callback, not the data.
                self->updateScore(reply);
                take(reply);
                self->_lastFetched = serverTime();
                self->_requestInProgress = false;
                if (callback && isLive(owner, hadDocument))
                    callback();
            },
        ._onError =
            [self = Ref<GameEventSolo>(this), owner, hadDocument, onError](const NetError&) {
                // _lastFetched stays as it was, so after a failed first request the next
                // fetchDetails asks for the full details again.
                self->_requestInProgress = false;
                if (onError && isLive(owner, hadDocument))
                    onError();
            },
        ._noqueue = true,
    });
}

void GameEventSolo::updateScore(const Value& reply) {
    _score = reply["score"_k].number();
    _scorePerAction = reply["score_per_action"_k].isTable() ? reply["score_per_action"_k] : Value::map();
    _infernoBarScore = reply["inferno_bar_score"_k].number();
    // Taken as sent, even when lower than what a tier unlock gave.
    _highestTierUnlocked = reply["highest_tier_unlocked"_k].integer();
    _provinceScore = reply["province_score"_k].optionalNumber();
}

void GameEventSolo::fetchAllLeaderboardPrizes(UIDocument* document, std::function<void(const Value&)> callback,
                                              ErrorCallback onError) {
    // Once stored, this reply is reused with no age check, unlike the scores.
    if (_leaderboardPrizes.isPresent()) {
        if (callback)
            callback(_leaderboardPrizes);
        return;
    }
    NetRequest request{
        .controller = "gameevents",
        .action = "get_solo_leaderboard_prizes",
        .params = {{"event_id", event_id()}},
        .callback =
            [self = Ref<GameEventSolo>(this), callback](const Value& reply) {
                self->_leaderboardPrizes = reply;
                if (callback)
                    callback(reply);
            },
        ._noqueue = true,
    };
    // The wrapper calls onError unchecked, so it is installed only when there is one.
    if (onError)
        request._onError = [onError](const NetError&) { onError(); };
    if (document)
        documentNetRequest(*document, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

Value GameEventSolo::getPrizes(std::string_view) const {
    if (!_prizes.isTable())
        return {};
    if (isMaxTierUnlocked())
        return _prizes;
    // With tier 3 unlocked, public_tiers 5 and 8 prizes, five tiers are shown. Zero is the floor
    // before the cast, since a negative number would turn into a huge unsigned one.
    const std::size_t shown =
        static_cast<std::size_t>(std::max(0, std::max(_highestTierUnlocked, integer("public_tiers"_k))));
    Value tiers = Value::list();
    for (std::size_t tier = 0; tier < std::min(shown, _prizes.size()); ++tier)
        tiers.push(_prizes.at(tier));
    return tiers;
}

void GameEventSolo::setHighestTierUnlocked(int tier) {
    // Only raises: after tier 5, a repeated or late message for tier 4 changes nothing.
    if (tier > _highestTierUnlocked)
        _highestTierUnlocked = tier;
}

bool GameEventSolo::isMaxTierUnlocked() const {
    return _highestTierUnlocked >= integer("defined_tiers"_k) && event_type() == GameEvents::kIsInfernoSoloEvent;
}

GameEventSolo::TierUnlock GameEventSolo::ProcessTierNUnlockedRte(const Value& eventInfo) {
    if (!eventInfo.isTable())
        return {};
    const Ref<GameEventSolo> event = Get(eventInfo["event_id"_k].toString());
    // The message counts as handled even without a matched event, then with an end time of 0; only
    // a value that is no table is left unhandled.
    if (!event)
        return {true, 0};
    event->setHighestTierUnlocked(eventInfo["tier"_k].integer());
    return {true, event->getEndTime()};
}

} // namespace veldrane
