/*
 * Holds the state of one war slot and answers questions about its timer, status, troops and hero
 * bonuses. A record enters through syncData, where isChange decides whether apply may replace the
 * stored state; clear and retime write directly, without that check. Both apply and retime stamp
 * _startTime together with the timer fields, and the time getters hand the two to WarCountdown, so
 * they must be written as a pair. Readers find tables already decoded and counts already filled
 * with zeros.
 */
#include "game/alliance/war/AllianceWarSlot.h"

#include "base/Json.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/war/WarCountdown.h"
#include "game/military/troops/DeploymentGroup.h"
#include "game/military/troops/Unit.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// One entry of 0 for each deployment group, so a group that a record leaves out still reads as 0
// and not as missing.
AllianceWarSlot::Counts zeroCounts() {
    AllianceWarSlot::Counts counts;
    for (const DeploymentGroup* group : DeploymentGroup::GetAllGroups())
        counts[group->uid()] = 0;
    return counts;
}

// Lays the sent counts over the zero table. With groups a, b and c, a record of {b: 50} gives a 0,
// b 50, c 0. A uid that is no known group gets an entry of its own.
AllianceWarSlot::Counts countsOf(const Value& sent) {
    AllianceWarSlot::Counts counts = zeroCounts();
    for (const auto& [uid, count] : sent.fields())
        counts[uid] = count.number();
    return counts;
}

/// A hero's bonuses and abilities come as JSON text; the slot keeps them as tables.
Value decodedHeroes(const Value& sent) {
    if (!sent.isTable())
        return {};
    Value heroes = Value::list();
    for (const Value& hero : sent.items()) {
        // The decoded tables go into a deep copy, so the caller's record keeps its text.
        Value copy = deepCopy(hero);
        for (const Key field : {"bonuses"_k, "abilities"_k}) {
            const Value text = copy[field];
            // Anything but text, such as a table or a missing field, stays as it came.
            if (!text.isText())
                continue;
            const std::optional<Value> decoded = json::decode(text.view());
            // Text that fails to parse, or parses to something other than a table, becomes an
            // empty map, so one bad hero adds nothing and the others still count.
            copy.set(field, decoded && decoded->isTable() ? *decoded : Value::map());
        }
        heroes.push(copy);
    }
    return heroes;
}

// A uid seen for the first time starts at 0, so repeated calls on the same sum add up.
void addInto(AllianceWarSlot::Bonuses& sum, const Value& bonuses) {
    for (const auto& [uid, value] : bonuses.fields())
        sum[uid] += value.number();
}

} // namespace

// The war key and ids are taken once, here. Later records do not touch them; only assignId
// replaces the slot id.
AllianceWarSlot::AllianceWarSlot(const Value& record)
    : _warKey(record["war_key"_k].text()), _allianceId(record["alliance_id"_k].integer()),
      _warId(record["war_id"_k].integer()), _slotId(record["slot_id"_k]) {
    syncData(record);
}

// Only the keys matter: the counts are not read, and ids without a unit are skipped.
std::optional<std::string> AllianceWarSlot::GetMaxSpeedupTier(const Value& unitIds) {
    std::vector<const Unit*> units;
    for (const auto& [id, count] : unitIds.fields())
        if (const Unit* unit = Unit::Get(std::string_view(id)))
            units.push_back(unit);
    return Unit::GetMaxTierUidForUnits(units);
}

// Decides by the current counts, status, timer, troop totals and empire. Other fields, such as
// power or rank, do not make a record news by themselves, so a field that must do so has to be
// compared here.
bool AllianceWarSlot::isChange(const Value& record) const {
    const Value sentCounts = record["cur_counts"_k];
    // The stored table has an entry for each group, so a record that names fewer groups differs in
    // size and counts as a change.
    if (!sentCounts.isTable() || sentCounts.size() != _curCounts.size())
        return true;
    for (const auto& [uid, count] : sentCounts.fields()) {
        const auto stored = _curCounts.find(uid);
        if (stored == _curCounts.end() || stored->second != count.number())
            return true;
    }
    for (const Key field :
         {"status"_k, "timer_length"_k, "timer"_k, "total_rallied_troop_count"_k, "troop_count_limit"_k}) {
        if (record[field].number() != _fields[field].number())
            return true;
    }
    if (record["empire"_k] != _fields["empire"_k])
        return true;
    // The slot keeps no troop count, so a record that carries one is always news.
    return record["troop_count"_k].isNumber();
}

// Replaces the fields as a whole: nothing falls back to the earlier value when the record lacks a
// field.
void AllianceWarSlot::apply(const Value& record) {
    for (const Key field : {"alliance_tag"_k, "empire"_k, "user_id"_k, "empire_id"_k, "city_id"_k, "army_id"_k,
                            "rank"_k, "vip"_k, "gathered_troops"_k, "gathered_units"_k, "image_index"_k, "power"_k})
        _fields.set(field, record[field]);
    for (const Key field : {"status"_k, "timer_length"_k, "timer"_k, "timer_start"_k, "timer_end"_k,
                            "total_rallied_troop_count"_k, "troop_count_limit"_k})
        _fields.set(field, record[field].number());
    _fields.set("gathered_heroes"_k, decodedHeroes(record["gathered_heroes"_k]));
    // Wrong or missing types become empty containers, so the getters can walk them without a
    // check.
    _fields.set("city_bonuses"_k, record["city_bonuses"_k].isTable() ? record["city_bonuses"_k] : Value::map());
    _fields.set("armies"_k, record["armies"_k].isTable() ? record["armies"_k] : Value::list());
    _totalCounts = countsOf(record["total_counts"_k]);
    _curCounts = countsOf(record["cur_counts"_k]);
    _maxCounts = countsOf(record["max_counts"_k]);
    // The timer values hold from this moment; WarCountdown gets it along with them.
    _startTime = serverTime();
}

// A refused record leaves _startTime alone as well. If a record with timer 60 comes again
// unchanged ten seconds later, the countdown runs on instead of starting over at 60.
bool AllianceWarSlot::syncData(const Value& record) {
    if (!isChange(record))
        return false;
    apply(record);
    return true;
}

// Empties what shows the slot as taken. The user id, heroes, total and maximum counts stay until
// the next apply, so ask isActive and not the user id whether the place is in use.
void AllianceWarSlot::clear() {
    _fields.set("status"_k, kAllianceWarSlotStatusEmpty);
    _fields.set("empire"_k, "");
    _fields.set("timer_length"_k, 0);
    _fields.set("timer"_k, 0);
    // Zeros rather than an empty map, which keeps the size that isChange compares with.
    _curCounts = zeroCounts();
}

// Writes the timing even when it equals the old one, and restarts the countdown from now; troops
// and status stay.
void AllianceWarSlot::retime(const Value& record) {
    for (const Key field : {"timer_length"_k, "timer"_k, "timer_start"_k, "timer_end"_k})
        _fields.set(field, record[field].number());
    _startTime = serverTime();
}

double AllianceWarSlot::getTotalTime() const {
    return WarCountdown::total(_fields);
}

double AllianceWarSlot::getRemainingTime() const {
    return WarCountdown::remaining(_fields, _startTime);
}

double AllianceWarSlot::getTimerProgress() const {
    return WarCountdown::progress(_fields, _startTime);
}

std::string AllianceWarSlot::getTimerString() const {
    return WarCountdown::text(_fields, _startTime);
}

std::string AllianceWarSlot::getStatusString() const {
    switch (status()) {
    case kAllianceWarSlotStatusMarching: return localize("rallypoint_marching");
    case kAllianceWarSlotStatusReady: return localize("rallypoint_rallied");
    // Empty, locked and reserved slots have no status text.
    default: return {};
    }
}

bool AllianceWarSlot::isActive() const {
    return status() == kAllianceWarSlotStatusMarching || status() == kAllianceWarSlotStatusReady;
}

bool AllianceWarSlot::isEmpireSlot(const Fields& empire) const {
    return user_id().number() == empire.number("user_id"_k);
}

// The leader is the hero with the lowest slot id: of 3, 1 and 2 it is 1. On a tie the first in the
// list stays, as the comparison is strict.
AllianceWarSlot::Bonuses AllianceWarSlot::getLeaderHeroBenefits() const {
    Bonuses benefits;
    std::optional<double> lowest;
    Value leader;
    for (const Value& hero : _fields["gathered_heroes"_k].items()) {
        const double slot = hero["slot_id"_k].number();
        if (!lowest || slot < *lowest) {
            lowest = slot;
            leader = hero;
        }
    }
    addInto(benefits, leader["benefits"_k]);
    return benefits;
}

// Adds up all heroes and the city by uid: 5 and 3 from two heroes and 2 from the city give 10.
AllianceWarSlot::Bonuses AllianceWarSlot::getRallyHeroesBenefits() const {
    Bonuses benefits;
    for (const Value& hero : _fields["gathered_heroes"_k].items())
        addInto(benefits, hero["bonuses"_k]);
    addInto(benefits, _fields["city_bonuses"_k]);
    return benefits;
}

// Not merged by uid, unlike the bonuses: two heroes with the same ability give two entries, each
// with its own level.
std::vector<AllianceWarSlot::Ability> AllianceWarSlot::getHeroAbilties() const {
    std::vector<Ability> abilities;
    for (const Value& hero : _fields["gathered_heroes"_k].items())
        for (const auto& [uid, level] : hero["abilities"_k].fields())
            abilities.push_back({uid, level.number()});
    return abilities;
}

Value AllianceWarSlot::getField(Key key) const {
    // The slot id and war key are members outside _fields, so bindings reach them only through
    // these two cases.
    if (key == "slot_id"_k)
        return _slotId;
    if (key == "war_key"_k)
        return _warKey;
    return _fields[key];
}

} // namespace veldrane
