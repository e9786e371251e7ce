/*
 * Holds the current empire subscription and gift for the screens and passes them, with their later
 * updates, to registered listeners. Class listeners and the end of a resume sync feed new records
 * into setupSubscription and setupGift, which attach the listeners to the record now held.
 * Listeners that come before the first record wait in a pending list, and all-ready listeners wait
 * until both records are there. The static methods below keep no state of their own: they derive
 * display values from a subscription and gift, and turn raw payout tables into sorted lists.
 */
#include "game/store/chests/SubscriptionViewController.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "game/app/flow/ResumeController.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/store/chests/EmpireSubscription.h"
#include "game/store/chests/SubscriptionController.h"
#include "game/store/chests/screens/DailyLoginScreens.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {

namespace {

double relinkValue(const EmpireSubscription& subscription) {
    return subscription.currentIndex();
}

double relinkValue(const EmpireNpuSubscriptionGift& gift) {
    return gift.getRemainingTime().value_or(0);
}

// Only the first uid in the table counts, since the loop returns on its first pass. An empty table
// or an item missing from the static data gives no payout.
std::optional<PayoutDisplay> payoutOf(const Value& entry, int index) {
    for (const auto& [uid, amount] : entry["item_uid"_k].fields()) {
        const StaticData* item = StaticData::FetchByUID(uid);
        if (!item)
            return std::nullopt;
        PayoutDisplay payout{.name = localize(item->getName()),
                             .id = item->id(),
                             .index = index,
                             .collected = entry["collected"_k].truthy(),
                             .worth = amount.number(),
                             .image = item->getImage(),
                             .uid = std::string(uid)};
        // For favor items the amount counts pieces, so worth becomes the total: a value of 100
        // with an amount of 5 gives 500. Other items keep the plain amount.
        if (item->text("type"_k) == FavorItem::kTypeFavor)
            payout.worth = item->number("value"_k) * amount.number();
        // The background field takes precedence and bg_image is the fallback; with neither, the
        // payout's bg_image stays unset.
        if (const std::optional<std::string> background = item->nonEmptyText("background"_k))
            payout.bg_image = background;
        else if (const std::optional<std::string> bg = item->nonEmptyText("bg_image"_k))
            payout.bg_image = bg;
        return payout;
    }
    return std::nullopt;
}

} // namespace

// An empty image is written as false, while a missing bg_image leaves its key out altogether, so
// readers must check the two in different ways.
Value PayoutDisplay::toValue() const {
    Value shown{{"name", name},   {"id", id},
                {"index", index}, {"collected", collected},
                {"worth", worth}, {"image", image.empty() ? Value(false) : Value(image)},
                {"uid", uid}};
    if (bg_image)
        shown.set("bg_image"_k, *bg_image);
    return shown;
}

// The pointer leads into this object's own map, so it must not outlive the ProcessedPayouts it
// came from. Null means that the day has no displayable payout.
const PayoutDisplay* ProcessedPayouts::at(int index) const {
    const auto found = payout_data_index.find(index);
    return found == payout_data_index.end() ? nullptr : &found->second;
}

void SubscriptionViewController::init() {
    // The collection controller goes wherever subscription screens are in use.
    SubscriptionController::getInstance();
    g_appDelegate().addPiece(HudPiece::BonusIcon, DailyLoginScreens::kIcon);
    _classListeners += EmpireSubscription::_addClassListener(
        [this] { setupSubscription(EmpireSubscription::GetDisplayableSubscription()); });
    _classListeners +=
        EmpireNpuSubscriptionGift::_addClassListener([this] { setupGift(EmpireNpuSubscriptionGift::current()); });
    // The records fetched again after a resume may stand in for the ones held.
    _classListeners += platform::ZRNotificationCenter::GetInstance().addObserver(ResumeController::kSyncCompleteNotif,
                                                                                 [this] { tryRelinkAll(); });
    // Records that arrived before the listeners above were added would otherwise go unnoticed
    // until their next change.
    tryRelinkAll();
}

// Moves the group's listeners to the record now held, then calls each once so that it sees the new
// data. Needs group.held to be set.
template <class Record> void SubscriptionViewController::attachAll(Group<Record>& group) {
    // Connections are rebuilt in the order of the listeners, because unregister and unregisterNpu
    // pair the two lists by position.
    group.connections.clear();
    for (const auto& [token, listener] : group.listeners)
        group.connections.push_back(group.held->_addUpdateListener(listener));
    // A listener may register, unregister or cause another relink while it runs. The extra
    // reference keeps this record alive, and the copied list keeps the loop valid when the
    // original changes.
    const Ref<Record> held = group.held;
    for (const auto& [token, listener] : std::vector(group.listeners))
        listener(*held);
}

/// Another record takes the links even at the same index, so that none stay on a subscription that has stopped.
template <class Record> bool relinks(const Ref<Record>& held, const Ref<Record>& incoming) {
    return incoming != held || relinkValue(*incoming) != relinkValue(*held);
}

// A null record is ignored and the one held stays, so _subs.held is not emptied here once it has
// been set.
void SubscriptionViewController::setupSubscription(const Ref<EmpireSubscription>& subscription) {
    if (!subscription)
        return;
    if (!_subs.held) {
        _subs.held = subscription;
        // Pending listeners must move over before attachAll, which connects and calls only those
        // in the listeners list.
        _subs.listeners.insert(_subs.listeners.end(), _subs.pending.begin(), _subs.pending.end());
        _subs.pending.clear();
        attachAll(_subs);
        allReady();
        return;
    }
    if (relinks(_subs.held, subscription)) {
        _subs.held = subscription;
        attachAll(_subs);
    }
}

// Follows the same steps as setupSubscription, with the gift's own group. Whichever of the two
// gets its first record last is the one whose allReady call goes through.
void SubscriptionViewController::setupGift(const Ref<EmpireNpuSubscriptionGift>& gift) {
    if (!gift)
        return;
    if (!_npu.held) {
        _npu.held = gift;
        _npu.listeners.insert(_npu.listeners.end(), _npu.pending.begin(), _npu.pending.end());
        _npu.pending.clear();
        attachAll(_npu);
        allReady();
        return;
    }
    if (relinks(_npu.held, gift)) {
        _npu.held = gift;
        attachAll(_npu);
    }
}

void SubscriptionViewController::allReady() {
    if (!_subs.held || !_npu.held)
        return;
    // The list is emptied before the calls, so each listener runs once, and one that calls
    // addAllReady again does not alter the list being walked.
    const auto waiting = std::exchange(_pendingAllReady, {});
    for (const auto& [token, listener] : waiting)
        listener(*_subs.held, *_npu.held);
}

// With a record already held, the listener is called before this method returns, hence before the
// caller has its token. Without one, it first runs when setupSubscription receives a record. An
// empty listener gets token 0.
SubscriptionViewController::Token SubscriptionViewController::registerListener(SubsListener listener) {
    if (!listener)
        return 0;
    const Token token = _nextToken++;
    if (!_subs.held) {
        _subs.pending.emplace_back(token, std::move(listener));
        return token;
    }
    _subs.listeners.emplace_back(token, listener);
    _subs.connections.push_back(_subs.held->_addUpdateListener(listener));
    const Ref<EmpireSubscription> held = _subs.held;
    listener(*held);
    return token;
}

// The token may be in either list, so both are searched; an unknown token changes nothing.
void SubscriptionViewController::unregister(Token token) {
    std::erase_if(_subs.pending, [token](const auto& each) { return each.first == token; });
    for (std::size_t index = 0; index < _subs.listeners.size(); ++index) {
        if (_subs.listeners[index].first != token)
            continue;
        _subs.listeners.erase(_subs.listeners.begin() + static_cast<std::ptrdiff_t>(index));
        // The connection at the same position has to go too. Taking out index 1 of three moves the
        // third entry to index 1 in both lists, which keeps them paired.
        if (index < _subs.connections.size())
            _subs.connections.erase(_subs.connections.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
}

SubscriptionViewController::Token SubscriptionViewController::registerNpu(NpuListener listener) {
    if (!listener)
        return 0;
    const Token token = _nextToken++;
    if (!_npu.held) {
        _npu.pending.emplace_back(token, std::move(listener));
        return token;
    }
    _npu.listeners.emplace_back(token, listener);
    _npu.connections.push_back(_npu.held->_addUpdateListener(listener));
    const Ref<EmpireNpuSubscriptionGift> held = _npu.held;
    listener(*held);
    return token;
}

void SubscriptionViewController::unregisterNpu(Token token) {
    std::erase_if(_npu.pending, [token](const auto& each) { return each.first == token; });
    for (std::size_t index = 0; index < _npu.listeners.size(); ++index) {
        if (_npu.listeners[index].first != token)
            continue;
        _npu.listeners.erase(_npu.listeners.begin() + static_cast<std::ptrdiff_t>(index));
        if (index < _npu.connections.size())
            _npu.connections.erase(_npu.connections.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
}

// When both records are present the listener runs at once and 0 is returned, as there is nothing
// left to remove. Otherwise the token is valid for removeAllReady until the listener has run.
SubscriptionViewController::Token SubscriptionViewController::addAllReady(AllReadyListener listener) {
    if (!listener)
        return 0;
    if (_subs.held && _npu.held) {
        listener(*_subs.held, *_npu.held);
        return 0;
    }
    const Token token = _nextToken++;
    _pendingAllReady.emplace_back(token, std::move(listener));
    return token;
}

void SubscriptionViewController::removeAllReady(Token token) {
    std::erase_if(_pendingAllReady, [token](const auto& each) { return each.first == token; });
}

void SubscriptionViewController::tryRelinkAll() {
    setupSubscription(EmpireSubscription::GetDisplayableSubscription());
    setupGift(EmpireNpuSubscriptionGift::current());
}

bool SubscriptionViewController::SubscriptionActive(const EmpireSubscription* subscription) {
    return subscription && subscription->isActive();
}

// An active subscription rules out collecting the gift, whatever the gift itself reports.
bool SubscriptionViewController::ReadyCollect(const EmpireSubscription* subscription,
                                              const EmpireNpuSubscriptionGift* gift) {
    return !SubscriptionActive(subscription) && gift && gift->canRedeem();
}

// A looping reward has no meaningful day number, so it shows an infinity sign. An inactive or null
// subscription gives an empty text.
std::string SubscriptionViewController::CurrentIndexText(const EmpireSubscription* subscription) {
    if (!SubscriptionActive(subscription))
        return {};
    const SubscriptionReward* reward = subscription->getSubscriptionReward();
    if (reward && reward->isLoop())
        return "\u221e";
    return numberToText(subscription->currentIndex());
}

// Returns a point in time, not a duration. Without an active subscription, a server time of 5000
// and 120 left on the gift give 5120; with no gift or no remaining time the result is the present
// server time.
double SubscriptionViewController::NextActionTs(const EmpireSubscription* subscription,
                                                const EmpireNpuSubscriptionGift* gift) {
    if (SubscriptionActive(subscription))
        return subscription->nextTs();
    return serverTime() + (gift ? gift->getRemainingTime().value_or(0) : 0);
}

bool SubscriptionViewController::NeedsReminder(const EmpireSubscription* subscription) {
    return subscription && subscription->needsReminder() && getInstance().subs_reminder_shown;
}

// Entries without a known item are left out, so positions in payout_data can differ from day
// indexes. Use payout_data_index, or at, to look up a day.
ProcessedPayouts SubscriptionViewController::ProcessPayouts(const Value& period) {
    ProcessedPayouts processed;
    processed.current_index = period["current_index"_k].integer();
    if (const Value streak = period["streak_data"_k]; streak.isTable())
        processed.streak_data = payoutOf(streak, streak["index"_k].integer());
    std::vector<std::pair<int, Value>> days;
    for (const auto& [key, entry] : period["payout_data"_k].fields())
        days.emplace_back(Value(key).integer(), entry);
    // Sorted by the numeric key, since as text "10" would come before "2".
    stableSort(days, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, entry] : days) {
        const std::optional<PayoutDisplay> payout = payoutOf(entry, index);
        if (!payout)
            continue;
        processed.payout_data.push_back(*payout);
        processed.payout_data_index[index] = *payout;
        // The next payout is strictly the following day: with current_index 3 only entry 4
        // qualifies. If that entry is missing or was skipped, next_payout stays unset rather than
        // moving on to day 5.
        if (index == processed.current_index + 1)
            processed.next_payout = payout;
    }
    return processed;
}

// Periods come back in ascending numeric order of their keys. The keys themselves are dropped, so
// callers have only the position to go by.
std::vector<ProcessedPayouts> SubscriptionViewController::ProcessAllPayouts(const Value& allPayouts) {
    std::vector<std::pair<double, Value>> entries;
    for (const auto& [key, period] : allPayouts["all"_k].fields())
        entries.emplace_back(Value(key).number(), period);
    stableSort(entries, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ProcessedPayouts> all;
    for (const auto& [key, period] : entries)
        all.push_back(ProcessPayouts(period));
    return all;
}

} // namespace veldrane
