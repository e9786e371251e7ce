/*
 * Works out which gear set a group of crafted items completes, what quality that set reaches, and
 * what its base and full bonuses are worth. Items are matched to sets by definition uid, count
 * only from a required quality upward, and must cover every necessary gear type. For the bonuses,
 * raw values picked by quality are multiplied by a factor built from research levels, city bonuses
 * and a hero bonus. The per-quality records at the end serve both paths: they grade a set in
 * getMaxSetQuality and supply the raw values for a given quality. Their index is filled on the
 * first lookup and reused afterwards.
 */
#include "base/Log.h"
#include "base/Sort.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/research/EmpireResearch.h"
#include "game/research/Research.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/requirements/Requirements.h"

#include <algorithm>

namespace veldrane {

namespace {

// These prefixes are joined to a slot ending to form a research uid, so they must match the uids
// in the research data exactly.
constexpr std::string_view kCoreResearchPrefix = "research_c_setbonus_core_equipment_";
constexpr std::string_view kNormalResearchPrefix = "research_c_setbonus_normal_equipment_";

// One slot under its two spellings: slotWord goes into the bonus uid and researchEnding into the
// research uid. For a core set, the first accessory gives "decaying_accessory1_set" and
// "research_c_setbonus_core_equipment_acc1".
struct GroupEntry {
    std::string_view slotWord;
    std::string_view researchEnding;
};
constexpr GroupEntry kBaseGroup[] = {
    {"helm", "helm"}, {"armor", "armor"}, {"weapon", "weapon"}, {"feet", "feet"}, {"accessory1", "acc1"}};
constexpr GroupEntry kFullGroup[] = {{"accessory2", "acc2"}, {"accessory3", "acc3"}};

// The custom level of the entry's set applies only when asked for and when the set has one;
// otherwise the legendary value is the threshold.
int requiredQualityFor(const CraftSet::ItemSetEntry& entry, bool useCustomLeveling) {
    if (useCustomLeveling) {
        const auto& custom = CraftSet::GetSetLevelMap();
        if (const auto found = custom.find(entry.set_uid); found != custom.end())
            return found->second;
    }
    return CraftItemQuality::getLegendaryQualityValue();
}

// Records grouped by set uid and then by quality. The transparent comparator lets
// GetQualitiesByUid search by string_view without building a string.
struct PersistentIndex {
    std::map<std::string, PersistentSetQualityDef::ByQuality, std::less<>> bySet;
    bool built = false;
};

double cityBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getCityBonus(uid) : 0;
}

// Gives 0 for a level below 1, an unknown research or a bonus the research does not grant, so
// callers can add the result without checks.
double researchBenefit(std::string_view researchUid, std::string_view bonusUid, int level) {
    const Research* research = level > 0 ? Research::GetByUID(researchUid) : nullptr;
    if (!research)
        return 0;
    const CountMap benefits = research->getBenefits(level);
    const auto found = benefits.find(bonusUid);
    return found == benefits.end() ? 0 : found->second;
}

} // namespace

// Returns the first set, in uid order, that has every necessary gear type and at least
// kSetMinCount counted items. An empty result means that the feature is off, there are no items,
// or no set qualifies.
CraftSet::SetAndCount CraftSet::getSetUidAndCount(const std::vector<Ref<EmpireCraftItem>>& items,
                                                  const ItemFilter& filter, bool useCustomLeveling) {
    if (!IsFeatureOn() || items.empty())
        return {};
    // This has to be a copy: the loop below uses up the allowances, and the shared map must keep
    // its counts for the next call.
    std::map<std::string, ItemSetEntry, std::less<>> allowances = GetItemSetMap();
    // By set uid, then by gear type.
    std::map<std::string, std::map<std::string, int>> counts;
    for (const Ref<EmpireCraftItem>& item : items) {
        const StaticData* definition = item ? item->getDefinition() : nullptr;
        if (!definition)
            continue;
        const auto allowance = allowances.find(definition->uid());
        if (allowance == allowances.end())
            continue;
        if (item->quality() < requiredQualityFor(allowance->second, useCustomLeveling) ||
            allowance->second.item_count <= 0)
            continue;
        // The allowance is spent before the filter is asked, so a filtered-out item still uses up
        // a place. With an item_count of 1 and two equal items, the second is skipped even if the
        // filter rejected the first.
        --allowance->second.item_count;
        if (!filter || filter(*item))
            ++counts[allowance->second.set_uid][item->getType()];
    }
    for (const auto& [setUid, byType] : counts) {
        const bool whole = std::ranges::all_of(
            kNecessarySetItemTypes, [&](std::string_view type) { return byType.contains(std::string(type)); });
        if (!whole)
            continue;
        int total = 0;
        for (const auto& [type, count] : byType) {
            // Necessary types count only up to their equip limit, while other types count in full.
            // With a limit of 1, two helms add 1 to the total.
            const bool limited = std::ranges::find(kNecessarySetItemTypes, type) != kNecessarySetItemTypes.end();
            total += limited ? std::min(count, kEquipLimit(type)) : count;
        }
        if (total >= kSetMinCount)
            return {.uid = setUid, .count = total};
    }
    return {};
}

// Finds the sets for which the player owns at least one good enough item of each necessary type.
// Unlike getSetUidAndCount it ignores allowances and totals, and it applies the custom set levels.
// The result is keyed by set id, which is what CheckSetGearRequirement looks up.
std::map<int, const CraftSet*> CraftSet::GetCraftSetsInInventory() {
    const auto& itemSets = GetItemSetMap();
    std::map<std::string, std::set<std::string>, std::less<>> marked;
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
        const StaticData* definition = item->getDefinition();
        const auto entry = definition ? itemSets.find(definition->uid()) : itemSets.end();
        if (entry == itemSets.end())
            continue;
        if (item->quality() >= requiredQualityFor(entry->second, true))
            marked[entry->second.set_uid].insert(item->getType());
    }
    std::map<int, const CraftSet*> sets;
    for (const auto& [uid, types] : marked) {
        const bool whole = std::ranges::all_of(
            kNecessarySetItemTypes, [&](std::string_view type) { return types.contains(std::string(type)); });
        if (const CraftSet* set = whole ? GetByUID(uid) : nullptr)
            sets[set->id()] = set;
    }
    return sets;
}

bool CraftSet::IsItemQualified(const EmpireCraftItem& item) {
    return item.quality() >= CraftItemQuality::getLegendaryQualityValue();
}

// An accessory number replaces the slot name in the uid: accessory 2 with the normal prefix gives
// "research_c_setbonus_normal_equipment_acc2". A slot number below 1 or one that is not found
// gives nothing.
std::optional<std::string> CraftSet::GetSlotResearchUID(int equipSlot, bool relicOrCore, std::optional<int> accessory) {
    const HeroEquipment::Slot* slot = equipSlot > 0 ? HeroEquipment::Find(equipSlot) : nullptr;
    if (!slot)
        return std::nullopt;
    const std::string prefix(relicOrCore ? kCoreResearchPrefix : kNormalResearchPrefix);
    if (accessory)
        return prefix + "acc" + std::to_string(*accessory);
    return prefix + std::string(slot->slotName);
}

bool CraftSet::HasItemSetResearch(const EmpireCraftItem& item, std::optional<int> accessory) {
    if (!Empire::current() || item.isOtherPlayers())
        return false;
    // Accessories have one research per position, so without a position there is no research to
    // ask about and the answer is no.
    if (item.isAccessory() && !accessory)
        return false;
    const std::optional<std::string> research = GetSlotResearchUID(item.getEquipSlot(), item.isRelic() || item.isCore(),
                                                                   item.isAccessory() ? accessory : std::nullopt);
    return research && EmpireResearch::GetLevel(*research) > 0;
}

// If the unlock bonus is not defined at all, set bonuses count as unlocked. If it is defined but
// there is no current city, cityBonus yields 0 and they count as locked.
bool CraftSet::IsSetBonusesLocked() {
    return NamedBonus::GetByUID("unlock_craft_set") && cityBonus("unlock_craft_set") <= 0;
}

// Groups the player's items of this set by definition id, best quality first, and cuts each group
// to the number that can be worn.
std::map<int, std::vector<Ref<EmpireCraftItem>>> CraftSet::getItems() const {
    const std::map<int, const StaticData*> recipes = getRecipes();
    // When the set has as many recipes as its maximum count, each recipe fills one place, so one
    // item of each is enough. With fewer recipes, the same item may fill several places, up to the
    // equip limit of its type.
    const bool noDuplicates = recipes.size() == static_cast<std::size_t>(kSetMaxCount);
    const int craftType = getSetTypeAsInt();
    std::map<int, std::vector<Ref<EmpireCraftItem>>> byDefinition;
    for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll()) {
        if (item->craft_type() == craftType && recipes.contains(item->item_id()))
            byDefinition[item->item_id()].push_back(item);
    }
    for (auto& [id, group] : byDefinition) {
        stableSort(group, [](const Ref<EmpireCraftItem>& a, const Ref<EmpireCraftItem>& b) {
            return a->quality() > b->quality();
        });
        // The lookup cannot fail, because the grouping above admits only ids found in the recipes.
        const StaticData* definition = recipes.at(id);
        const std::string type = definition->text("_type"_k, definition->text("type"_k));
        const std::size_t keep = noDuplicates ? 1 : static_cast<std::size_t>(kEquipLimit(type));
        if (group.size() > keep)
            group.resize(keep);
    }
    return byDefinition;
}

// Takes the groups from a call such as getItems and returns the qualities at which the base and
// the full bonus apply, with 0 for one that is not complete. The base looks at the best item of
// each necessary type; the full bonus looks at as many items as the type's equip limit.
CraftSet::SetQuality CraftSet::getMaxSetQuality(const std::map<int, std::vector<Ref<EmpireCraftItem>>>& items,
                                                bool legendary) const {
    const int legendaryValue = CraftItemQuality::getLegendaryQualityValue();
    std::map<std::string, std::vector<int>, std::less<>> byType;
    for (const auto& [id, group] : items) {
        for (const Ref<EmpireCraftItem>& item : group)
            byType[item->getType()].push_back(item->quality());
    }
    for (auto& [type, qualities] : byType)
        std::ranges::sort(qualities, std::greater<>());
    // Only persistent sets may count below legendary, and then from their lowest recorded quality;
    // asking for legendary overrides that.
    const int required =
        legendary || !flag("persistent"_k) ? legendaryValue : PersistentSetQualityDef::GetMinQuality(uid());

    bool baseComplete = true;
    bool fullComplete = true;
    // Both levels start at the legendary value and only go down, so better items never raise a set
    // above it.
    int baseLevel = legendaryValue;
    int fullLevel = legendaryValue;
    for (const std::string_view type : kNecessarySetItemTypes) {
        const auto found = byType.find(type);
        if (found == byType.end() || found->second.empty()) {
            baseComplete = fullComplete = false;
            break;
        }
        const std::vector<int>& qualities = found->second;
        if (qualities.front() < required)
            baseComplete = false;
        // The weakest type sets the level. With a limit of 3 and accessories of 120, 100 and 80,
        // the base level is held to 120 and the full level to 80.
        baseLevel = std::min(baseLevel, qualities.front());
        const std::size_t limit = static_cast<std::size_t>(kEquipLimit(type));
        // Too few items of a type rules out the full bonus only; the loop goes on because the base
        // may still be complete.
        if (qualities.size() < limit) {
            fullComplete = false;
            continue;
        }
        for (std::size_t i = 0; i < limit; ++i) {
            if (qualities[i] < required)
                fullComplete = false;
            fullLevel = std::min(fullLevel, qualities[i]);
        }
    }
    fullComplete = fullComplete && baseComplete;
    return {.base = baseComplete ? PersistentSetQualityDef::GetMaxQualityUnder(uid(), baseLevel, true) : 0,
            .full = fullComplete ? PersistentSetQualityDef::GetMaxQualityUnder(uid(), fullLevel, false) : 0};
}

// Uses the same rule as requiredQualityFor with custom leveling, but looks up this set's own uid.
int CraftSet::getDefaultRequiredQuality() const {
    const auto& custom = GetSetLevelMap();
    const auto found = custom.find(uid());
    return found != custom.end() ? found->second : CraftItemQuality::getLegendaryQualityValue();
}

// An exact quality record wins. Without one, the set's own values apply if no quality was given or
// if it reaches the default requirement; a lower quality yields nothing, which bonusesOf passes on
// as no bonuses.
std::optional<CountMap> CraftSet::_getRawBonusByQuality(std::optional<int> quality, Key field) const {
    if (quality) {
        if (const PersistentSetQualityDef::ByQuality* byQuality = PersistentSetQualityDef::GetQualitiesByUid(uid())) {
            if (const auto found = byQuality->find(*quality); found != byQuality->end())
                return found->second->counts(field);
        }
    }
    if (!quality || *quality >= getDefaultRequiredQuality())
        return counts(field);
    return std::nullopt;
}

// Gives the share of the raw bonus that research and city bonuses unlock, from 0 to 1 unless the
// benefits are negative. bonusNumber must be kSetMinCount for the five base slots or kSetMaxCount
// for the two extra accessories.
double CraftSet::getBaseBonusMultiplier(int bonusNumber) const {
    if (GameFeatureProvince::isActive("SetBonusResearchDisable"))
        return 1;
    if (items().empty())
        return 0;
    std::string researchPrefix;
    std::string bonusPrefix;
    if (const StaticData* first = getFirstItem()) {
        const bool decaying = first->as<CraftCore>() || CraftRecipe::isRecipeRelic(first->as<CraftRecipe>());
        researchPrefix = decaying ? kCoreResearchPrefix : kNormalResearchPrefix;
        bonusPrefix = decaying ? "decaying_" : "permanent_";
    }
    std::span<const GroupEntry> group;
    if (bonusNumber == kSetMinCount)
        group = kBaseGroup;
    else if (bonusNumber == kSetMaxCount)
        group = kFullGroup;
    else {
        log::info("Invalid bonus_number given");
        return 0;
    }
    // The lowest research level in the group counts for every slot. Levels 3, 3, 2, 3 and 3 all
    // pay out as level 2, and a single level below 1 leaves the whole group without research
    // benefit.
    std::optional<int> common;
    for (const GroupEntry& entry : group) {
        const int level = EmpireResearch::GetLevel(researchPrefix + std::string(entry.researchEnding));
        if (level < 1) {
            common.reset();
            break;
        }
        common = common ? std::min(*common, level) : level;
    }
    double sum = 0;
    for (const GroupEntry& entry : group) {
        const std::string bonus = bonusPrefix + std::string(entry.slotWord) + "_set";
        const std::string research = researchPrefix + std::string(entry.researchEnding);
        if (common)
            sum += researchBenefit(research, bonus, *common);
        // Only the part of the city bonus above what the slot's research gives at its own level is
        // added. A city bonus of 0.25 with 0.2 from research adds 0.05, so the research is not
        // counted twice.
        const double own = researchBenefit(research, bonus, EmpireResearch::GetLevel(research));
        sum += std::max(0.0, cityBonus(bonus) - own);
    }
    return std::min(sum, 1.0);
}

std::optional<CraftSet::BonusValues> CraftSet::bonusesOf(std::optional<int> quality, Key field, int bonusNumber,
                                                         std::string_view heroBonus, Key hiddenModifier) const {
    const std::optional<CountMap> raw = _getRawBonusByQuality(quality, field);
    if (!raw)
        return std::nullopt;
    const Ref<City> city = City::current();
    // The hero bonus is added after the cap of 1 in getBaseBonusMultiplier, so the total
    // multiplier can pass 1.
    const double multiplier = getBaseBonusMultiplier(bonusNumber) + (city ? city->getHeroBonus(heroBonus) : 0);
    const std::optional<double> hidden = optionalNumber(hiddenModifier);
    BonusValues values;
    for (const auto& [uid, value] : *raw) {
        if (!NamedBonus::Get(uid))
            continue;
        BonusValue& entry = values[uid];
        entry.value = value;
        entry.actual_value = value * multiplier;
        // Holds only the extra on top of actual_value. A value of 10 with multiplier 0.8 and
        // modifier 1.5 gives 8 actual and 4 hidden. A modifier of 0 counts as none; it would
        // otherwise cancel the bonus with -8.
        if (hidden && *hidden != 0)
            entry.hidden_value = value * multiplier * (*hidden - 1);
    }
    return values;
}

std::optional<CraftSet::BonusValues> CraftSet::getBaseBonuses(std::optional<int> quality) const {
    return bonusesOf(quality, "base_bonus_1"_k, kSetMinCount, "base_set_bonus", "base_1_hidden_modifier"_k);
}

std::optional<CraftSet::BonusValues> CraftSet::getFullBonuses(std::optional<int> quality) const {
    return bonusesOf(quality, "base_bonus_2"_k, kSetMaxCount, "full_set_bonus", "base_2_hidden_modifier"_k);
}

// Both extra accessory bonuses for this set type must be above 0; one alone is not enough.
bool CraftSet::canSetFullSpecializedBonus() const {
    const std::optional<std::string> type = getSetType();
    const Ref<Empire> empire = Empire::current();
    if (!type || !empire)
        return false;
    return empire->getBonus("specialized_fullset_bonus_acc_2_" + *type) > 0 &&
           empire->getBonus("specialized_fullset_bonus_acc_3_" + *type) > 0;
}

// Persistent qualities

const PersistentSetQualityDef::ByQuality* PersistentSetQualityDef::GetQualitiesByUid(std::string_view uid) {
    PersistentIndex& index = Runtime::get<PersistentIndex>();
    if (!index.built) {
        // Later calls skip the scan, so records must be loaded before the first lookup. Two
        // records with the same set and quality leave the later one in the index.
        index.built = true;
        for (const PersistentSetQualityDef* record : GetAll())
            index.bySet[record->text("set_uid"_k)][record->set_quality()] = record;
    }
    const auto found = index.bySet.find(uid);
    return found == index.bySet.end() ? nullptr : &found->second;
}

// Finds the highest quality up to the limit that has values for the wanted bonus and whose
// requirements are met, or 0 if there is none.
int PersistentSetQualityDef::GetMaxQualityUnder(std::string_view uid, int limitQuality, bool isBase) {
    const Key field = isBase ? "base_bonus_1"_k : "base_bonus_2"_k;
    // At exactly the legendary value, the set's own bonus values are enough, and no requirements
    // are checked. A set without such values falls through to its quality records.
    if (limitQuality == CraftItemQuality::getLegendaryQualityValue()) {
        const CraftSet* set = CraftSet::GetByUID(uid);
        if (set && !set->counts(field).empty())
            return limitQuality;
    }
    const ByQuality* qualities = GetQualitiesByUid(uid);
    if (!qualities)
        return 0;
    // The map is ordered by quality, so walking it backwards makes the first match the highest.
    for (auto it = qualities->rbegin(); it != qualities->rend(); ++it) {
        if (it->first > limitQuality || it->second->counts(field).empty())
            continue;
        if (!Requirements::checkRequirements(it->second->counts("requirements"_k)).failure)
            return it->first;
    }
    return 0;
}

// Never more than the legendary value, even when the lowest recorded quality is higher.
int PersistentSetQualityDef::GetMinQuality(std::string_view uid) {
    const int legendary = CraftItemQuality::getLegendaryQualityValue();
    const ByQuality* qualities = GetQualitiesByUid(uid);
    if (!qualities || qualities->empty())
        return legendary;
    return std::min(qualities->begin()->first, legendary);
}

} // namespace veldrane
