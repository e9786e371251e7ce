/*
 * Keeps the skill levels stored in the preset slots of heroes and beasts in one index per family,
 * and answers lookups on them. An update runs through _update(), which enters the record under
 * owner, slot and skill id; GetForSlot() and FindForSlot() then read that index, so they see a
 * record only after its first update. The ascended levels of heroes share the same runtime object
 * for one flag, which their updates set and GetByType() reads to choose the form of the key.
 */
#include "base/Log.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PresetHeroSkill.h"

namespace veldrane {

namespace {

struct PresetIndexes {
    PresetSkillIndex<PresetHeroSkill> heroes;
    PresetSkillIndex<PresetBeastSkill> beasts;
    bool ascendedLevelsHaveTypes = false;
};

PresetIndexes& indexes() {
    return Runtime::get<PresetIndexes>();
}

template <class Record>
const typename Record::SkillsById* slotOf(PresetSkillIndex<Record>& index, int ownerId, int presetSlotId,
                                          std::optional<std::string_view> warning) {
    // Uses find() and not operator[], so that asking for an unknown owner or slot leaves no empty
    // entry behind.
    const auto owner = index.find(ownerId);
    if (owner == index.end()) {
        if (warning)
            log::warning(*warning, ownerId);
        return nullptr;
    }
    // A known owner without that slot gives null with no warning, even from GetForSlot(). The
    // pointer leads into the shared index and is no copy.
    const auto slot = owner->second.find(presetSlotId);
    return slot == owner->second.end() ? nullptr : &slot->second;
}

/// Enters a record the first time it is set, or when it replaces one that was deleted.
template <class Record> void enter(PresetSkillIndex<Record>& index, Record& record) {
    // Missing levels are created on the way: key parts 7, 2 and 31 end up at index[7][2][31].
    Ref<Record>& entry = index[record.keyInteger(0)][record.keyInteger(1)][record.keyInteger(2)];
    if (entry.get() != &record)
        entry = Ref<Record>(&record);
}

} // namespace

PresetSkillIndex<PresetHeroSkill>& PresetHeroSkill::preset_skills() {
    return indexes().heroes;
}

PresetSkillIndex<PresetBeastSkill>& PresetBeastSkill::preset_skills() {
    return indexes().beasts;
}

bool PresetHeroSkill::_update(const Delta& what) {
    const bool accepted = SyncedRecord::_update(what);
    // Runs after the base update and whatever it returned, so a refused update still leaves the
    // record in the index.
    enter(preset_skills(), *this);
    return accepted;
}

bool PresetBeastSkill::_update(const Delta& what) {
    const bool accepted = SyncedRecord::_update(what);
    enter(preset_skills(), *this);
    return accepted;
}

const PresetHeroSkill::SkillsById* PresetHeroSkill::GetForSlot(int heroId, int presetSlotId) {
    return slotOf(preset_skills(), heroId, presetSlotId, "unexpected hero_id %d. Check data syncing.");
}

const PresetBeastSkill::SkillsById* PresetBeastSkill::GetForSlot(int beastId, int presetSlotId) {
    return slotOf(preset_skills(), beastId, presetSlotId, "unexpected beast_id %d. Check data syncing.");
}

const PresetHeroSkill::SkillsById* PresetHeroSkill::FindForSlot(int heroId, int presetSlotId) {
    return slotOf(preset_skills(), heroId, presetSlotId, std::nullopt);
}

const PresetBeastSkill::SkillsById* PresetBeastSkill::FindForSlot(int beastId, int presetSlotId) {
    return slotOf(preset_skills(), beastId, presetSlotId, std::nullopt);
}

int PresetHeroSkill::GetLevel(std::string_view idOrUid, int heroId, int presetSlotId) {
    const HeroSkill* skill = HeroSkill::Get(idOrUid);
    const Ref<PresetHeroSkill> record = skill ? Get(heroId, presetSlotId, skill->id()) : nullptr;
    return record ? record->level() : 0;
}

int PresetBeastSkill::GetLevel(std::string_view idOrUid, int beastId, int presetSlotId) {
    const BeastSkill* skill = BeastSkill::Get(idOrUid);
    const Ref<PresetBeastSkill> record = skill ? Get(beastId, presetSlotId, skill->id()) : nullptr;
    return record ? record->level() : 0;
}

double PresetHeroSkill::skillPoints() const {
    const HeroSkill* skill = HeroSkill::Get(skill_id());
    if (!skill) {
        log::warning("Failed to load HeroSkill with ID=%s", skill_id());
        // Without its definition the skill counts one point per level, so level 3 gives 3.
        return level();
    }
    return skill->getCumulativePointCost(level());
}

bool& HeroAscendedLevel::HasSkillType() {
    return indexes().ascendedLevelsHaveTypes;
}

bool HeroAscendedLevel::_update(const Delta& what) {
    // One key with a dot switches the lookups of all heroes to typed keys, and no later key
    // switches them back.
    if (key().find('.') != std::string::npos)
        HasSkillType() = true;
    return SyncedRecord::_update(what);
}

Ref<HeroAscendedLevel> HeroAscendedLevel::GetByType(int heroId, std::string_view type) {
    // As long as no typed key has been seen, the type asked for is ignored and the hero id alone
    // is the key.
    if (!HasSkillType())
        return Get(heroId);
    return type.empty() ? Get(heroId, BoundHeroSkill::kTypeAscended) : Get(heroId, type);
}

} // namespace veldrane
