/*
 * Keeps the device's own running count of prize cave hits, monsters, chest picks and spent energy,
 * and squares it with the server. Player actions change a saved cache at once, and hits and picks
 * also mark it as "updated"; requestWithFlush sends such a cache through flushCave before the real
 * request goes out. Replies come back through updateCache, which overwrites the counts, clears the
 * mark, feeds the open scene and posts a change. current_cave and cost are derived from the cached
 * cave id and mode, so updateFields has to run after either of those changes.
 */
#include "game/modes/caves/model/EmpireDungeon.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/Serializable.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/app/GameUtils.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/model/PrizeCaveHelper.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <limits>
#include <set>

namespace veldrane {
namespace {

constexpr std::string_view kController = "prize_cave";
constexpr std::string_view kDefaultEnergyKey = "dark_energy_count";
// Indexed by dungeon mode, as is kHitRules below, so the order of both tables must follow the mode
// values. Readers check the range first.
constexpr std::string_view kModePrefixes[] = {"", "hr_", "ult_"};
constexpr std::string_view kHitRules[] = {"prizecave_normal_hit:1", "prizecave_high_roller_hit:1",
                                          "prizecave_ultimate_attack_hit:1"};

/// The hits that the device has counted, kept across restarts in one small file per server environment. It is read
/// once a start, before the first record.
struct HitCache {
    HitCache() { store.unserialize(); }

    /// Shared by reference: a change to it is a change to the store.
    Value cache() {
        // Anything but a table, such as a store that has no cache yet, is replaced by an empty
        // map, so callers can index the result straight away.
        if (!store.get("cache"_k).isTable())
            store.set("cache"_k, Value::map());
        return store.get("cache"_k);
    }
    // The setters change memory only; a change outlives the process only once this has run.
    void write() { store.serialize(); }
    // Swaps the whole map. Since values are shared by reference, a table fetched from cache()
    // earlier still points at the old map, so fetch it again afterwards.
    void replace(Value fresh) { store.set("cache"_k, std::move(fresh)); }

    Serializable store{"dungeon_cache"};
    /// The themes announced in this session, by event kind and id.
    std::set<std::string, std::less<>> popupsShown;
};

HitCache& hitCache() {
    return Runtime::get<HitCache>();
}

Value cacheField(Key key) {
    return hitCache().cache()[key];
}

// Does not save. Follow it with hitCache().write() when the value must survive a restart.
void setCacheField(Key key, Value value) {
    hitCache().cache().set(key, std::move(value));
}

void post(std::string_view name) {
    ZRNotificationCenter::GetInstance().post(name);
}

// The underscore keeps pairs apart: kind 1 with id 23 gives "1_23", kind 12 with id 3 gives
// "12_3".
std::string popupKey(int eventKind, int eventId) {
    return std::to_string(eventKind) + "_" + std::to_string(eventId);
}

/// The `chest_wall_picked_indexes` of a reply: indexes joined by dots, the empty text for none.
Value splitIndexes(const Value& joined) {
    Value indexes = Value::list();
    // Returns before splitting, so that the empty text gives an empty list and not a pick with an
    // empty name. "3.7" gives the two entries "3" and "7".
    if (joined.text().empty())
        return indexes;
    for (const std::string& part : strings::split(joined.text(), "."))
        indexes.push(Value(part));
    return indexes;
}

/// What the server said with a refusal. A request that got no answer, or no answer that the client could read, carries
/// nothing from the server.
Value serverPayload(const NetError& error) {
    const bool answered = error.kind != NetError::Kind::Connection && error.kind != NetError::Kind::Server;
    return answered ? error.payload : Value();
}

// Compares entry by entry as text, and order counts: "3","7" and "7","3" are different lists.
bool sameList(const Value& a, const Value& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.at(i).text() != b.at(i).text())
            return false;
    }
    return true;
}

} // namespace

void EmpireDungeon::init() {
    setCurrent(this);
    _eventsObserver = ZRNotificationCenter::GetInstance().addObserver(GameEvents::kGameEventsUpdatedNotification,
                                                                      guard([this] { updateHitEventPoints(); }));
    // Must come before the flush: counts left on the device by another account would otherwise be
    // sent as this user's hits.
    claimCache();
    if (canFlush())
        flushCave();
    // Claiming may just have emptied the cache, so the default mode is filled in last.
    if (!cacheField("dungeon_mode"_k).isPresent())
        setCacheField("dungeon_mode"_k, kBasic);
}

// Binds the cache to the current user. A cache with another owner is thrown away whole, while one
// without an owner is kept and taken over. Without a current empire the user id is 0.
void EmpireDungeon::claimCache() {
    const Ref<Empire> empire = Empire::current();
    const std::int64_t user = empire ? empire->user_id() : 0;
    const Value owner = cacheField("user_id"_k);
    if (owner.isPresent() && owner.integer64() != user)
        hitCache().replace(Value::map());
    setCacheField("user_id"_k, user);
}

bool EmpireDungeon::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // The server's balance already holds every hit that it has counted.
    if (what.has("dark_energy_count"_k)) {
        // The cached amount is a correction on top of the server's balance. With a balance of 100
        // and a cached -30 the player sees 70; when the server then sends 70, leaving the -30 in
        // place would show 40. Only the default currency is handled here, the others in
        // registerCurrencyUpdate.
        setCacheField(Key(kDefaultEnergyKey), 0);
        hitCache().write();
    }
    return true;
}

void EmpireDungeon::_delete() {
    _eventsObserver.disconnect();
    PrizeCaveHelper::UnregisterCurrencyListeners(currency_listeners);
    SyncedData::_delete();
}

int EmpireDungeon::getHitCount() const {
    return cacheField("hits"_k).integer();
}

int EmpireDungeon::getMonsterCount() const {
    return cacheField("monster_count"_k).integer();
}

std::vector<Value> EmpireDungeon::getChestWallPickedIndexes() const {
    std::vector<Value> indexes;
    for (const Value& index : cacheField("chest_wall_picked_indexes"_k).items())
        indexes.push_back(index);
    return indexes;
}

// The reverse of splitIndexes, in the form that flushCave sends: picks 3 and 7 become "3.7", no
// picks the empty text.
std::string EmpireDungeon::getFormattedChestWallPickedIndexes() const {
    std::string joined;
    for (const Value& index : getChestWallPickedIndexes())
        joined += (joined.empty() ? "" : ".") + index.toString();
    return joined;
}

// Not const, because a missing mode is stored as kBasic on the first read.
int EmpireDungeon::getDungeonMode() {
    if (!cacheField("dungeon_mode"_k).isPresent())
        setCacheField("dungeon_mode"_k, kBasic);
    return cacheField("dungeon_mode"_k).integer();
}

std::string EmpireDungeon::getDungeonModePrefix() {
    const int mode = getDungeonMode();
    // A mode outside the table gets the empty prefix, the same as basic, instead of an index out
    // of bounds.
    return std::string(mode >= kBasic && mode <= kUltimateAttack ? kModePrefixes[mode] : "");
}

// Needs a building in the dungeon's slot as well as a free attack time that has passed by the
// server's clock. A missing time means no free attack.
bool EmpireDungeon::hasFreeAttack() const {
    const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(BuildingSlot::DUNGEON);
    const Ref<City> city = City::current();
    if (!slot || !city || !city->getBuildingAtSlot(*slot))
        return false;
    const std::optional<double> time = free_attack_time();
    return time && *time < serverTime();
}

bool EmpireDungeon::canHit() const {
    return hasFreeAttack() || getHitCost() <= getDungeonEnergy();
}

// Counts the free attack on top of what the energy pays for: with 25 energy, a cost of 10 and a
// free attack, 1 + floor(2.5) = 3.
double EmpireDungeon::getAvailableHits() const {
    const double hitCost = getHitCost();
    // A cost of zero would divide by zero, so free hits count as infinite. Callers must check for
    // that before converting the result to an integer.
    if (hitCost <= 0)
        return std::numeric_limits<double>::infinity();
    // Cached spending can push the energy below zero; the clamp keeps that from eating up the free
    // attack.
    return (hasFreeAttack() ? 1 : 0) + std::floor(std::max(0.0, getDungeonEnergy()) / hitCost);
}

// Falls back to the default currency when there is no current cave or the cave names none. The
// lookup's result is checked for null wherever it is used here.
const IDisplayable* EmpireDungeon::getEnergyCurrency() const {
    const std::string uid = current_cave ? current_cave->currency() : "";
    return Currency::GetByUID(uid.empty() ? LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY : uid);
}

// Each currency has its own correction in the cache, so that energy spent in one cave does not
// lower the balance of a cave with another currency. A missing currency shares the default key.
std::string EmpireDungeon::_getCachedEnergyKey(const IDisplayable* currency) {
    if (!currency || currency->uid() == LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY)
        return std::string(kDefaultEnergyKey);
    return "energy_" + currency->uid();
}

double EmpireDungeon::getDungeonEnergy() const {
    const IDisplayable* currency = getEnergyCurrency();
    // Without a currency object the balance comes from this object's own synced field.
    const double balance = currency ? currency->getCount() : dark_energy_count();
    return balance + cacheField(Key(_getCachedEnergyKey(currency))).number();
}

// The mark is set by hits, cancelled hits and chest picks, and cleared by updateCache. Energy
// changes do not set it, as flushCave sends no energy.
bool EmpireDungeon::canFlush() const {
    return cacheField("updated"_k).truthy();
}

// Saves at once, so that a hit still unsent at a restart is flushed by the next init(). The event
// check comes last because it reads the new count.
void EmpireDungeon::incrementCachedHit() {
    setCacheField("hits"_k, getHitCount() + 1);
    setCacheField("updated"_k, true);
    hitCache().write();
    updateHitEventPoints();
}

void EmpireDungeon::cancelCachedHit() {
    setCacheField("hits"_k, std::max(0, getHitCount() - 1));
    // Taking a hit back also changes the total, so it has to be flushed just like a new one.
    setCacheField("updated"_k, true);
    hitCache().write();
}

void EmpireDungeon::addChestWallPickedIndex(const Value& index) {
    Value indexes = cacheField("chest_wall_picked_indexes"_k);
    if (!indexes.isTable()) {
        indexes = Value::list();
        // The new list goes into the cache before the push below. Lists are shared by reference,
        // so that push then changes the stored list itself.
        setCacheField("chest_wall_picked_indexes"_k, indexes);
    }
    indexes.push(index);
    setCacheField("updated"_k, true);
    hitCache().write();
}

// Adds the amount to the correction of the current cave's currency; a negative amount lowers the
// energy shown. The correction lasts until a fresh balance for that currency resets it to 0.
void EmpireDungeon::updateCachedEnergy(double amount) {
    const std::string name = _getCachedEnergyKey(getEnergyCurrency());
    setCacheField(Key(name), cacheField(Key(name)).number() + amount);
    hitCache().write();
    post(kChangedNotification);
}

// Does for a cave's own currency what _update does for the default one: drops the correction once
// the currency reports a change. It reads current_cave, so call it after updateFields.
void EmpireDungeon::registerCurrencyUpdate() {
    const IDisplayable* currency = getEnergyCurrency();
    if (!currency || currency->uid() == LegacyCurrency::DEFAULT_SPEED_DUNGEON_CURRENCY)
        return;
    const std::string key = _getCachedEnergyKey(currency);
    // The listener captures the key by value, so it resets the entry of this currency even if
    // another cave has become current by then.
    PrizeCaveHelper::RegisterCurrencyListeners(currency_listeners, currency, {guard([key] {
                                                   setCacheField(Key(key), 0);
                                                   hitCache().write();
                                                   post(kCurrencyChangedNotification);
                                               })},
                                               false);
}

bool EmpireDungeon::setDungeonMode(int mode) {
    // Presence is tested first because getDungeonMode would store kBasic for a missing mode, and a
    // first change to kBasic would then look like no change.
    if (cacheField("dungeon_mode"_k).isPresent() && getDungeonMode() == mode)
        return false;
    // Changes memory only; updateCache saves the file when this method returns true.
    setCacheField("dungeon_mode"_k, mode);
    updateFields();
    post(kChangedNotification);
    return true;
}

void EmpireDungeon::updateFields() {
    if (!cacheField("cave_id"_k).isPresent())
        return;
    // The cave comes first, since the cost is read from it.
    _updatePrizeCave();
    _updateHitCost();
}

void EmpireDungeon::_updatePrizeCave() {
    // The lookup can come back empty, in which case _updateHitCost clears the cost.
    current_cave = PrizeCave::Get(cacheField("cave_id"_k).integer());
}

void EmpireDungeon::_updateHitCost() {
    if (!current_cave) {
        cost.reset();
        return;
    }
    switch (getDungeonMode()) {
    case kHighRoller: cost = current_cave->hr_cost(); break;
    case kUltimateAttack: cost = current_cave->ultimate_cost(); break;
    // Basic mode, and a mode that is not known here, pay the normal cost.
    default: cost = current_cave->normal_cost();
    }
}

// Sets event_threshold_passed when hits that the server has not yet confirmed would carry an
// active event over a payout. With 12 hits counted and 10 confirmed, 2 are unreported; at 5 points
// each, a score of 95 reaches 105 and passes a payout at 100.
void EmpireDungeon::updateHitEventPoints() {
    // Tests for presence instead of calling getDungeonMode outright, so that this check does not
    // write a default into the cache.
    const int mode = cacheField("dungeon_mode"_k).isPresent() ? getDungeonMode() : kBasic;
    const std::string_view rule = kHitRules[mode >= kBasic && mode <= kUltimateAttack ? mode : kBasic];
    // `hits` is the total that the server last reported. Before the first report it counts as 0,
    // so all cached hits are unreported.
    const int unreported = getHitCount() - hits.value_or(0);
    for (const GameEvents::List& events : GameEvents::getActiveEvents(GameEvents::GetEventProvinceID()).lists) {
        if (events.empty())
            continue;
        // Only the first event of each list is looked at.
        const Ref<GameEvents> event = events.front();
        const Value tiers = event->details()["tiers"_k];
        if (!tiers.isTable())
            continue;
        double pointsPerHit = 0;
        for (const Value& action : tiers["actions"_k].items()) {
            // Several actions may name the same rule, and their points add up.
            if (action["rule"_k].view() == rule)
                pointsPerHit += action["points"_k].number();
        }
        const Value payouts = tiers["payouts"_k];
        if (!payouts.isPresent())
            continue;
        const double score = event->getCurrentUserScore();
        const double reached = score + pointsPerHit * unreported;
        for (const Value& payout : payouts.items()) {
            const double points = payout["points"_k].number();
            // A payout that the server's score has already reached does not count again. The flag
            // is only ever raised here; updateCache lowers it when a new hit count arrives.
            if (score < points && reached >= points)
                event_threshold_passed = true;
        }
    }
}

void EmpireDungeon::updateCache(const Value& payload) {
    // A list, such as the cave list, is no account of the cave and brings nothing in step.
    if (!payload.isTable() || payload.isList())
        return;
    bool changed = false;
    // Stores a field only if it differs, so that a reply without news causes neither a file write
    // nor a notification.
    const auto keep = [&](Key key, Value value) {
        if (cacheField(key) == value)
            return;
        setCacheField(key, std::move(value));
        changed = true;
    };
    // Has to precede the mode: setDungeonMode refreshes the cost from the cave id in the cache.
    // Fields missing from the reply leave their cached values alone.
    if (payload["cave_id"_k].isPresent())
        keep("cave_id"_k, payload["cave_id"_k].integer());
    if (payload["high_roller_mode"_k].isPresent())
        changed |= setDungeonMode(payload["high_roller_mode"_k].integer());
    if (payload["hit_count"_k].isPresent()) {
        // The server's total replaces the local one and is not added to it. Setting `hits` to the
        // same number brings the unreported hits back to 0.
        keep("hits"_k, payload["hit_count"_k].integer());
        hits = payload["hit_count"_k].integer();
        event_threshold_passed = false;
    }
    if (payload["monster_count"_k].isPresent())
        keep("monster_count"_k, payload["monster_count"_k].integer());
    if (payload["chest_wall_picked_indexes"_k].isPresent()) {
        const Value indexes = splitIndexes(payload["chest_wall_picked_indexes"_k]);
        if (!sameList(cacheField("chest_wall_picked_indexes"_k), indexes)) {
            setCacheField("chest_wall_picked_indexes"_k, indexes);
            changed = true;
        }
    }
    // The open scene gets the reply even if no cached field changed, since the payload may hold
    // more than the cache keeps.
    if (const Ref<PrizeCaveSceneBase> scene = PrizeCaveSceneFactory::GetCaveScene()) {
        if (payload["cave_id"_k].isPresent())
            scene->loadCaveData(payload["cave_id"_k].integer(), payload);
        else
            scene->loadData(payload);
    }
    // The counts are now the server's own, so there is nothing left to flush.
    setCacheField("updated"_k, false);
    if (changed) {
        hitCache().write();
        post(kChangedNotification);
    }
    in_sync = true;
    // Still needed after setDungeonMode, which returns early for an unchanged mode and so would
    // miss a changed cave.
    updateFields();
}

void EmpireDungeon::clearCache() {
    // The owner stays, so that the next account does not take these counts for its own.
    const Value owner = cacheField("user_id"_k);
    // Drops the cave id, the mode, the energy corrections and the "updated" mark along with the
    // counts, which is why the owner is read beforehand.
    hitCache().replace(Value::map());
    if (owner.isPresent())
        setCacheField("user_id"_k, owner);
    hitCache().write();
}

// Sends the full totals, not the differences since the last flush. Success and failure both reach
// the callback, told apart by its second argument.
void EmpireDungeon::flushCave(Callback callback) {
    Value params = Value::map();
    if (cacheField("cave_id"_k).isPresent())
        params.set("cave_id"_k, cacheField("cave_id"_k).integer());
    params.set("total_hit_count"_k, getHitCount());
    params.set("monster_count"_k, getMonsterCount());
    params.set("dungeon_mode"_k, getDungeonMode());
    params.set("picked_indexes"_k, getFormattedChestWallPickedIndexes());
    params.set("force_v2_flush"_k, PrizeCaveHelper::GetPrizeCaveRootVariant().forceV2Flush);
    NetController::GetInstance().netRequest({.controller = std::string(kController),
                                             .action = "flush_by_version",
                                             .params = params,
                                             .callback = guard([this, callback](const Value& data) {
                                                 // Clearing before the update means that a field
                                                 // missing from the reply ends up absent and does not
                                                 // keep its old value.
                                                 clearCache();
                                                 updateCache(data);
                                                 if (callback)
                                                     callback(data, true);
                                             }),
                                             ._onError = guard([this, callback](const NetError& error) {
                                                 in_sync = false;
                                                 const Value payload = serverPayload(error);
                                                 // Only a refusal with a payload from the server
                                                 // discards the counts. After a lost connection they
                                                 // stay, still marked, and go out with the next
                                                 // flush.
                                                 if (payload.isPresent())
                                                     clearCache();
                                                 if (callback)
                                                     callback(payload, false);
                                             }),
                                             ._noqueue = true});
}

// Sends without flushing. The cache takes in the reply before the callback runs, so the callback
// already sees the new state. A failure leaves the cached counts as they are.
void EmpireDungeon::sendRequest(const std::string& action, const Ref<rml::Document>& document, Callback callback,
                                const Value& params) {
    // An unloaded document ends this silently: nothing is sent and the callback does not run.
    if (document && document->IsUnloaded())
        return;
    NetRequest request{.controller = std::string(kController),
                       .action = action,
                       .params = params.isTable() ? params : Value::map(),
                       .callback = guard([this, callback](const Value& data) {
                           updateCache(data);
                           if (callback)
                               callback(data, true);
                       }),
                       ._onError = guard([this, callback](const NetError& error) {
                           in_sync = false;
                           if (callback)
                               callback(serverPayload(error), false);
                       }),
                       ._noqueue = true};
    if (document)
        netRequest(*document, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// Flushes unsent hits first, so that the server judges the action with the counts up to date. With
// nothing to flush the request goes out directly.
void EmpireDungeon::requestWithFlush(std::string action, const Ref<rml::Document>& document, Callback callback,
                                     Value params) {
    if (!canFlush()) {
        sendRequest(action, document, std::move(callback), params);
        return;
    }
    // Held weakly, so that a pending flush does not keep a closed document alive.
    const Weak<rml::Document> weakDocument(document.get());
    // Remembers whether a document was given at all; afterwards an empty lock could mean either
    // that there was none or that it has since been destroyed.
    const bool withDocument = bool(document);
    flushCave(guard([this, action, weakDocument, withDocument, callback, params](const Value& data, bool success) {
        if (!success) {
            // A failed flush ends the whole action, and the callback gets the flush's payload in
            // place of an answer to the action.
            if (callback)
                callback(data, false);
            return;
        }
        const Ref<rml::Document> owner = weakDocument.lock();
        // Drops the action without a callback. Callers that must hear back to reset a flag, such
        // as startGetCaves and startEnterCave, pass no document and so never end here.
        if (withDocument && (!owner || owner->IsUnloaded()))
            return;
        sendRequest(action, owner, callback, params);
    }));
}

// Lets one request run at a time. Calls made meanwhile are folded into a single further request,
// started by finishGetCaves.
void EmpireDungeon::getCaves() {
    if (getting_caves) {
        queueGetCaves();
        return;
    }
    startGetCaves();
}

void EmpireDungeon::startGetCaves() {
    getting_caves = true;
    post(kGettingCavesChangedNotification);
    requestWithFlush("get_caves", nullptr,
                     guard([this](const Value& payload, bool success) { finishGetCaves(payload, success); }));
}

void EmpireDungeon::finishGetCaves(const Value& payload, bool success) {
    // After a failure the previous list stays in place.
    if (success && payload.isTable())
        caves = payload;
    // Both flags must be down before getCaves is called again, or it would queue once more instead
    // of starting.
    getting_caves = false;
    if (queueing_get_caves) {
        queueing_get_caves = false;
        getCaves();
    }
    // Posted last, so with a queued request listeners already find getting_caves set again.
    post(kGettingCavesChangedNotification);
}

// Without an id the request carries no cave_id. The request's name comes from the deployment's
// variant, for example "enter_cave_v2" for the list of caves.
void EmpireDungeon::enterCave(std::optional<int> caveId) {
    Value params = Value::map();
    if (caveId)
        params.set("cave_id"_k, *caveId);
    startEnterCave(caveId, std::string(PrizeCaveHelper::GetPrizeCaveRootVariant().enterCaveRequestName), params);
}

void EmpireDungeon::freeAttackEnterCave() {
    startEnterCave(std::nullopt, "free_attack_enter_cave", Value::map());
}

void EmpireDungeon::startEnterCave(std::optional<int> caveId, const std::string& action, const Value& params) {
    // Further attempts are ignored until finishEnterCave has reset the state, so a double tap
    // sends one request.
    if (entering_cave.active)
        return;
    entering_cave = {.active = true, .caveId = caveId};
    post(kEnteringCaveChangedNotification);
    requestWithFlush(action, nullptr,
                     guard([this](const Value& payload, bool success) { enterCaveCallback(payload, success); }),
                     params);
}

void EmpireDungeon::enterCaveCallback(const Value& payload, bool success) {
    // The answer has been taken by the request already; here the cave opens.
    if (success && payload.isTable()) {
        // The cave is taken from the reply and not from the request, because a free attack enters
        // without naming one.
        const int caveId = payload["cave_id"_k].integer();
        if (PrizeCave::Get(caveId)) {
            setCacheField("cave_id"_k, caveId);
            // Sets current_cave, which registerCurrencyUpdate needs in order to find the right
            // currency.
            updateFields();
            registerCurrencyUpdate();
            const Ref<PrizeCaveSceneBase> scene = PrizeCaveSceneFactory::GetCaveScene(caveId);
            // The scene gets its data before it becomes active, so it does not open empty.
            scene->loadCaveData(caveId, payload);
            SceneManager::GetInstance().setActiveScene(scene, true);
        }
    }
    // Runs after failures and unknown caves too; otherwise entering_cave would stay active and
    // block every later attempt.
    finishEnterCave();
}

void EmpireDungeon::finishEnterCave() {
    entering_cave = {};
    post(kEnteringCaveChangedNotification);
}

// Only works out the next mode and stores nothing. The cycle runs from basic to high roller to
// ultimate and back to basic; while the ultimate attack is not available, high roller is followed
// by basic.
int EmpireDungeon::incrementMode() {
    const int highest = GameFeatureProvince::isActive("SpeedDungeonUltimateAttack") && hasUltimateAttack()
                            ? kUltimateAttack
                            : kHighRoller;
    const int next = getDungeonMode() + 1;
    return next > highest ? kBasic : next;
}

void EmpireDungeon::switchMode(const Ref<rml::Document>& document, Callback callback) {
    if (!document)
        return;
    Value params = Value::map();
    // The counts travel with the switch itself, so no flush comes first. A count that was never
    // recorded is left out and not sent as 0.
    if (cacheField("hits"_k).isPresent())
        params.set("hit_count"_k, getHitCount());
    if (cacheField("monster_count"_k).isPresent())
        params.set("monster_count"_k, getMonsterCount());
    // The cached mode stays as it is until the reply brings the new one through updateCache.
    params.set("dungeon_mode"_k, incrementMode());
    sendRequest("switch_mode_v2", document, std::move(callback), params);
}

void EmpireDungeon::openChest(const Ref<rml::Document>& document, Callback callback) {
    if (!document)
        return;
    Value params = Value::map();
    // The cave id comes from the document's data and not from the cache, so the request names the
    // cave that the document was opened for.
    if (const Value caveId = document->GetData()["cave_id"_k]; caveId.isPresent())
        params.set("cave_id"_k, caveId);
    requestWithFlush("open_chest", document, std::move(callback), params);
}

void EmpireDungeon::collectChestWall(const Ref<rml::Document>& document, Callback callback) {
    if (!document)
        return;
    requestWithFlush("collect_chest_wall", document, std::move(callback));
}

void EmpireDungeon::loadStoreForMoreEnergy() const {
    const IDisplayable* currency = getEnergyCurrency();
    // A currency without a favor type has nothing to offer in the store, so no popup opens.
    if (!currency || currency->getFavorType().empty())
        return;
    loadStorePopup({{"title", "prize_cave_favor_popup_title"},
                    {"favor_type", currency->getFavorType()},
                    {"full_height", true},
                    {"tip", localize(currency->description())}});
}

// An event without a kind or an id counts as already shown, so that nothing is announced for it.
bool EmpireDungeon::WasPopupDisplayedFor(int eventKind, int eventId) {
    if (eventKind == 0 || eventId == 0)
        return true;
    return hitCache().popupsShown.contains(popupKey(eventKind, eventId));
}

void EmpireDungeon::SetPopupDisplayedFor(int eventKind, int eventId) {
    hitCache().popupsShown.insert(popupKey(eventKind, eventId));
}

// Measured against the server's clock and not clamped: an event ending at 1000 gives 60 at time
// 940 and -10 at 1010. An event that is not found, or of another kind, gives 0.
double EmpireDungeon::getEventRemainingTime(int eventId, int eventKind) {
    if (eventId <= 0)
        return 0;
    if (eventKind == kRegularEvent) {
        if (const Ref<GameEvents> event = GameEvents::Get(eventId))
            return event->end_time() - serverTime();
    } else if (eventKind == kExpertEvent) {
        if (const Ref<GameEventSolo> event = GameEventSolo::Get(std::to_string(eventId)))
            return event->getEndTime() - serverTime();
    }
    return 0;
}

} // namespace veldrane
