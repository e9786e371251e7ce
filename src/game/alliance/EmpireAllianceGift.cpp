/*
 * Keeps one list of gifts for each kind, fills it from raw gifts and server answers, and tells the
 * rest of the game through notifications. Building the first gift of a kind subscribes its list to
 * that kind's events; a ready event then asks the server for a sync, at most one at a time. Open
 * and clear requests change the list only when the answer arrives, and post their notification
 * after the change. Opening all gifts runs as a series of batches whose answers are stored
 * together at the end. The group kind also reports each outcome through a promise.
 */
#include "game/alliance/EmpireAllianceGift.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/requests/BatchRequest.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

void post(std::string_view name, const Value& values = {}) {
    ZRNotificationCenter::GetInstance().post(name, values);
}

/// The kinds' lists live as long as the Runtime, apart from each other.
template <class T> struct KindState {
    // The list keeps a reference to the kind's names, not a copy, so T::Kind must have static
    // storage.
    GiftList list{T::Kind};
};

NetRequest giftRequest(std::string_view action, Value params) {
    return {.controller = "gift", .action = std::string(action), .params = std::move(params), ._noqueue = true};
}

} // namespace

// One gift

std::string EmpireGift::GetKey(const Value& groupId, const Value& awardedGiftId) {
    // The dot keeps the pairs apart: group 1 with gift 23 gives "1.23", group 12 with gift 3 gives
    // "12.3", where plain joining would give "123" for both.
    return groupId.text() + "." + awardedGiftId.text();
}

// Only the first two names differ between the kinds; the other five fields are read under the same
// names for both.
EmpireGift::EmpireGift(const Value& raw, Key groupKey, Key giftKey)
    : _groupId(raw[groupKey]), _awardedGiftId(raw[giftKey]), _tier(raw["tier"_k]),
      _giftContents(raw["gift_contents"_k]), _giftPoints(raw["gift_points"_k]), _status(raw["status"_k]),
      _expires(raw["expires"_k]) {}

std::string EmpireGift::toString() const {
    return fmt::format("group_id:{} awarded_gift_id:{} tier:{} gift_contents:{} gift_points:{} status:{} expires:{} ",
                       _groupId.toString(), _awardedGiftId.toString(), _tier.toString(), _giftContents.toString(),
                       _giftPoints.toString(), _status.toString(), _expires.toString());
}

// Both kinds answer to the group's names here: an alliance gift read from "alliance_id" is still
// asked for as "group_id". An unknown key gives an empty value.
Value EmpireGift::getField(Key key) const {
    if (key == "group_id"_k)
        return _groupId;
    if (key == "awarded_gift_id"_k)
        return _awardedGiftId;
    if (key == "tier"_k)
        return _tier;
    if (key == "gift_contents"_k)
        return _giftContents;
    if (key == "gift_points"_k)
        return _giftPoints;
    if (key == "status"_k)
        return _status;
    if (key == "expires"_k)
        return _expires;
    return {};
}

// What both kinds share

bool GiftList::SyncGifts() {
    // A refused call changes nothing; a caller that needs the sync must raise _sync_waiting
    // itself, as ProcessRte does.
    if (_sync_in_progress)
        return false;
    _sync_in_progress = true;
    // The request about to leave also serves the event that was waiting, so the flag is lowered
    // here and only an event that comes later raises it again.
    _sync_waiting = false;
    NetRequest request = giftRequest(_kind.syncAction, Value::map());
    // The answer's content is not read here; it only marks the end of the sync.
    request.callback = _lifetime.guard([this](const Value&) { SyncComplete(); });
    // A failed sync ends the one in progress, or no later ready event could sync again.
    request._onError = _lifetime.guard([this](const NetError&) {
        _sync_in_progress = false;
        // The flag is read and lowered in one step. A failure is followed by a new sync only if a
        // ready event came in the meantime; otherwise the next ready event or caller starts one.
        if (std::exchange(_sync_waiting, false))
            SyncGifts();
    });
    NetController::GetInstance().netRequest(std::move(request));
    return true;
}

void GiftList::SyncComplete() {
    // This must come before the SyncGifts call below, which would otherwise refuse because of the
    // sync that has just ended.
    _sync_in_progress = false;
    if (_sync_waiting && !SyncGifts())
        _sync_waiting = true;
}

void GiftList::ensureObserver() {
    // Every gift constructor calls this, so the test also raises the flag: the first call
    // subscribes and the later ones return here. Without it, each gift built would add two more
    // observers.
    if (std::exchange(rteObserverAdded, true))
        return;
    for (const std::string_view event : {_kind.readyEvent, _kind.createdEvent})
        _observers +=
            RTE::addObserver(std::string(event), [this](const std::string& name, const Value&) { ProcessRte(name); });
}

// A ready event during a sync is remembered as a flag, not a count: three of them while one
// request is out lead to a single further sync.
void GiftList::ProcessRte(std::string_view event) {
    if (event == _kind.readyEvent && !SyncGifts())
        _sync_waiting = true;
}

// With replace, the new gift takes the place of one held under the same key; without it, the gift
// already held stays and the new one is dropped.
void GiftList::store(const Ref<EmpireGift>& gift, bool replace) {
    if (replace)
        all_non_inactive.insert_or_assign(gift->key(), gift);
    else
        all_non_inactive.try_emplace(gift->key(), gift);
}

// Only the inactive status removes an entry. A raw gift that is redeemed or expired is still
// listed, until ClearNonActiveGifts drops it.
void GiftList::applyRawGift(const Ref<EmpireGift>& gift) {
    if (gift->getStatus() != EmpireGift::kEmpireGiftStatusInactive)
        store(gift, false);
    else
        all_non_inactive.erase(gift->key());
}

// Keeps only gifts that are active and end later than now: at server time 1000, one that expires
// at 1000 goes and one that expires at 1001 stays.
void GiftList::ClearNonActiveGifts() {
    const double now = serverTime();
    std::erase_if(all_non_inactive, [now](auto& entry) {
        const Ref<EmpireGift>& gift = entry.second;
        if (gift->getStatus() == EmpireGift::kEmpireGiftStatusActive && gift->getExpires() > now)
            return false;
        // Others may still hold a reference to this gift, so it is marked inactive before it
        // leaves the list and they can see the change.
        gift->setStatus(EmpireGift::kEmpireGiftStatusInactive);
        return true;
    });
}

// The index is the caller's own, handed back unchanged so that a listener can tell which request
// failed.
void GiftList::OnError(int index) {
    post(_kind.errorNotification, {{"index", index}});
}

void GiftList::OnGiftOpened(const Value& response, const Ref<EmpireGift>& gift) {
    // Only a result of 1 stores the gift, replacing the entry that still has the old status. The
    // notification goes out for other results too, so listeners must read the result in the data.
    if (response["result"_k].number() == 1)
        store(gift, true);
    post(_kind.openedNotification, {{"data", json::encode(response)}});
}

void GiftList::OnClearGift(const Value& response, const Ref<EmpireGift>& gift) {
    all_non_inactive.erase(gift->key());
    post(_kind.clearNotification, {{"data", json::encode(response)}});
}

// The count of one answer becomes the parameter of the next request: unfinished with a count of 20
// asks for another batch with count 20. The first request of a series starts from 0.
std::pair<bool, Value> GiftList::OpenAllGiftsResponse(const Value& response) {
    return {response["unfinished"_k].truthy(), Value{{"count", response["count"_k].number()}}};
}

// The list does not know which class its gifts are, so build makes one of the right kind from each
// raw gift. A done callback may be empty and is tested before each call, since calling an empty
// std::function throws.
bool GiftList::OpenAllGifts(std::function<Ref<EmpireGift>(const Value&)> build, std::function<void(bool)> done) {
    const auto finish = _lifetime.guard([this, build, done](const std::vector<Value>& batches, bool, const Value&) {
        if (batches.empty()) {
            if (done)
                done(false);
            return;
        }
        // The gate is read once for the whole series, so the rewards are summed exactly when the
        // popup will show them. The gifts are stored either way.
        const bool showRewards = GameFeatureProvince::isActive(_kind.openAllFeatureGate);
        Value rewards = Value::map();
        for (const Value& batch : batches) {
            // The opened gifts must replace the listed ones, or the list would keep them with
            // their old status.
            for (const Value& raw : batch["gifts"_k].items())
                store(build(raw), true);
            if (!showRewards)
                continue;
            // Adds up the first amount of each uid over all batches: 5 in one batch and 3 in the
            // next show as 8. A uid not met before starts from 0.
            for (const Value& content : batch["content"_k].items())
                for (const auto& [uid, amounts] : content.fields())
                    rewards.set(Key(uid), rewards[Key(uid)].number() + amounts.at(0).number());
        }
        if (showRewards)
            Popup::LoadModal("random_chest_popup.rml", {{"resp", {{"rewards", rewards}}}, {"skip_shuffle", true}});
        post(_kind.openAllNotification);
        if (done)
            done(true);
    });
    return BatchRequest::Start({.controller = "gift",
                                .action = std::string(_kind.openAllAction),
                                .params = {{"count", 0}},
                                .onFinished = finish,
                                .onResponse = [](const Value& response) {
                                    const auto [unfinished, params] = OpenAllGiftsResponse(response);
                                    return BatchRequest::NextRequest{unfinished, params};
                                }});
}

// Alliance gifts

const GiftKind EmpireAllianceGift::Kind{.openAction = "open_alliance_gift_by_id",
                                        .clearAction = "clear_alliance_gift",
                                        .openAllAction = "open_all_alliance_gifts",
                                        .syncAction = "sync_alliance_gifts",
                                        .errorNotification = "EmpireAllianceGift.onError",
                                        .clearNotification = "EmpireAllianceGift.onClearGift",
                                        .openAllNotification = "EmpireAllianceGift.onOpenAllGifts",
                                        .openedNotification = "EmpireAllianceGift.onGiftOpened",
                                        .openAllFeatureGate = "OpenAllAllianceGiftPopup",
                                        .readyEvent = "EVENT_ALLIANCE_GIFT_READY",
                                        .createdEvent = "EVENT_ALLIANCE_GIFT_CREATED",
                                        .checksSpecialEvent = true};

// A raw value that is not a table is read as an empty one, so the gift is still built, with empty
// fields.
EmpireAllianceGift::EmpireAllianceGift(const Value& raw)
    : EmpireGiftOf(raw.isTable() ? raw : Value::map(), "alliance_id"_k, "allianceawardedgift_id"_k) {
    State().ensureObserver();
}

GiftList& EmpireAllianceGift::State() {
    return Runtime::get<KindState<EmpireAllianceGift>>().list;
}

void EmpireAllianceGift::OpenGift(const Value& groupId, const Value& awardedGiftId, int index) {
    NetRequest request = giftRequest(Kind.openAction, {{"group_id", groupId}, {"gift_id", awardedGiftId}});
    request.callback = [](const Value& response) {
        // The list is looked up when the answer arrives, so the request holds no pointer to it.
        State().OnGiftOpened(response, make<EmpireAllianceGift>(response["gift"_k]));
    };
    request._onError = [index](const NetError&) { State().OnError(index); };
    NetController::GetInstance().netRequest(std::move(request));
}

void EmpireAllianceGift::ClearGift(const Value& groupId, const Value& awardedGiftId, int index) {
    NetRequest request = giftRequest(Kind.clearAction, {{"group_id", groupId}, {"gift_id", awardedGiftId}});
    // A clear answer carries the gift's ids at its top level, while an open answer has them under
    // "gift".
    request.callback = [](const Value& response) { State().OnClearGift(response, make<EmpireAllianceGift>(response)); };
    request._onError = [index](const NetError&) { State().OnError(index); };
    NetController::GetInstance().netRequest(std::move(request));
}

void EmpireAllianceGift::ClearAllGifts(int) {
    throw ScriptError("Function ClearAllGifts must be overridden.");
}

void EmpireAllianceGift::OpenAllGifts() {
    const Ref<City> city = City::current();
    // With no current city there is nothing to check, and the request goes ahead.
    if (city && city->inSpecialEvent(true))
        return;
    // No done callback is given, so the outcome shows only in the list, the popup and the
    // notification.
    State().OpenAllGifts([](const Value& raw) -> Ref<EmpireGift> { return make<EmpireAllianceGift>(raw); }, {});
}

// Alliance group gifts

const GiftKind EmpireAllianceGroupGift::Kind{.openAction = "open_alliance_group_gift_by_id",
                                             .clearAction = "clear_alliance_group_gift",
                                             .openAllAction = "open_all_alliance_group_gifts",
                                             .syncAction = "sync_alliance_group_gifts",
                                             .errorNotification = "EmpireAllianceGroupGift.onError",
                                             .clearNotification = "EmpireAllianceGroupGift.onClearGift",
                                             .openAllNotification = "EmpireAllianceGroupGift.onOpenAllGifts",
                                             .openedNotification = "EmpireAllianceGroupGift.onGiftOpened",
                                             .openAllFeatureGate = "OpenAllAllianceGroupGiftPopup",
                                             .readyEvent = "EVENT_ALLIANCE_GROUP_GIFT_READY",
                                             .createdEvent = "EVENT_ALLIANCE_GROUP_GIFT_CREATED"};

EmpireAllianceGroupGift::EmpireAllianceGroupGift(const Value& raw)
    : EmpireGiftOf(raw.isTable() ? raw : Value::map(), "group_id"_k, "awarded_gift_id"_k) {
    State().ensureObserver();
}

GiftList& EmpireAllianceGroupGift::State() {
    return Runtime::get<KindState<EmpireAllianceGroupGift>>().list;
}

Promise<Ref<EmpireAllianceGroupGift>> EmpireAllianceGroupGift::OpenGift(const Value& groupId,
                                                                        const Value& awardedGiftId, int index) {
    // The callbacks hold copies of this promise, which settle the one returned to the caller.
    Promise<Ref<EmpireAllianceGroupGift>> opened;
    NetRequest request = giftRequest(Kind.openAction, {{"group_id", groupId}, {"gift_id", awardedGiftId}});
    request.callback = [opened](const Value& response) {
        State().OnGiftOpened(response, make<EmpireAllianceGroupGift>(response["gift"_k]));
        // The list is updated first, so whoever waits on the promise finds it current. The promise
        // gets a gift object of its own: a status set later on the listed gift does not show on
        // this one.
        opened.fulfill(make<EmpireAllianceGroupGift>(response["gift"_k]));
    };
    request._onError = [index, opened](const NetError& error) {
        State().OnError(index);
        opened.reject(error.payload);
    };
    NetController::GetInstance().netRequest(std::move(request));
    return opened;
}

Promise<Value> EmpireAllianceGroupGift::ClearGift(const Value& groupId, const Value& awardedGiftId, int index) {
    Promise<Value> cleared;
    NetRequest request = giftRequest(Kind.clearAction, {{"group_id", groupId}, {"gift_id", awardedGiftId}});
    request.callback = [cleared](const Value& response) {
        State().OnClearGift(response, make<EmpireAllianceGroupGift>(response));
        cleared.fulfill(response);
    };
    request._onError = [index, cleared](const NetError& error) {
        State().OnError(index);
        cleared.reject(error.payload);
    };
    NetController::GetInstance().netRequest(std::move(request));
    return cleared;
}

// Success posts no notification and leaves the local list as it is; only a failure goes through
// OnError as well as the promise.
Promise<Value> EmpireAllianceGroupGift::ClearAllGifts(int index) {
    Promise<Value> cleared;
    NetRequest request = giftRequest("clear_all_alliance_group_gifts", Value::map());
    request.callback = [cleared](const Value& response) { cleared.fulfill(response); };
    request._onError = [index, cleared](const NetError& error) {
        State().OnError(index);
        cleared.reject(error.payload);
    };
    NetController::GetInstance().netRequest(std::move(request));
    return cleared;
}

Promise<> EmpireAllianceGroupGift::OpenAllGifts() {
    Promise<> done;
    // A batch that fails before its first answer opened nothing, and says so.
    const bool started =
        State().OpenAllGifts([](const Value& raw) -> Ref<EmpireGift> { return make<EmpireAllianceGroupGift>(raw); },
                             [done](bool opened) {
                                 // The two rejections can be told apart: "open_all_failed" means
                                 // that the batch ran without any answer, "batch_request_active"
                                 // that it never started.
                                 if (opened)
                                     done.fulfill();
                                 else
                                     done.reject("open_all_failed");
                             });
    // A refused start sends nothing, so nothing would ever settle the promise.
    if (!started)
        done.reject("batch_request_active");
    return done;
}

} // namespace veldrane
