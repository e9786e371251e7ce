#include "game/modes/attractions/FishingLevel.h"

namespace veldrane {

namespace {

double cumulative(int level) {
    const FishingLevelDef* row = FishingLevelDef::Get(level);
    return row ? row->experience() : 0;
}

} // namespace

void FishingLevel::init() {
    if (!current())
        setCurrent(this);
}

int FishingLevel::GetMaxLevel() {
    return static_cast<int>(FishingLevelDef::GetAll().size());
}

double FishingLevel::Requirement(int level) {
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
    if (level == GetMaxLevel())
        return true;
    const FishingLevelDef* next = FishingLevelDef::Get(level + 1);
    return record->experience() == Requirement(level) && next && !next->unlock_costs().empty();
}

} // namespace veldrane
