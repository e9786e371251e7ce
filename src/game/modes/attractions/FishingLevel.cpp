/*
 * Works out the player's fishing progress from one current record and the level rows. The rows
 * hold cumulative experience while the record holds what was gathered within the level, so the two
 * are compared only through Requirement. Server updates that reach another record are copied onto
 * the current one.
 */
#include "game/modes/attractions/FishingLevel.h"

#include "base/Numbers.h"
#include "framework/data/Delta.h"

#include <algorithm>

namespace veldrane {

namespace {

// A missing row counts as 0, which turns the requirement at the highest level negative.
double cumulative(int level) {
    const FishingLevelDef* row = FishingLevelDef::Get(level);
    return row ? row->experience() : 0;
}

bool mustBePaidFor(int level) {
    const FishingLevelDef* row = FishingLevelDef::Get(level);
    return row && !row->unlock_costs().empty();
}

FishingLevel::LevelBenefits benefitsOf(const FishingLevelDef* row) {
    if (!row)
        return {Value::map(), Value::list()};
    return {row->benefits(), row->ordered_benefits()};
}

} // namespace

void FishingLevel::init() {
    // The first record stays the current one; later records don't replace it.
    if (!current())
        setCurrent(this);
}

bool FishingLevel::_update(const Delta& what) {
    // The player's record shows the newest word on the level, whichever record brought it.
    const Ref<FishingLevel> player = current();
    // The identity test keeps the current record from mirroring onto itself, and changes that
    // didn't come from the server are not passed on.
    if (player && player.get() != this && what.isFromServer() && (what.has("experience"_k) || what.has("level"_k))) {
        Value mirrored = Value::map();
        if (what.has("experience"_k))
            mirrored.set("experience"_k, what.field("experience"_k));
        if (what.has("level"_k))
            mirrored.set("level"_k, what.field("level"_k));
        player->_applySingleUpdate(mirrored);
    }
    return SyncedRecord::_update(what);
}

int FishingLevel::GetMaxLevel() {
    return static_cast<int>(FishingLevelDef::GetAll().size());
}

double FishingLevel::Requirement(int level) {
    // With rows of 100 for level 2 and 250 for level 3, the step from 2 to 3 takes 150.
    return cumulative(level + 1) - cumulative(level);
}

bool FishingLevel::IsMaxed() {
    const Ref<FishingLevel> record = current();
    return record && record->level() >= GetMaxLevel();
}

bool FishingLevel::IsLocked() {
    const Ref<FishingLevel> record = current();
    if (!record)
        return false;
    const int level = record->level();
    // Tested before the experience, because the highest level has no next row to compare with.
    if (level == GetMaxLevel())
        return true;
    return record->experience() == Requirement(level) && mustBePaidFor(level + 1);
}

FishingLevel::FormattedData FishingLevel::GetFormattedData() {
    const Ref<FishingLevel> record = current();
    FormattedData data;
    data.curr_level = record ? record->level() : 1;
    data.next_level = data.curr_level + 1;
    const double experience = record ? record->experience() : 0;
    const double requirement = Requirement(data.curr_level);
    const FishingLevelDef* next = FishingLevelDef::Get(data.next_level);
    data.curr_data = benefitsOf(FishingLevelDef::Get(data.curr_level));
    data.next_data = benefitsOf(next);
    if (next)
        data.next_unlock_costs = next->unlock_costs();
    // Unlike IsLocked, this stays false at the highest level, since a missing next row has no
    // cost.
    data.is_level_locked = experience == requirement && mustBePaidFor(data.next_level);
    data.is_level_maxed = !next;
    // The clamp covers the highest level, where the requirement falls below 0. Otherwise 60
    // gathered of 150 gives a progress of 0.4 and the text "60/150".
    const double needed = std::max(requirement, 0.0);
    if (data.is_level_locked || data.is_level_maxed)
        data.xp_progress = 1;
    else
        // A level that takes no experience is as full as it gets.
        data.xp_progress = needed > 0 ? experience / needed : 1;
    if (data.is_level_locked)
        data.xp_text = comma_format(needed) + "/" + comma_format(needed);
    else if (!data.is_level_maxed)
        data.xp_text = comma_format(experience) + "/" + comma_format(needed);
    return data;
}

} // namespace veldrane
