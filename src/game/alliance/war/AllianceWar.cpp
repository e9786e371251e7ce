/*
 * Keeps the client's picture of one alliance war: its sides, its timers and its line of troop
 * slots. Server records enter through syncData, which flattens them into _fields and hands each
 * slot record on to its slot. _slots is the line of places and _map turns a slot id into a place
 * counted from 1, so the two must change together. An attack fills its places in order and keeps
 * them, while a defence closes the gap when a slot is cleared. Changes are announced as
 * notifications carrying the war, and the remaining methods work out names, costs, bonuses and
 * times from what was last synced, up to sending the early attack.
 */
#include "game/alliance/war/AllianceWar.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/alliance/war/WarCountdown.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/Hero.h"
#include "game/military/marches/Army.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/research/ResearchCategory.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// Stands in when the sheet has no MAX_WAR_SLOTS, and is the fallback passed when its text is read
// as an integer.
constexpr int kDefaultMaxSlots = 50;
/// Places are made up front, so a count out of all reason is held to this.
constexpr int kMostSlots = 1000;
// Counts joiners only: the leader's bonuses are added before this limit applies.
constexpr int kDefaultBenefitContributors = 4;

// Runtime-held override of the slot maximum. It stays empty until SetMaxAllianceWarSlots is
// called, and until then the sheet decides.
struct WarSettings {
    std::optional<int> maxSlots;
};

// These lists overlap, so a war can answer yes to several of the type questions: type 14 is
// normal, alliance-targeting, wonder-targeting and lineup at once, while type 3 is normal and
// city-targeting only.
constexpr int kNormalTypes[] = {1, 2, 3, 4, 10, 12, 13, 14, 15};
constexpr int kCityTargetingTypes[] = {1, 3};
constexpr int kAllianceTargetingTypes[] = {1, 2, 10, 14, 15};
constexpr int kWonderTargetingTypes[] = {2, 14};
constexpr int kLineupTypes[] = {14, 15};

bool isOneOf(int type, std::span<const int> types) {
    return std::ranges::find(types, type) != types.end();
}

// Walks the known deployment groups rather than the sent table, so each group gets an entry and a
// sent key that names no group is dropped.
AllianceWar::Counts countsOf(const Value& sent) {
    AllianceWar::Counts counts;
    for (const DeploymentGroup* group : DeploymentGroup::GetAllGroups())
        counts[group->uid()] = sent[Key(group->uid())].number();
    return counts;
}

// Gives an empty name when there is no current empire; isOwned relies on that to answer no.
std::string ownEmpireName() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getName() : std::string();
}

// One row of a renaming table: the key inside a side's own table, the flat key it gets in _fields,
// and whether the value is turned into a number on the way.
struct Field {
    Key from;
    Key to;
    bool numeric = false;
};

// The prefix keeps the two sides apart in one flat _fields: an attacker's "empire" is stored as
// "attacker_empire". isLeader builds its keys from the same prefixes, so a renamed target key must
// be changed there too.
constexpr Field kAttackerFields[] = {
    {"alliance"_k, "attacker_alliance"_k},
    {"alliance_tag"_k, "attacker_alliance_tag"_k},
    {"empire"_k, "attacker_empire"_k},
    {"home_province_id"_k, "attacker_home_province_id"_k},
    {"rank"_k, "attacker_rank"_k},
    {"vip"_k, "attacker_vip"_k},
    {"city"_k, "attacker_city"_k},
    {"city_id"_k, "attacker_city_id"_k},
    {"province_id"_k, "attacker_province_id"_k},
    {"tile"_k, "attacker_tile"_k},
    {"user_id"_k, "attacker_user_id"_k},
    {"empire_id"_k, "attacker_empire_id"_k},
    {"army_id"_k, "attacker_army_id"_k},
    {"wonder_alliance_id"_k, "attacker_wonder_alliance_id"_k, true},
};

// The ids marked numeric are stored as numbers, which attackNow depends on when it tests the
// defender's user and empire ids against 0 to tell a player from another target.
constexpr Field kDefenderFields[] = {
    {"alliance"_k, "defender_alliance"_k},
    {"alliance_tag"_k, "defender_alliance_tag"_k},
    {"empire"_k, "defender_empire"_k},
    {"rank"_k, "defender_rank"_k},
    {"vip"_k, "defender_vip"_k},
    {"city"_k, "defender_city"_k},
    {"city_id"_k, "defender_city_id"_k},
    {"province_id"_k, "defender_province_id"_k},
    {"tile"_k, "defender_tile"_k},
    {"wonder_id"_k, "defender_wonder_id"_k},
    {"user_id"_k, "defender_user_id"_k, true},
    {"empire_id"_k, "defender_empire_id"_k, true},
    {"wonder_alliance_id"_k, "defender_wonder_alliance_id"_k, true},
    {"stronghold_level"_k, "defender_stronghold_level"_k, true},
};

// Writes every row of the table, also for keys the side does not carry. A side that is sent
// therefore replaces the whole stored side and is not merged into it.
void copySide(Value& fields, const Value& side, std::span<const Field> table) {
    for (const Field& field : table)
        fields.set(field.to, field.numeric ? Value(side[field.from].number()) : side[field.from]);
}

} // namespace

// Looks first at the value set at run time, then at the sheet, then at the default. Both the
// setter and the sheet path clamp to 0 through 1000, so a sheet value of 5000 gives 1000 and a
// negative one gives 0.
int AllianceWar::kMaxAllianceWarSlots() {
    const WarSettings& settings = Runtime::get<WarSettings>();
    if (settings.maxSlots)
        return *settings.maxSlots;
    const std::optional<std::string> sheet = SheetConstants::Get("ALLIANCE", "MAX_WAR_SLOTS");
    return std::clamp(sheet ? Value(*sheet).integer(kDefaultMaxSlots) : kDefaultMaxSlots, 0, kMostSlots);
}

// Reaches only wars constructed afterwards, since the constructor is where the places are made; a
// war that already exists keeps its own line of slots.
void AllianceWar::SetMaxAllianceWarSlots(int count) {
    Runtime::get<WarSettings>().maxSlots = std::clamp(count, 0, kMostSlots);
}

AllianceWar::AllianceWar(const Value& record)
    : _warKey(record["war_key"_k].text()), _allianceId(record["alliance_id"_k].integer()),
      _warId(record["war_id"_k].integer()) {
    // The role is taken from the record because syncData fills _fields only further down. An
    // attack starts with its places locked, any other role with them empty, and getSlotById
    // searches a defence for exactly that empty status.
    const int status = record["role"_k].integer() == kAllianceWarRoleAttacker
                           ? AllianceWarSlot::kAllianceWarSlotStatusLocked
                           : AllianceWarSlot::kAllianceWarSlotStatusEmpty;
    // The places must exist before syncData runs, because the slot records in it are put into
    // them. The id 1 is only a placeholder shared by all of them; getSlotById assigns the real
    // one.
    for (int place = 0; place < kMaxAllianceWarSlots(); ++place)
        _slots.push_back(createEmptySlotData(1, status));
    syncData(record, true);
}

// Makes a slot that belongs to this war but to no player. Until assignId is called its slot id
// says nothing about its place, so look places up through _map and not by comparing ids.
Ref<AllianceWarSlot> AllianceWar::createEmptySlotData(const Value& slotId, int status) const {
    return make<AllianceWarSlot>(Value{{"war_key", _warKey},
                                       {"alliance_id", _allianceId},
                                       {"war_id", _warId},
                                       {"slot_id", slotId},
                                       {"status", status},
                                       {"empire", ""},
                                       {"timer_length", 0},
                                       {"timer", 0},
                                       {"troop_count", 0}});
}

// Adds the war itself as "sender" to every notification, so a listener that follows one war can
// tell it from the others.
void AllianceWar::post(std::string_view name, Value values) {
    values.set("sender"_k, Ref<AllianceWar>(this));
    ZRNotificationCenter::GetInstance().post(name, values);
}

// Takes a full record. Role, type, state, timers and counts are overwritten each time, whether or
// not the record carries them, while the two sides, the hero ids and the slots are left as they
// were unless sent as tables. The flag decides only the final war-wide notification; slot
// notifications go out regardless of it.
void AllianceWar::syncData(const Value& record, bool post_war_update_notif) {
    _fields.set("role"_k, record["role"_k].number());
    _fields.set("type"_k, record["war_type"_k].number());
    _fields.set("war_group_type"_k, record["war_group_type"_k]);
    if (record["attacker"_k].isTable())
        copySide(_fields, record["attacker"_k], kAttackerFields);
    if (record["defender"_k].isTable())
        copySide(_fields, record["defender"_k], kDefenderFields);
    for (const Key field : {"state"_k, "timer_length"_k, "timer"_k, "timer_start"_k, "timer_end"_k})
        _fields.set(field, record[field].number());
    _fields.set("rallied_troop_count"_k, record["rallied_troop_count"_k].number());
    _curCounts = countsOf(record["cur_counts"_k]);
    _maxCounts = countsOf(record["max_counts"_k]);
    if (record["hero_composite_id"_k].isTable()) {
        Value ids = Value::map();
        for (const auto& [key, id] : record["hero_composite_id"_k].fields())
            ids.set(key, id.number());
        _fields.set("hero_composite_id"_k, ids);
    }
    // The timers are counted from the moment of this sync: the WarCountdown calls for remaining
    // time, progress and text receive this stamp with the fields. Changing timer fields without
    // renewing it would put them out of step.
    _startTime = serverTime();
    _fields.set("defeat_emoji"_k, record["defeat_emoji"_k].number());
    for (const Key flag : {"copy_leader_ratio_enabled"_k, "war_comission_required"_k, "bypass_final_confirmation"_k})
        _fields.set(flag, record[flag]);
    // Comes after the role has been stored, as getSlotById places an unknown id differently in an
    // attack and in a defence.
    if (record["slots"_k].isTable()) {
        for (const Value& slotRecord : record["slots"_k].items()) {
            if (const Ref<AllianceWarSlot> slot = getSlotById(slotRecord["slot_id"_k])) {
                slot->syncData(slotRecord);
                updateSlot(slotRecord);
            }
        }
        post(kAllianceWarSlotListUpdatedNotification);
    }
    if (post_war_update_notif)
        post(kAllianceWarUpdateNotification);
}

// Asks the server for a fresh record of this war. A war whose state lies past returning is not
// asked about, busy excepted. onComplete runs only once an answer has been processed: not after
// that early return, and not when the answering war is no longer held, so a caller must not wait
// on it unconditionally.
void AllianceWar::update(bool noQueue, std::function<void()> onComplete) {
    if (state() > kAllianceWarStateReturning && state() != kAllianceWarStateBusy)
        return;
    NetController::GetInstance().netRequest({.controller = "alliancewar",
                                             .action = "get_war_info",
                                             .params = {{"war_id", _warId}, {"attacker_id", _allianceId}},
                                             // The answer goes to whichever war holds its key by then.
                                             .callback =
                                                 [onComplete = std::move(onComplete)](const Value& answer) {
                                                     // Looked up by key instead of capturing this war,
                                                     // which may have been dropped or replaced while the
                                                     // request was under way.
                                                     const Ref<AllianceWar> war =
                                                         AllianceWarController::GetInstance().getWarById(
                                                             answer["war_key"_k].text());
                                                     if (!war)
                                                         return;
                                                     war->processWarData(answer);
                                                     if (onComplete)
                                                         onComplete();
                                                 },
                                             ._noqueue = noQueue});
}

// Applies one slot record and announces it only when the slot reports that the sync took effect.
// An id not seen before is given a place on the way, through getSlotById.
void AllianceWar::updateSlot(const Value& slotRecord) {
    const Ref<AllianceWarSlot> slot = getSlotById(slotRecord["slot_id"_k]);
    if (!slot || !slot->syncData(slotRecord))
        return;
    Value remaining = Value::map();
    for (const DeploymentGroup* group : DeploymentGroup::GetAllGroups()) {
        const Key uid(group->uid());
        // What the slot can still take of each group: with a maximum of 500 and a total of 200,
        // 300 remain. The difference is not held at 0, so a total above the maximum yields a
        // negative number.
        remaining.set(uid, slotRecord["max_counts"_k][uid].number() - slotRecord["total_counts"_k][uid].number());
    }
    post(kAllianceWarSlotUpdateNotification, {{"slot", slot}, {"remaining_counts", remaining}, {"war", Ref(this)}});
}

void AllianceWar::slotSpeedup(const Value& record) {
    // A speed-up names a slot that exists; one that the war does not hold is not for it.
    const Ref<AllianceWarSlot> slot = findSlotById(record["slot_id"_k]);
    if (!slot)
        return;
    slot->retime(record);
    post(kAllianceWarSlotSpeedupNotification, {{"slot", slot}});
}

// Announces the list even when the id held no place and nothing was cleared.
void AllianceWar::clearSlot(const Value& slotRecord) {
    clearSlotById(slotRecord["slot_id"_k]);
    post(kAllianceWarSlotListUpdatedNotification);
}

// Empties the slot but treats the id by role. In an attack the id stays in _map, so the same id
// comes back to the same place; in a defence collapseAfter forgets it and moves the later slots
// up.
void AllianceWar::clearSlotById(const Value& slotId) {
    // Clearing an id that was never placed must not place it: that would plant a slot, or take up a rally place.
    const auto placed = _map.find(slotId.text());
    if (placed == _map.end())
        return;
    // Positions count from 1, so 1 is taken off for the index. An attack can hand out numbers past
    // the end of the line, which is why the range is tested even for a known id.
    const int position = placed->second;
    if (position < 1 || position > std::ssize(_slots))
        return;
    _slots[static_cast<std::size_t>(position - 1)]->clear();
    if (role() == kAllianceWarRoleDefender)
        collapseAfter(position);
}

// Closes the gap left at a cleared place. With a, b and c in places 1 to 3, clearing b drops it
// from _map, moves c to place 2 with its map entry, and leaves a new empty slot in place 3. The
// order of the remaining slots is kept.
void AllianceWar::collapseAfter(int position) {
    const auto cleared = std::ranges::find_if(_map, [&](const auto& entry) { return entry.second == position; });
    if (cleared != _map.end())
        _map.erase(cleared);
    // The next place to fill. It starts one below the place being read and grows no faster, so a
    // move never overwrites a slot that has yet to be read.
    int index = position;
    for (int place = position + 1; place <= std::ssize(_slots); ++place) {
        Ref<AllianceWarSlot>& slot = _slots[static_cast<std::size_t>(place - 1)];
        if (slot->status() == AllianceWarSlot::kAllianceWarSlotStatusEmpty)
            continue;
        // Finds the map entry through the slot's own id, which works because getSlotById assigned
        // the slot the very id it stored as the key.
        _map[slot->slot_id().text()] = index;
        _slots[static_cast<std::size_t>(index - 1)] = slot;
        // A new object is needed here: the old one now sits at the lower place, and clearing it
        // would clear the slot just moved.
        slot = createEmptySlotData(1, AllianceWarSlot::kAllianceWarSlotStatusEmpty);
        ++index;
    }
}

// Looks up without placing, unlike getSlotById. Gives null for an unknown id and also for one
// whose number lies beyond the line.
Ref<AllianceWarSlot> AllianceWar::findSlotById(const Value& slotId) const {
    const auto placed = _map.find(slotId.text());
    if (placed == _map.end() || placed->second < 1 || placed->second > std::ssize(_slots))
        return nullptr;
    return _slots[static_cast<std::size_t>(placed->second - 1)];
}

// Finds the slot of an id and, for an id not seen before, gives it a place first. Use findSlotById
// where a mere question must not take up a place. The result can still be null, in an attack with
// more ids than places.
Ref<AllianceWarSlot> AllianceWar::getSlotById(const Value& slotId) {
    const std::string id = slotId.text();
    if (_map.contains(id))
        return findSlotById(slotId);
    if (role() == kAllianceWarRoleDefender) {
        // A defence takes the first empty place, so places freed by collapseAfter are used again.
        const auto empty = std::ranges::find_if(_slots, [](const Ref<AllianceWarSlot>& slot) {
            return slot->status() == AllianceWarSlot::kAllianceWarSlotStatusEmpty;
        });
        if (empty == _slots.end()) {
            // A defence with no empty place grows by one, so its line can become longer than
            // kMaxAllianceWarSlots.
            _slots.push_back(createEmptySlotData(slotId, AllianceWarSlot::kAllianceWarSlotStatusEmpty));
            _map[id] = static_cast<int>(_slots.size());
        } else {
            _map[id] = static_cast<int>(empty - _slots.begin()) + 1;
        }
    } else {
        // An attack gives out places in the order ids first appear and never grows the line: with
        // 50 places, a 51st id is recorded as 51 and findSlotById answers null for it from then
        // on.
        _map[id] = ++_slotCount;
    }
    // The place now answers to this id, also when its slot moves on in a defence.
    const Ref<AllianceWarSlot> slot = findSlotById(slotId);
    if (slot)
        slot->assignId(slotId);
    return slot;
}

// Anything not locked counts, empty places included, so this is not the number of participants.
int AllianceWar::getNumUnlockedSlots() const {
    return static_cast<int>(std::ranges::count_if(_slots, [](const Ref<AllianceWarSlot>& slot) {
        return slot->status() != AllianceWarSlot::kAllianceWarSlotStatusLocked;
    }));
}

// Matches on the user id alone and returns the first such slot, or null.
Ref<AllianceWarSlot> AllianceWar::getEmpireSlot(const Fields& empire) const {
    for (const Ref<AllianceWarSlot>& slot : _slots)
        if (slot->user_id().number() == empire.number("user_id"_k))
            return slot;
    return nullptr;
}

bool AllianceWar::hasAssignedSlot(double userId) const {
    return std::ranges::any_of(_slots, [&](const Ref<AllianceWarSlot>& slot) {
        return slot->user_id().number() == userId && slot->status() != AllianceWarSlot::kAllianceWarSlotStatusEmpty;
    });
}

// An empty name matches no slot, whatever the slots themselves hold.
bool AllianceWar::hasSlotOfEmpireName(std::string_view name) const {
    return !name.empty() &&
           std::ranges::any_of(_slots, [&](const Ref<AllianceWarSlot>& slot) { return slot->empire() == name; });
}

double AllianceWar::getTotalTime() const {
    return WarCountdown::total(_fields);
}

double AllianceWar::getRemainingTime() const {
    return WarCountdown::remaining(_fields, _startTime);
}

double AllianceWar::getTimerProgress() const {
    return WarCountdown::progress(_fields, _startTime);
}

std::string AllianceWar::getTimerString() const {
    return WarCountdown::text(_fields, _startTime);
}

// Only the rally state shows a running countdown; the others show fixed text, and a state not
// listed here gives an empty string.
std::string AllianceWar::getStatusString() const {
    switch (state()) {
    case kAllianceWarStateRally: return getTimerString();
    case kAllianceWarStateDelay: return localize("rallypoint_waiting");
    case kAllianceWarStateMarch: return localize("rallypoint_marching");
    case kAllianceWarStateReturning: return localize("rallypoint_returning");
    case kAllianceWarStateFinished: return localize("rallypoint_finished");
    case kAllianceWarStateCanceled: return localize("rallypoint_canceled");
    case kAllianceWarStateBusy: return localize("rallypoint_busy");
    default: return {};
    }
}

// Busy still counts as rallying while the timer's end lies in the future, so an attack can be
// launched early in that state too.
bool AllianceWar::inRallyState() const {
    return state() == kAllianceWarStateRally || (state() == kAllianceWarStateBusy && timer_end() > serverTime());
}

bool AllianceWar::isNormalWarType() const {
    return isOneOf(type(), kNormalTypes);
}

bool AllianceWar::isCityTargettingWarType() const {
    return isOneOf(type(), kCityTargetingTypes);
}

bool AllianceWar::isAllianceTargettingWarType() const {
    return isOneOf(type(), kAllianceTargetingTypes);
}

bool AllianceWar::isWonderTargettingWarType() const {
    return isOneOf(type(), kWonderTargetingTypes);
}

bool AllianceWar::isLineupWarType() const {
    return isOneOf(type(), kLineupTypes);
}

AllianceWar::CancelRequest AllianceWar::getCancelReqeustParams() const {
    if (isSuperEncampWarType())
        return {"cancel_super_encamp_war", "armies_super_encamp_cancel_popup_description"};
    return {"cancel_war", "armies_cancel_popup_description"};
}

// Compares the current empire's name with the attacker's, so it answers no for a defender, and
// also while there is no current empire.
bool AllianceWar::isOwned() const {
    const std::string own = ownEmpireName();
    return !own.empty() && attacker_empire() == own;
}

// Checks the side this alliance is on: attacker for the attacker role, defender for any other.
// User id and empire id must both match, so the same user with another empire is not the leader.
bool AllianceWar::isLeader() const {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return false;
    const std::string_view side = role() == kAllianceWarRoleAttacker ? "attacker" : "defender";
    return _fields[Key(fmt::format("{}_user_id", side))].number() == static_cast<double>(empire->user_id()) &&
           _fields[Key(fmt::format("{}_empire_id", side))].number() == empire->empire_id();
}

// Needs user id and empire id to match, as isLeader does. Null outside an attack or when the
// leader holds no slot, which makes getRallyBenefits empty.
Ref<AllianceWarSlot> AllianceWar::getAttackLeaderSlot() const {
    if (role() != kAllianceWarRoleAttacker)
        return nullptr;
    for (const Ref<AllianceWarSlot>& slot : _slots) {
        if (slot->user_id().number() == _fields["attacker_user_id"_k].number() &&
            slot->getField("empire_id"_k).number() == _fields["attacker_empire_id"_k].number())
            return slot;
    }
    return nullptr;
}

// Adds up the bonuses of a rally by uid. The leader's slot gives its full rally hero bonuses,
// while each counted joiner gives only those of its leading hero. For the total of all slots
// without a limit, see getHeroBenefits.
AllianceWar::Bonuses AllianceWar::getRallyBenefits() const {
    const Ref<AllianceWarSlot> leader = getAttackLeaderSlot();
    if (!leader)
        return {};
    Bonuses benefits = leader->getRallyHeroesBenefits();
    std::vector<Ref<AllianceWarSlot>> joiners;
    // A user id of 0 or less means nobody is in the slot, so locked and empty places do not use up
    // the contributor limit.
    for (const Ref<AllianceWarSlot>& slot : _slots)
        if (slot->slot_id().text() != leader->slot_id().text() && slot->user_id().number() > 0)
            joiners.push_back(slot);
    // The strongest joiners count; of equal power the lower user id comes first, so the choice never wavers.
    stableSort(joiners, [](const Ref<AllianceWarSlot>& a, const Ref<AllianceWarSlot>& b) {
        if (a->getPower() != b->getPower())
            return a->getPower() > b->getPower();
        return a->user_id().number() < b->user_id().number();
    });
    const auto contributors = static_cast<std::size_t>(
        SheetConstants::GetNumber("ALLIANCE", "NUM_RALLY_BENEFIT_CONTRIBUTOR", kDefaultBenefitContributors));
    // Joiners past the limit add nothing: with a limit of 4 and powers of 900, 700, 600, 500 and
    // 300, the last is left out. Where leader and joiner share a bonus uid the values are summed,
    // so 5 and 3 give 8.
    for (std::size_t index = 0; index < joiners.size() && index < contributors; ++index)
        for (const auto& [uid, value] : joiners[index]->getLeaderHeroBenefits())
            benefits[uid] += value;
    return benefits;
}

// Sums the rally hero bonuses of every slot, with no leader singled out and no limit on
// contributors, so it can differ from getRallyBenefits for the same war.
AllianceWar::Bonuses AllianceWar::getHeroBenefits() const {
    Bonuses benefits;
    for (const Ref<AllianceWarSlot>& slot : _slots)
        for (const auto& [uid, value] : slot->getRallyHeroesBenefits())
            benefits[uid] += value;
    return benefits;
}

// The slot count is itself the row key, in a separate table for group wars. No table or no row
// gives no cost, which a caller must tell apart from a cost of 0.
std::optional<AllianceWar::SlotCost> AllianceWar::getCostBySlotCount(int count) const {
    const StaticClass* costs = StaticData::FindClass(isGroupWar() ? "AllianceGroupWarSlotCost" : "AllianceWarSlotCost");
    const StaticData* row = costs ? costs->Get(count) : nullptr;
    if (!row)
        return std::nullopt;
    return SlotCost{row->text("item"_k), row->integer("count"_k)};
}

// The price is filed under the count reached by unlocking: with 4 slots unlocked, row 5 is read.
// Past the last row there is no cost.
std::optional<AllianceWar::SlotCost> AllianceWar::getNextSlotUnlockCost() const {
    return getCostBySlotCount(getNumUnlockedSlots() + 1);
}

// Works through the kinds of target in turn, and the order matters: a wonder is named by its
// province or wonder id before the defender's empire is looked at. For a creature or a PvE city
// the stored name is a localization key; for the rest it is shown as it stands, with the alliance
// tag in front if there is an alliance.
std::string AllianceWar::getTargetName() const {
    if (isWonderTargettingWarType()) {
        const Ref<Province> province = Province::Get(defender_tile()["province_id"_k].integer());
        if (province && province->isSuperWonder())
            return localize("superwonder_name");
        if (province && province->isRegionalSuperWonder())
            return province->getRegionalSuperWonderName();
        const StaticClass* names = StaticData::FindClass("WonderNames");
        const StaticData* name = names ? names->Get(_fields["defender_wonder_id"_k].integer()) : nullptr;
        return name ? localize(name->text("name"_k)) : std::string();
    }
    if (type() == kAllianceWarTypeCreature)
        return localize(defender_empire());
    if (type() == kAllianceWarTypePveCity)
        return localize(_fields["defender_city"_k].text());
    std::string name = defender_empire();
    if (!_fields["defender_alliance"_k].text().empty())
        name = fmt::format("{} {}", _fields["defender_alliance_tag"_k].text(), name);
    if (isSuperEncampWarType())
        name = fmt::format("{} ({})", name, getDefenderTileCooordString());
    return name;
}

// Gives an empty string unless the tile carries all three ids. Chunk and tile are converted to the
// coordinates players see, so the result reads like "K:12 X:340 Y:85".
std::string AllianceWar::getDefenderTileCooordString() const {
    const Value tile = defender_tile();
    if (!tile.isTable() || !tile["province_id"_k] || !tile["chunk_id"_k] || !tile["tile_id"_k])
        return {};
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(tile["chunk_id"_k].integer(), tile["tile_id"_k].integer());
    return fmt::format("K:{} X:{} Y:{}", tile["province_id"_k].integer(), x, y);
}

// The share of the rally time that may be skipped. The hero marching in this war decides if there
// is one, and the plain city bonus is used only otherwise. The loop does not stop at a match, so
// the last army of this war that has a hero counts.
double AllianceWar::attackNowBonus() const {
    const Ref<City> city = City::current();
    Ref<Hero> hero;
    for (const Ref<Army>& army : Army::GetAll())
        if (army->integer("war_id"_k) == _warId && army->integer("hero_id"_k) > 0)
            hero = Hero::Get(army->integer("hero_id"_k));
    if (hero)
        return Hero::GetHeroesBonus({hero}, "time_reduction_rally", city);
    return city ? city->getCityBonus("time_reduction_rally") : 0;
}

// The cut is a share of the whole rally, not of what is left. For a rally 3600 long and a bonus of
// 0.25 it is 900: with 2000 remaining the wait is 1100, and from 900 remaining downwards it is 0.
double AllianceWar::attackNowAvailableIn() const {
    return std::max(getRemainingTime() - (timer_end() - timer_start()) * attackNowBonus(), 0.0);
}

// Runs the checks in a set order, and the first to fail ends the attempt: research, ownership,
// rally state, time. onSuccess is called only when the server's answer reaches the callback, so
// not after a failed check or a declined popup.
void AllianceWar::attackNow(std::function<void()> onSuccess, const Ref<rml::Element>& button) {
    // The research is offered only where this build lets the player open it.
    const bool marchResearch = ResearchGroup::IsValidCategory(ResearchCategory::GetByUID("research_march"));
    if (attackNowBonus() == 0 && marchResearch) {
        CommonPopups::Confirm(
            {.title = "popup_title_notice",
             .content = DisplayText("alliancewar_attack_now_need_research",
                                    {{"research_name", localize("research_c_rallytimereduction_research_name")}}),
             .ok_title = "go_research_btn",
             .ok_func = [] {
                 if (const Ref<City> city = City::current())
                     city->openAcademy("research_march");
             }});
        return;
    }
    // Reached with a bonus of 0 only where the research category is not valid here;
    // attackNowAvailableIn then equals the full remaining time.
    if (!isOwned()) {
        CommonPopups::Error({.description = "alliancewarcontroller_not_owner_of_army"});
        return;
    }
    if (!inRallyState()) {
        CommonPopups::Error({.description = "alliancewar_attack_now_rally_started"});
        return;
    }
    if (!attackNowTimeOk())
        return;
    const bool playerTarget =
        _fields["defender_user_id"_k].number() > 0 && _fields["defender_empire_id"_k].number() > 0;
    if (GameSettings::GetOption("no_attack_now_popup"_k).number() == 1) {
        attackNowOk(std::move(onSuccess), button);
        return;
    }
    // The callback holds a bare pointer to this war, and the popup may stay open longer than the
    // war lives, hence the lifetime guard.
    CommonPopups::Confirm({.title = "popup_title_notice",
                           .content = playerTarget ? "alliancewar_attack_now_confirm" : "alliancewar_march_now_confirm",
                           .ok_func = _lifetime.guard(
                               [this, onSuccess = std::move(onSuccess), button] { attackNowOk(onSuccess, button); })});
}

// Repeats the checks because the state can change while the confirmation is open. A change of
// owner or the end of the rally stops the request here without an error popup.
void AllianceWar::attackNowOk(std::function<void()> onSuccess, const Ref<rml::Element>& button) {
    if (!isOwned() || !inRallyState() || !attackNowTimeOk())
        return;
    NetRequest request{.controller = "alliance_war",
                       .action = "attack_now",
                       .params = {{"war_id", _warId}},
                       .callback = [onSuccess = std::move(onSuccess)](const Value&) {
                           if (onSuccess)
                               onSuccess();
                       }};
    if (button)
        WaitRequest(button, std::move(request));
    else
        NetController::GetInstance().netRequest(std::move(request));
}

// Explains which item, and how many, the extra rally slots need. The gold button is redirected to
// the gold store, so pressing it buys nothing by itself; its callback captures nothing and does
// not depend on the item living on.
void AllianceWar::ShowCommissionPopup(const FavorItem& item, double count) {
    const std::string name = localize(item.getName());
    PageView::LoadModal("single_item_popup",
                        {{"item_id", item.uid()},
                         {"title", localize("unlock_mega_rally_slots")},
                         {"item_name", name},
                         {"description", localize("unlock_mega_rally_slots_desc",
                                                  {{"count", NumberFormatter::localize(count)}, {"name", name}})},
                         {"use_custom_gold_btn", true},
                         {"gold_btn_label", localize("unlock_mega_rally_slots_label", {{"name", name}})},
                         {"gold_btn_callback", Value::function([] { ItemShop::OpenGoldStore(); })},
                         {"gold_btn_desc", ""}});
}

// The war's key and its two ids are members that syncData never copies into _fields, so they are
// answered first. Any other key uses the flat names, such as "attacker_empire" or "type", not the
// names in the server's record.
Value AllianceWar::getField(Key key) const {
    if (key == "war_key"_k)
        return _warKey;
    if (key == "alliance_id"_k)
        return _allianceId;
    if (key == "war_id"_k)
        return _warId;
    return _fields[key];
}

} // namespace veldrane
