/*
 * Keeps a hero's saved loadout readable in one form, whether it came from the server or stands in
 * for an empty slot. Updates from the server are parsed into a map of equipment slot to item,
 * which the getters, the emptiness test and the prediction of benefits then read. The prediction
 * starts from the city's present values, takes out the current hero's skills and gear and adds the
 * preset's. The static methods read city bonuses, features and sheet constants to tell what
 * presets the player may use.
 */
#include "game/military/heroes/presets/HeroPreset.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/city/CityBonusSource.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroBenefits.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

/// The server sends `equips` as a table or as its JSON text, with keys and values as numbers or as texts.
Value equipsTable(const Value& sent) {
    // Text that does not parse gives an empty Value, not an error.
    if (sent.isText())
        return json::decode(sent.view()).value_or(Value());
    return sent;
}

// The constructor and assignedPoints both build their field names here, so what one stores the
// other finds; the type name is lower-cased for both.
std::string assignedField(std::string_view typeName) {
    return std::string(HeroSkillPreset::ASSIGNED_PRESET_POINTS_PREFIX) + strings::lower(typeName);
}

/// Adds `sign` times each value to the uids that `stats` already has.
void addTo(CountMap& stats, const CountMap& values, double sign) {
    for (const auto& [uid, value] : values) {
        if (const auto found = stats.find(uid); found != stats.end())
            found->second += sign * value;
    }
}

// Asks on behalf of the current hero, not of any preset's own hero, so the three bonus getters
// below can change when the player switches heroes.
double applyPresetBonus(const BonusSource& source, int usageType) {
    return NamedBonus::ApplyDynamicBonuses(source, 0, HeroPresetTarget::HERO_PRESET_TARGET,
                                           HeroPresetTarget::GetParams(Hero::current().get(), usageType));
}

} // namespace

// Fills in by hand what a synced record gets from the server: an empty name, 0 points for each
// skill tree and item 0 on each equipment slot. The ids are also kept as members, because a bare
// record has no key for hero_id() and slot_id() to read.
HeroPreset::HeroPreset(Unregistered bare, int heroId, int slotId)
    : SyncedRecord(bare), _bare(true), _bareHeroId(heroId), _bareSlotId(slotId) {
    _values.set("hero_id"_k, heroId);
    _values.set("slot_id"_k, slotId);
    _values.set("desc"_k, "");
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll())
        _values.set(Key(assignedField(category->type())), 0);
    _equips = GetEmptyEquips();
}

bool HeroPreset::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // `_equips` is derived from the raw field, so it has to follow each accepted update; a refused
    // one leaves it as it was.
    rebuildEquips();
    return true;
}

void HeroPreset::rebuildEquips() {
    _equips.clear();
    // Turns the slot key into a number, so "3" and 3 both land on slot 3.
    for (const auto& [slot, item] : equipsTable(field("equips"_k)).fields())
        _equips[Value(slot).integer()] = item.integer();
}

// Readers by field name get the same answers as callers of the getters: ids from the key or the
// bare members, 0 for points that were not sent, and the equips rebuilt from the parsed map with
// text keys.
Value HeroPreset::getField(Key key) const {
    if (key == "hero_id"_k)
        return hero_id();
    if (key == "slot_id"_k)
        return slot_id();
    if (key.text().starts_with(HeroSkillPreset::ASSIGNED_PRESET_POINTS_PREFIX)) {
        const Value stored = SyncedData::getField(key);
        return stored.isPresent() ? stored : Value(0);
    }
    if (key == "equips"_k) {
        Value equips = Value::map();
        for (const auto& [slot, item] : _equips)
            equips.set(Key(std::to_string(slot)), item);
        return equips;
    }
    return SyncedData::getField(key);
}

double HeroPreset::assignedPoints(std::string_view typeName) const {
    return typeName.empty() ? 0 : number(Key(assignedField(typeName)));
}

CountMap HeroPreset::getBenefitStats() const {
    CountMap stats;
    const Ref<City> city = City::current();
    for (const BenefitCategory& category : getHeroBenefitList()) {
        // These uids decide what the result can hold, since the prediction changes known uids and
        // drops the others. Without a city they start at 0.
        for (const NamedBonus* bonus : category.bonuses)
            stats[bonus->uid()] = city ? city->getHeroBonus(bonus->uid()) : 0;
    }
    return predictBenefitStats(stats);
}

CountMap& HeroPreset::predictBenefitStats(CountMap& stats) const {
    // What the current hero has learned and wears comes out; the preset's skills and gear go in.
    const Ref<Hero> hero = Hero::current();
    // A stat of 30 that includes 10 from a worn item, with a preset item giving 15, goes to 20
    // here and to 35 below. Without a hero nothing is taken out.
    if (hero) {
        for (const Ref<SyncedData>& learned : hero->getSkills())
            addTo(stats, static_cast<const BoundHeroSkill&>(*learned).getCurrentLevel().counts("benefit"_k), -1);
        // The hero's own equipment table is preferred when it has one; otherwise the crafted items
        // are searched for those on this hero. Slot 0 means not worn in both cases.
        if (const Value worn = hero->field("equipments"_k); worn.isTable()) {
            for (const Value& item : worn.items()) {
                const Fields each(item);
                if (each.integer("equip_hero"_k) == hero->id() && each.integer("equip_slot"_k) != 0)
                    addTo(stats, EmpireCraftItem::GetResolvedStats(each), -1);
            }
        } else {
            for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
                if (item->equip_hero() == hero->id() && item->equip_slot() != 0)
                    addTo(stats, item->getResolvedStats(), -1);
            }
        }
    }
    if (const auto* skills = PresetHeroSkill::FindForSlot(hero_id(), slot_id())) {
        for (const auto& [skillId, skill] : *skills) {
            // Deleted skills and skills without a current level add nothing.
            if (const Fields level = skill->getCurrentLevel(); level.exists() && !skill->isDeleted())
                addTo(stats, level.counts("benefit"_k), 1);
        }
    }
    for (int slot = 1; slot <= HeroEquipment::kCount; ++slot) {
        const auto found = _equips.find(slot);
        if (found == _equips.end() || found->second == 0)
            continue;
        // An item id that no longer has a record is passed over.
        if (const Ref<EmpireCraftItem> item = EmpireCraftItem::Get(found->second))
            addTo(stats, item->getResolvedStats(), 1);
    }
    return stats;
}

// Looks for anything that still counts, gear first and then points. Item ids without a record do
// not count, so a preset whose items are all gone is empty if it has no points either.
bool HeroPreset::isEmptyPreset(std::optional<int> skillTypeId) const {
    for (const auto& [slot, itemId] : _equips) {
        if (itemId < 0)
            continue;
        const Ref<EmpireCraftItem> item = EmpireCraftItem::Get(itemId);
        if (!item)
            continue;
        // Relics and cores count as gone once their time is reached: with an end at 1000 the item
        // is live at 999 and destroyed at 1000. An end of 0 means that it has none.
        const bool destroyed = (item->isRelic() || item->isCore()) && item->self_destruct_ts() > 0 &&
                               item->self_destruct_ts() - serverTime() <= 0;
        if (!destroyed)
            return false;
    }
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
        if ((!skillTypeId || *skillTypeId == category->type_id()) && assignedPoints(category->type()) > 0)
            return false;
    }
    return true;
}

std::string HeroPreset::getEditDescription() const {
    const std::string name = desc();
    return name.empty() ? localize("hero_deit_title") : name;
}

std::string HeroPreset::getDescription() const {
    const std::string name = desc();
    return name.empty() ? localize("hero_preset_no_name", {{"slot_id", slot_id()}}) : name;
}

std::optional<int> HeroPreset::getEquipItemOn(const Value& equipSlotId) const {
    if (!equipSlotId.isPresent())
        return std::nullopt;
    const auto found = _equips.find(equipSlotId.integer());
    // A slot stored with item 0, as in a bare preset, gives 0; nothing is returned for a slot
    // absent from the map.
    return found == _equips.end() ? std::nullopt : std::optional(found->second);
}

double HeroPreset::GetPresetSlotBonus() {
    const Ref<City> city = City::current();
    // Without a city the count is 0, so hasUnlockedPresetSlot refuses slot 1 and up.
    return city ? applyPresetBonus(*city, HeroPresetTarget::UNLOCK_PRESET) : 0;
}

double HeroPreset::GetFreePresetEquipBonus() {
    return applyPresetBonus(CityBonusSource(City::current()), HeroPresetTarget::FREE_EQUIP);
}

double HeroPreset::GetInstantHeroPresetBonus() {
    return applyPresetBonus(CityBonusSource(City::current()), HeroPresetTarget::INSTANT_PRESET);
}

bool HeroPreset::CanHeroPreset() {
    if (!GameFeatureProvince::isActive("HeroPresetFeature"))
        return false;
    const Ref<Hero> hero = Hero::current();
    // The default hero needs just the first feature; other heroes, or having no current hero, need
    // the second as well.
    return (hero && hero->id() == Hero::DEFAULT_ID) || GameFeatureProvince::isActive("MultiHeroGearPresetFeature");
}

bool HeroPreset::CanPresetSkillFromGearPreset() {
    // A missing constant reads as 0, which leaves skill presets on; a value above 0 turns them
    // off.
    return SheetConstants::GetNumber("HERO"_k, "DISABLE_SKILL_PRESET_FROM_GEAR"_k, 0) <= 0;
}

bool HeroPreset::CanPresetSkill() {
    return CanPresetSkillFromGearPreset() && HeroSkillPreset::CanPresetSkill();
}

Ref<HeroPreset> HeroPreset::CreateDefaultSkillPreset(int slotId) {
    const Ref<Hero> hero = Hero::current();
    return make<HeroPreset>(Unregistered{}, hero ? hero->id() : 0, slotId);
}

std::map<int, int> HeroPreset::GetEmptyEquips() {
    std::map<int, int> equips;
    for (int slot = 1; slot <= HeroEquipment::kCount; ++slot)
        equips[slot] = 0;
    return equips;
}

std::vector<std::string> HeroPreset::GetPresetSlotRelatedFeatures() {
    // One constant holds the feature names, separated by commas. HeroPresetController adds a row
    // of slots for each active one.
    const std::optional<std::string> features = SheetConstants::Get("SETBONUS"_k, "PRESET_SLOT_FEATURES"_k);
    if (!features)
        return {};
    return strings::split(*features, ",");
}

std::map<std::string, Ref<HeroPreset>> HeroPreset::GetByHero(int heroId) {
    std::map<std::string, Ref<HeroPreset>> presets;
    for (const Ref<HeroPreset>& preset : GetAll()) {
        if (preset->hero_id() == heroId)
            presets.emplace(preset->key(), preset);
    }
    return presets;
}

BonusParams HeroPresetTarget::GetParams(const Hero* hero, int usageTypeId) {
    const CustomHeroDefinition* definition = hero ? hero->customDefinition() : nullptr;
    return {{"hero_definition", definition ? definition->uid() : std::string()}, {"usage_type_id", usageTypeId}};
}

} // namespace veldrane
