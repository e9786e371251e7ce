/*
 * Turns a rise of a hero's level into a popup and a notification, and sends the hero card
 * requests. A rise passes through two steps that share _diff: recordLevelUp compares an incoming
 * delta with the values the record still holds and stores the gains, then checkLevelUp announces
 * them and clears the store. The card methods each predict one changed field and hand it to
 * sendCardRequest, which applies the prediction at once and takes it back if the request fails.
 */
#include "base/Json.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "game/app/PlayerContext.h"
#include "game/hud/PopupHelper.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

// Point totals that are compared one by one for a rise and copied as they stand by
// createCurrentDiff.
constexpr Key kPointFields[] = {"skill_points"_k, "skill_points_monster"_k, "skill_points_persistent"_k};

} // namespace

// Has to run before the delta is merged into the record, because the old level, points and
// experience are all read from the record itself.
void Hero::recordLevelUp(const Delta& what) {
    if (!what.has("level"_k))
        return;
    // The first level a record hears of is no rise.
    if (!has("level"_k))
        return;
    const int from = level();
    const int to = what.integer("level"_k);
    // An equal or lower level leaves a rise that is already stored untouched.
    if (from >= to)
        return;
    Value diff = Value::map();
    diff.set("level"_k, to);
    for (const Key key : kPointFields) {
        // A field that the delta does not carry counts as unchanged. With 10 points held, a delta
        // of 14 gives a gain of 4, and a delta without the field gives 10 - 10 = 0.
        const double after = what.has(key) ? what.number(key) : number(key);
        diff.set(key, after - number(key));
    }
    // The gain in power is the difference of two table rows, not of the record's own power.
    // GetHeroLevel caps the level, so two levels beyond the end of the table read the same row and
    // give 0.
    diff.set("power"_k, GetHeroLevel(to, customDefinition()).number("power"_k) -
                            GetHeroLevel(from, customDefinition()).number("power"_k));
    if constexpr (HeroVariant::EXTRA_LEVEL_UP_STATS) {
        diff.set("star_level"_k, GetHeroLevel(to, customDefinition()).number("star_level"_k) -
                                     GetHeroLevel(from, customDefinition()).number("star_level"_k));
        diff.set("experience"_k, what.number("experience"_k, experience()) - experience());
        diff.set("from_level"_k, from);
    }
    _diff = diff;
    // Noted now, because the request that is being awaited may be over by the time checkLevelUp
    // runs.
    _diffAsked = what.origin() == Delta::Origin::Expectation || NetController::GetInstance().awaitsAnswer();
}

void Hero::checkLevelUp() {
    if (!_diff.isPresent())
        return;
    // The popup may run after this method has returned, so it holds its own copy and does not
    // depend on _diff, which is reset below.
    const Value copy = deepCopy(_diff);
    // A level that the player's own act brings shows where the act was; one that a hunt brings as it lands waits
    // until the pages that the player went on to read have gone.
    if (!PlayerContext::tutorialLeads())
        PopupHelper::showOutsidePagesUnlessAsked(
            [hero = Ref<Hero>(this), diff = copy] {
                // Asked a second time because the tutorial may have taken the lead while the popup
                // was waiting.
                if (PlayerContext::tutorialLeads())
                    return;
                AudioEngine::GetInstance().playSound(Sounds::heroLevelup);
                HeroVariant::LoadLevelPopup(hero, diff);
            },
            _diffAsked);
    // The notification goes out even when the tutorial holds the popup back.
    Value payload = Value::map();
    payload.set("hero_id"_k, id());
    payload.set("diff"_k, copy);
    ZRNotificationCenter::GetInstance().post(kHeroLevelUpNotification, {{"payload", json::encode(payload)}});
    // Without this reset the next call would announce the same rise again.
    _diff = {};
}

// Fills the same keys as recordLevelUp, but with present totals in place of gains, as if the hero
// had come from level 1 in a single step.
Value Hero::createCurrentDiff() const {
    Value diff = Value::map();
    diff.set("level"_k, level());
    for (const Key key : kPointFields)
        diff.set(key, number(key));
    diff.set("power"_k, getPower());
    if constexpr (HeroVariant::EXTRA_LEVEL_UP_STATS) {
        const double star = GetHeroLevel(level(), customDefinition()).number("star_level"_k);
        diff.set("experience"_k, 0);
        // A row with no positive star level is reported as 1.
        diff.set("star_level"_k, star > 0 ? star : 1);
        diff.set("from_level"_k, 1);
    }
    return diff;
}

void Hero::sendCardRequest(std::string_view action, int cardId, Value prediction, CardCallback onSuccess,
                           CardCallback onError, bool noQueue) {
    // A prediction that leaves the level alone carries the present one, which recordLevelUp does
    // not count as a rise.
    if (!prediction["level"_k].isPresent())
        prediction.set("level"_k, field("level"_k));
    prediction.set("action"_k, false);
    prediction.set("starts"_k, false);
    prediction.set("ends"_k, false);
    // Read before the expectation is applied, while the record still holds the action that the
    // prediction ends.
    prediction.set("completed_action"_k, field("action"_k));
    // The expectation is made before the request so that the error callback can hold it.
    const Expectation expected = _expect(prediction);
    NetController::GetInstance().netRequest({.controller = "herocard",
                                             .action = std::string(action),
                                             .params = {{"hero_card_id", cardId}},
                                             .callback =
                                                 [onSuccess = std::move(onSuccess)](const Value& data) {
                                                     if (onSuccess)
                                                         onSuccess(data);
                                                 },
                                             ._onError =
                                                 [expected, onError = std::move(onError)](const NetError& error) {
                                                     // Reverted first, so that onError already sees the
                                                     // hero without the prediction.
                                                     expected.revert();
                                                     if (onError)
                                                         onError(error.payload);
                                                 },
                                             ._noqueue = noQueue});
}

void Hero::rankUpByHeroCard(int cardId, CardCallback onSuccess, CardCallback onError, bool noQueue) {
    sendCardRequest("rank_up", cardId, {{"star_rank", number("star_rank"_k) + 1}}, std::move(onSuccess),
                    std::move(onError), noQueue);
}

// A hero at level 7 is predicted at level 8, while the request itself carries just the card's id.
void Hero::useHeroCardLevelUp(int cardId, CardCallback onSuccess, CardCallback onError, bool noQueue) {
    sendCardRequest("level_up", cardId, {{"level", level() + 1}}, std::move(onSuccess), std::move(onError), noQueue);
}

void Hero::useHeroCardFavoriteToggle(int cardId, CardCallback onSuccess, CardCallback onError, bool noQueue) {
    sendCardRequest("favorite_toggle", cardId, {{"favorite", !flag("favorite"_k)}}, std::move(onSuccess),
                    std::move(onError), noQueue);
}

void Hero::useSignatureItemLevelUp(int cardId, CardCallback onSuccess, CardCallback onError, bool noQueue) {
    sendCardRequest("signature_item_level_up", cardId, {{"signature_item_level", number("signature_item_level"_k) + 1}},
                    std::move(onSuccess), std::move(onError), noQueue);
}

} // namespace veldrane
