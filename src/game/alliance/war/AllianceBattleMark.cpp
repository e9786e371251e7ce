/*
 * Picks out the battle marks that count for the player's alliance, derives limits and new-mark
 * counts from them, and sends the requests that look up, refresh, remove or comment on marks. The
 * lists and counts rest on GetAllianceTargetCities, so the alliance and expiry filters live in one
 * place. A mark's own requests name their target through targetParams. Answers reach a mark in two
 * ways: getInfo and changeComment go through _applySingleUpdate, while GetInfoOfAll writes the
 * values directly and leaves the redraw to its callback.
 */
#include "game/alliance/war/AllianceBattleMark.h"

#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kController = "alliance_battle_mark";

/// The fields of a mark that the intelligence answers fill, beside the answer's name of each.
struct Intelligence {
    Key field;
    Key response;
};
// getInfo and GetInfoOfAll both walk this table, so a pair added here reaches both. The names can
// differ: the answer's "peaceshield" is kept as `has_truce`.
constexpr Intelligence kIntelligence[] = {
    {"comment"_k, "comment"_k},           {"teleported"_k, "teleported"_k},
    {"hero_status"_k, "herostatus"_k},    {"has_truce"_k, "peaceshield"_k},
    {"province"_k, "teleportprovince"_k}, {"range"_k, "teleportrange"_k},
    {"bearing"_k, "bearing"_k},           {"truce_duration"_k, "peaceshieldduration"_k},
};

// Gives 0 while there is no current empire; the ownership checks then match only a mark whose
// owner id reads 0.
std::int64_t ownUserId() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->user_id() : 0;
}

void markToast(std::string_view textKey, const std::string& empireName) {
    Toasts::pushToast("battle_mark", DisplayText(textKey, {{"empire", empireName}}), "battlemark_icon.png");
}

// Counts marks placed strictly after the last look, so one placed at that very moment is already
// seen. With a last look at 1000 and marks placed at 900, 1000 and 1200, the result is 1. Expired
// marks never enter the count, since the list leaves them out.
int newMarks(bool ownOnly) {
    const double seen = AllianceController::GetInstance().record()["last_battlemark_access_ts"_k].number();
    const std::int64_t self = ownUserId();
    int count = 0;
    for (const auto& [key, mark] : AllianceBattleMark::GetAllianceTargetCities())
        if (mark->placed_time() > seen && (!ownOnly || mark->owner_user_id() == self))
            ++count;
    return count;
}

} // namespace

// Strict, so a mark is out from the moment of `expiry_time` itself. The comparison uses the
// server's time.
bool AllianceBattleMark::isUnexpired() const {
    return expiry_time() > serverTime();
}

// Looks the mark up by its whole key and does not test the expiry, unlike the lists below; a
// caller that needs a live mark must ask isUnexpired itself.
Ref<AllianceBattleMark> AllianceBattleMark::GetByTargetCity(std::int64_t userId, int empireId, int cityId) {
    const AllianceController& alliance = AllianceController::GetInstance();
    if (!alliance.hasAlliance())
        return nullptr;
    return Get(alliance.getAllianceId(), userId, empireId, cityId);
}

// Filters the alliance's list rather than all marks, so the expiry and alliance rules hold here
// too.
AllianceBattleMark::Marks AllianceBattleMark::GetMyTargetCities() {
    if (!AllianceController::GetInstance().hasAlliance())
        return {};
    const std::int64_t self = ownUserId();
    Marks mine;
    for (const auto& [key, mark] : GetAllianceTargetCities())
        if (mark->owner_user_id() == self)
            mine.emplace(key, mark);
    return mine;
}

AllianceBattleMark::Marks AllianceBattleMark::GetAllianceTargetCities() {
    const Value allianceId = AllianceController::GetInstance().record()["alliance_id"_k];
    // Leaves before the loop, so that no mark is compared with an absent alliance id.
    if (!allianceId.isPresent())
        return {};
    Marks marks;
    for (const Ref<AllianceBattleMark>& mark : GetAll())
        if (mark->alliance_id() == allianceId.integer64() && mark->isUnexpired())
            marks.emplace(mark->key(), mark);
    return marks;
}

// The cap applies to the sum of sheet value and hero bonus, and the cast then drops any fraction:
// 5 + 2.5 gives 7, while 12 + 6 gives 15. Without a current city the bonus is 0.
int AllianceBattleMark::GetMyTargetLimit() {
    const Ref<City> city = City::current();
    const double bonus = city ? city->getHeroBonus("mark_target_limit") : 0;
    const double limit = SheetConstants::GetNumber("ALLIANCE", "MAX_USER_BATTLE_MARKS") + bonus;
    return static_cast<int>(std::min<double>(USER_HARD_CAP, limit));
}

int AllianceBattleMark::GetAllianceTargetLimit() {
    return static_cast<int>(SheetConstants::GetNumber("ALLIANCE", "MAX_ALLIANCE_BATTLE_MARKS"));
}

// The player's own marks use up both limits, so the tighter one decides: 5 - 2 = 3 of the player's
// own and 20 - 19 = 1 of the alliance's leave 1. The sizes are cast to int before the subtraction,
// so that 7 marks under a limit of 5 give -2 and not a huge unsigned number.
int AllianceBattleMark::GetAvailableMarkCount() {
    const int own = GetMyTargetLimit() - static_cast<int>(GetMyTargetCities().size());
    const int alliance = GetAllianceTargetLimit() - static_cast<int>(GetAllianceTargetCities().size());
    return std::min(own, alliance);
}

int AllianceBattleMark::GetNewMarkCount() {
    return newMarks(false);
}

int AllianceBattleMark::GetMyNewMarkCount() {
    return newMarks(true);
}

std::int64_t AllianceBattleMark::OwnUserId() {
    return ownUserId();
}

void AllianceBattleMark::ToastOnRefresh(const std::string& empireName) {
    markToast("battle_mark_refreshed_toast", empireName);
}

void AllianceBattleMark::ToastOnRemove(const std::string& empireName) {
    markToast("battle_mark_removed_toast", empireName);
}

void AllianceBattleMark::ConfirmRemoving(std::function<void()> callback) {
    CommonPopups::Message(
        {.title = "remove_target_title",
         .description = "remove_target_desc",
         .buttons = {{.text = "remove_target", .styleClass = "cancel", .callback = std::move(callback)}}});
}

void AllianceBattleMark::GetEmpireInfo(std::int64_t userId, int empireId,
                                       std::function<void(const Value& info)> callback) {
    // The answer is a table by empire key, so the key that was sent is kept to pick out the one
    // entry.
    const std::string key = MakeKey(userId, empireId);
    NetController::GetInstance().netRequest({.controller = "empire",
                                             .action = "get_other_empires_info",
                                             .params = {{"empire_keys", Value::list({key})}},
                                             .callback =
                                                 [key, callback = std::move(callback)](const Value& response) {
                                                     if (callback)
                                                         callback(response[Key(key)]);
                                                 },
                                             ._noqueue = true});
}

// The request holds on to no mark. Each one is looked up by its key when the answer arrives, and
// entries for marks that the client does not hold are skipped.
void AllianceBattleMark::GetInfoOfAll(std::function<void()> callback) {
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "get_all_battle_mark_info",
                                             .params = Value::map(),
                                             .callback =
                                                 [callback = std::move(callback)](const Value& response) {
                                                     // Sets each field of the table without asking
                                                     // whether the answer carries it, whereas getInfo
                                                     // leaves absent ones alone.
                                                     for (const auto& [key, info] : response.fields()) {
                                                         const Ref<AllianceBattleMark> mark = Get(key);
                                                         if (!mark)
                                                             continue;
                                                         // Straight onto the mark: the screen that asked draws them
                                                         // once all are in.
                                                         for (const Intelligence& entry : kIntelligence)
                                                             mark->_values.set(entry.field, info[entry.response]);
                                                     }
                                                     // Runs once after the loop, even when the answer had
                                                     // no entry to write.
                                                     if (callback)
                                                         callback();
                                                 },
                                             ._noqueue = true});
}

// The alliance id, the first part of the key, is not sent.
Value AllianceBattleMark::targetParams() const {
    return {{"marked_user_id", user_id()}, {"marked_empire_id", empire_id()}, {"marked_city_id", city_id()}};
}

// Hands the answer to the caller as it is; nothing is written onto the mark here.
void AllianceBattleMark::refresh(Callback callback) {
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "refresh_battle_mark",
                                             .params = targetParams(),
                                             .callback = std::move(callback)});
}

void AllianceBattleMark::remove(Callback callback) {
    // The ids are taken before the player is asked, and the lambda holds only values, so a late
    // confirmation does not depend on this mark still existing.
    ConfirmRemoving([params = targetParams(), callback = std::move(callback)] {
        NetController::GetInstance().netRequest({.controller = std::string(kController),
                                                 .action = "remove_battle_mark",
                                                 .params = params,
                                                 .callback = callback});
    });
}

// The mark keeps its old comment until the server answers, and then takes the text that the server
// sends back rather than the one typed. On an error nothing has to be undone.
void AllianceBattleMark::changeComment(const std::string& newComment, std::function<void()> onError) {
    if (newComment == comment())
        return;
    Value params = targetParams();
    params.set("comment", newComment);
    NetController::GetInstance().netRequest(
        {.controller = std::string(kController),
         .action = "update_battle_mark_comment",
         .params = params,
         .callback = guard([this](const Value& stored) { _applySingleUpdate(Value{{"comment", stored}}); }),
         ._onError =
             [onError = std::move(onError)](const NetError&) {
                 // `onError` is empty by default, and calling an empty std::function throws.
                 if (onError)
                     onError();
             },
         ._noqueue = true});
}

void AllianceBattleMark::getInfo() {
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "get_battle_mark_info",
                                             .params = targetParams(),
                                             .callback = guard([this](const Value& response) {
                                                 // Gathers the fields first, so that the mark gets
                                                 // one update for the whole answer instead of one per
                                                 // field.
                                                 Value fields = Value::map();
                                                 // A field that the answer lacks stays out of the
                                                 // update, so it cannot overwrite what the mark
                                                 // already has.
                                                 for (const Intelligence& entry : kIntelligence)
                                                     if (response[entry.response].isPresent())
                                                         fields.set(entry.field, response[entry.response]);
                                                 _applySingleUpdate(fields);
                                             }),
                                             ._noqueue = true});
}

// The expiry is read only after the base has accepted the update, so a mark whose `expiry_time`
// has moved is predicted for the new moment. A refused update schedules nothing.
bool AllianceBattleMark::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // The lists leave the mark out from its expiry on; its listeners hear of that moment.
    _predict(expiry_time(), true);
    return true;
}

} // namespace veldrane
