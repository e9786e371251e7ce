#include "sandbox/rules/WornGear.h"

#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/ResearchRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::sandbox {

namespace {

constexpr int kLegendary = 6;
constexpr int kCoreCraftType = 1;
constexpr int kGemSlots = 4;
/// A base set takes five pieces, a full set seven.
constexpr int kSetMinCount = 5;
constexpr int kSetMaxCount = 7;
constexpr std::array<std::string_view, 5> kGearTypes = {"helm", "armor", "feet", "weapon", "accessory"};
/// The gear types by the hero's equipment slot, 1 to 7.
constexpr std::array<std::string_view, 4> kSlotNames = {"helm", "armor", "feet", "weapon"};
constexpr int kFirstAccessorySlot = 5;
constexpr int kLastSlot = 7;

/// Each bonus of a set's research group, by its slot word, and the ending of the research that gives it.
struct GroupEntry {
    std::string_view slotWord;
    std::string_view researchEnding;
};
constexpr GroupEntry kBaseGroup[] = {
    {"helm", "helm"}, {"armor", "armor"}, {"weapon", "weapon"}, {"feet", "feet"}, {"accessory1", "acc1"}};
constexpr GroupEntry kFullGroup[] = {{"accessory2", "acc2"}, {"accessory3", "acc3"}};
constexpr std::string_view kCoreResearchPrefix = "research_c_setbonus_core_equipment_";
constexpr std::string_view kNormalResearchPrefix = "research_c_setbonus_normal_equipment_";
/// The gate under which a set's bonuses no longer wait on the set researches of its slots' groups.
constexpr const char* kSetResearchOff = "SetBonusResearchDisable";
constexpr const char* kSetFeature = "SetBonusResearchCategory";

void addTo(Value& sum, const Value& more, double factor = 1) {
    if (!more.isTable())
        return;
    for (const auto& [uid, value] : more.fields())
        sum.set(uid, sum[uid].number() + value.number() * factor);
}

Value copyOf(const Value& map) {
    Value copy = Value::map();
    addTo(copy, map);
    return copy;
}

double empireBonus(const Call& call, std::string_view uid) {
    double total = 0;
    for (const auto& [key, record] : call.player.records("empirebonus").fields())
        total += record[uid].number();
    return total;
}

/// The hero's own bonus record with the player's, as the hero's total of a bonus reads, without its gear.
double heroTotal(const Call& call, int heroId, std::string_view uid) {
    const double own =
        heroGivesBonuses(call, heroId) ? call.player.record("herobonus", std::to_string(heroId))[uid].number() : 0;
    return cityBonusValue(call, uid) + own;
}

bool isCore(const Value& item) {
    return item["craft_type"].integer() == kCoreCraftType;
}

Value definitionOf(const Call& call, const Value& item) {
    return call.findRow(isCore(item) ? "CraftCore" : "CraftRecipe", "id", item["item_id"]);
}

std::string qualityKey(int quality) {
    return std::to_string(quality);
}

std::string_view uidStem(std::string_view uid) {
    std::size_t end = uid.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(uid[end - 1])))
        --end;
    return uid.substr(0, end);
}

// A piece's own stats.

/// A core's stats with its refinement: a stat below 0 is raised by the empire's refinement of the core's quality, a
/// percentage no further than 0. Only stats of a percentage, single or time unit are kept.
Value refinedCoreStats(const Call& call, const Value& item) {
    const Value stats = item["benefits"];
    Value refined = Value::map();
    if (!stats.isTable())
        return refined;
    const double refinement = empireBonus(call, "core_refinement_level" + qualityKey(item["quality"].integer()));
    for (const auto& [uid, cell] : stats.fields()) {
        if (uid.starts_with("hidden_"))
            continue;
        const double value = cell.number();
        const std::string unit = call.findRow("NamedBonus", "uid", std::string(uid))["unit"].text("");
        if (unit == "percent")
            refined.set(uid, value >= 0 ? value : std::min(0.0, value + refinement));
        else if (unit == "single" || unit == "time")
            refined.set(uid, value >= 0 ? value : value + refinement * stats["hidden_" + std::string(uid)].number());
    }
    return refined;
}

bool gearTargetMatches(const Value& row, std::string_view field, const Value& value) {
    if (field == "hero_level") {
        const double level = value.number();
        const double low = row["min_hero_level"].number();
        const double high = row["max_hero_level"].number();
        return level > 0 && (low == 0 || high == 0 || (level >= low && level <= high));
    }
    if (field == "type") {
        std::string type = value.text("");
        std::ranges::transform(type, type.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::ranges::find(kGearTypes, type) == kGearTypes.end())
            return false;
        return row["type"].text("").empty() || BonusCalculator::Accepts(row["type"], Value(type));
    }
    const char* listField = field == "gear_uid" ? "target_gears" : field == "bonus_uid" ? "target_bonuses" : nullptr;
    if (listField) {
        const Value list = row[listField];
        return !list.isTable() || list.empty() || list[Key(value.text(""))].number() > 0;
    }
    return BonusCalculator::Accepts(row[field], value);
}

/// What the hero's learned skills give of a bonus, leaving out those that always apply anyway.
double learnedSkillBenefit(const Call& call, int heroId, std::string_view uid) {
    double total = 0;
    for (const auto& [key, learned] : call.player.records("boundheroskill").fields()) {
        const int level = learned["level"].integer();
        if (learned["hero_id"].integer() != heroId || level < 1)
            continue;
        const Value skill = call.findRow("HeroSkill", "id", learned["skill_id"]);
        const Value levels = skill["levels"];
        if (skill["always_active"].truthy() || !levels.isList() || static_cast<std::size_t>(level) > levels.size())
            continue;
        total += levels.at(static_cast<std::size_t>(level - 1))["benefit"][uid].number();
    }
    return total;
}

/// What gear bonuses are read from: the player's own, with the best that one of the player's heroes gives by its
/// level and, for the active hero, its learned skills. Neither the heroes' bonus records nor their gear count.
double bestHeroBonus(const Call& call, std::string_view uid) {
    double best = 0;
    const int active = activeHeroId(call);
    for (const Value& kind : call.content.sheet("CustomHeroDefinition").items()) {
        const int heroId = kind["id"].integer();
        if (!call.player.record("hero", std::to_string(heroId)).isPresent())
            continue;
        double value = heroLevelBenefits(call, heroId, true)[uid].number();
        if (heroId == active)
            value += learnedSkillBenefit(call, heroId, uid);
        best = std::max(best, value);
    }
    return cityBonusValue(call, uid) + best;
}

/// A recipe piece's stats raised by the gear bonuses that aim at its type, its required hero level, its uid and the
/// stat.
Value raisedByGearBonuses(const Call& call, const Value& recipe, const Value& stats) {
    const std::string type = recipe["_type"].text("");
    if (type.empty())
        return stats;
    Value raised = Value::map();
    for (const auto& [statUid, value] : stats.fields()) {
        const Value params = {{"type", type},
                              {"hero_level", recipe["required_level"].integer()},
                              {"gear_uid", recipe["uid"]},
                              {"bonus_uid", std::string(statUid)}};
        BonusCalculator calculator;
        for (const Value& bonus : call.content.sheet("NamedBonus").items()) {
            const auto formula = BonusCalculator::FormulaNamed(bonus["formula"].text(""));
            if (!formula || bonus["target"].text("") != "gear")
                continue;
            if (const Value rowUid = bonus["target_params"]; !BonusCalculator::IsBlank(rowUid)) {
                const Value row = call.findRow("GearTarget", "uid", rowUid);
                if (!row.isTable())
                    continue;
                bool all = true;
                for (const auto& [field, param] : params.fields())
                    all = all && (param.text("") == BonusCalculator::kAnyValue || gearTargetMatches(row, field, param));
                if (!all)
                    continue;
            }
            calculator.add(*formula, bestHeroBonus(call, bonus["uid"].text("")));
        }
        raised.set(statUid, calculator.applyTo(value.number()));
    }
    return raised;
}

/// The gem set that the piece's four gems of the highest quality make, by the gem types that each set takes.
Value gemSetOf(const Call& call, const std::vector<Value>& gems) {
    if (gems.size() < static_cast<std::size_t>(kGemSlots))
        return {};
    std::map<std::string, std::pair<double, std::string>, std::less<>> remaining;
    for (const Value& set : call.content.sheet("GemSet").items())
        for (const auto& [type, count] : set["gems"].fields())
            remaining[std::string(type)] = {count.number(), set["uid"].text("")};
    std::map<std::string, int, std::less<>> perSet;
    for (const Value& gem : gems) {
        if (gem["quality"].integer() < kLegendary)
            continue;
        const auto found = remaining.find(gem["type"].text(""));
        if (found == remaining.end() || found->second.first <= 0)
            continue;
        --found->second.first;
        if (++perSet[found->second.second] == kGemSlots)
            return call.findRow("GemSet", "uid", Value(found->second.second));
    }
    return {};
}

bool requirementsPass(const Call& call, const Value& requirements) {
    if (!requirements.isTable())
        return true;
    for (const auto& [uid, needed] : requirements.fields()) {
        const Value research = call.findRow("Research", "uid", std::string(uid));
        if (!research.isPresent() || completedResearchLevel(call, research["id"].integer()) < needed.number())
            return false;
    }
    return true;
}

Value gemSetBonuses(const Call& call, const Value& set) {
    Value bonuses = Value::map();
    if (!requirementsPass(call, set["bonuses_requirements"]))
        return bonuses;
    double factor = 1;
    if (const double multiplier = set["multiplier"].number();
        multiplier > 1 && requirementsPass(call, set["multiplier_requirements"]))
        factor *= multiplier;
    if (const double modifier = cityBonusValue(call, "gemset_bonus_modifier"); modifier > 0)
        factor *= 1 + modifier;
    if (const std::string modifier = set["modifier"].text(""); !modifier.empty())
        factor *= 1 + cityBonusValue(call, modifier);
    addTo(bonuses, set["bonuses"], factor);
    return bonuses;
}

/// What an augment slot's other bonus requirements give the hero: each requirement's bonuses, at the hero's total of
/// the last bonus it asks for, once the hero has them all.
Value augmentExtras(const Call& call, const Value& augment, int heroId) {
    Value extras = Value::map();
    if (heroId <= 0)
        return extras;
    for (const auto& [uid, unused] : augment["additional_bonus_requirements"].fields()) {
        const Value requirement = call.findRow("BonusRequirement", "uid", std::string(uid));
        if (!requirement.isTable())
            continue;
        double total = 0;
        bool held = true;
        for (const auto& [bonus, threshold] : requirement["bonus_apply_requirements"].fields()) {
            total = heroTotal(call, heroId, bonus);
            held = held && total >= threshold.number();
        }
        if (!held)
            continue;
        for (const Value& bonus : requirement["bonuses_to_apply"].items())
            extras.set(bonus.text(""), extras[bonus.text("")].number() + total);
    }
    return extras;
}

Value starBenefits(const Call& call, const Value& item, const Value& definition) {
    const int stars = item["star_level"].integer();
    const int quality = item["quality"].integer();
    Value starUid;
    if (isCore(item)) {
        const Value variant =
            definition["quality"].integer() == quality
                ? definition
                : call.findRow("CraftCore", "uid",
                               Value(std::string(uidStem(definition["uid"].text(""))) + qualityKey(quality)));
        starUid = variant["improvable_star_uid"];
    } else {
        starUid = definition["improvable_star_uids"][Key(qualityKey(quality))];
    }
    if (stars <= 0 || starUid.text("").empty())
        return {};
    const Value levels = call.findRow("CraftImprovableStar", "uid", starUid)["levels"];
    if (!levels.isList() || static_cast<std::size_t>(stars) > levels.size())
        return {};
    return levels.at(static_cast<std::size_t>(stars - 1))["static_benefits"];
}

// Sets.

/// The set that lists the gear uid, with the number of its pieces that may count.
struct SetEntry {
    std::string setUid;
    double allowed = 0;
};

std::map<std::string, SetEntry, std::less<>> setEntries(const Call& call) {
    std::map<std::string, SetEntry, std::less<>> entries;
    for (const Value& set : call.content.sheet("CraftSet").items())
        for (const auto& [uid, count] : set["items"].fields())
            entries[std::string(uid)] = {set["uid"].text(""), count.number()};
    return entries;
}

bool isRelicOrCore(const Value& item, const Value& definition) {
    return isCore(item) || (definition["durations"].isTable() && !definition["durations"].empty());
}

/// Whether the set's bonuses decay, as its first piece's kind tells: a core's or a relic's.
bool isDecayingSet(const Call& call, const Value& set) {
    for (const auto& [uid, count] : set["items"].fields()) {
        if (call.findRow("CraftCore", "uid", std::string(uid)).isPresent())
            return true;
        if (const Value recipe = call.findRow("CraftRecipe", "uid", std::string(uid)); recipe.isPresent())
            return recipe["durations"].isTable() && !recipe["durations"].empty();
    }
    return false;
}

int researchLevelOf(const Call& call, const std::string& uid) {
    const Value research = call.findRow("Research", "uid", uid);
    return research.isPresent() ? completedResearchLevel(call, research["id"].integer()) : 0;
}

double researchBenefit(const Call& call, const std::string& uid, const std::string& bonus, int level) {
    const Value levels = call.findRow("Research", "uid", uid)["levels"];
    if (level < 1 || !levels.isList() || static_cast<std::size_t>(level) > levels.size())
        return 0;
    return levels.at(static_cast<std::size_t>(level - 1))["benefit"][Key(bonus)].number();
}

/// The share of a set's bonus that its research group gives: each research up to the level that all of the group
/// have reached, and the same bonus from elsewhere in full, at most the whole bonus. While the player's gates turn the
/// set researches off, the whole bonus.
double researchMultiplier(const Call& call, std::span<const GroupEntry> group, bool decaying) {
    if (call.player.record("GameFeatureCohort", "Global")[kSetResearchOff].truthy())
        return 1;
    const std::string researchPrefix(decaying ? kCoreResearchPrefix : kNormalResearchPrefix);
    const std::string bonusPrefix = decaying ? "decaying_" : "permanent_";
    std::optional<int> common;
    for (const GroupEntry& entry : group) {
        const int level = researchLevelOf(call, researchPrefix + std::string(entry.researchEnding));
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
            sum += researchBenefit(call, research, bonus, *common);
        const double own = researchBenefit(call, research, bonus, researchLevelOf(call, research));
        sum += std::max(0.0, cityBonusValue(call, bonus) - own);
    }
    return std::min(sum, 1.0);
}

/// The set's bonus map at the legendary quality that its counted pieces stand at: its own, or its persistent
/// record's of that quality, or the best persistent record below it whose requirements pass.
Value setBonusMap(const Call& call, const Value& set, const char* field) {
    std::vector<Value> records;
    for (const Value& record : call.content.sheet("PersistentSetQualityDef").items())
        if (record["set_uid"] == set["uid"])
            records.push_back(record);
    int quality = 0;
    if (set[field].isTable() && !set[field].empty()) {
        quality = kLegendary;
    } else {
        for (const Value& record : records) {
            const int at = record["set_quality"].integer();
            if (at <= kLegendary && at > quality && record[field].isTable() && !record[field].empty() &&
                requirementsPass(call, record["requirements"]))
                quality = at;
        }
    }
    if (quality == 0)
        return {};
    for (const Value& record : records)
        if (record["set_quality"].integer() == quality)
            return record[field];
    return quality >= kLegendary ? set[field] : Value();
}

/// The uid of the set-bonus preview running in the city, empty when none is. While one runs, a worn set counts
/// without its slots' set studies, but only the pieces of the kind that the preview names.
std::string setPreviewUid(const Call& call) {
    for (const auto& [key, record] : call.player.records("citybuff").fields()) {
        if (record["status"].integer() != 1 || record["end_time"].number() <= call.now)
            continue;
        if (const Value buff = call.findRow("Buff", "id", record["buff_id"]); buff["type"] == "SetBonus")
            return buff["uid"].text("");
    }
    return {};
}

/// Whether the preview of that uid lets the piece count: the whole set, only cores and relics, or only lasting gear.
bool previewTakes(std::string_view preview, bool relicOrCore) {
    if (preview == "buff_setbonus_core")
        return relicOrCore;
    if (preview == "buff_setbonus_perm")
        return !relicOrCore;
    return true;
}

/// Whether sets count at all: the gate that the set-bonus constants name, by default the set studies' category.
bool setsCount(const Call& call) {
    const std::string gate = call.content.sheet("SetBonusSheetConstants")["SET_GEAR_FEATURE"].text(kSetFeature);
    return call.player.record("GameFeatureCohort", "Global")[Key(gate)].truthy();
}

} // namespace

Value pieceStats(const Call& call, const Value& item) {
    const Value definition = definitionOf(call, item);
    if (!definition.isTable())
        return Value::map();
    const int quality = item["quality"].integer();
    Value stats =
        isCore(item) ? refinedCoreStats(call, item) : copyOf(definition["benefits"][Key(qualityKey(quality))]);
    if (!isCore(item))
        stats = raisedByGearBonuses(call, definition, stats);
    addTo(stats, item["enchanted_level_benefits"]);
    std::vector<Value> gems;
    for (const char* field : {"gem1", "gem2", "gem3", "gem4"}) {
        if (const int gem = item[field].integer(); gem != 0)
            if (const Value row = call.findRow("CraftGem", "id", Value(gem)); row.isTable())
                gems.push_back(row);
    }
    if (quality >= kLegendary)
        if (const Value set = gemSetOf(call, gems); set.isTable())
            addTo(stats, gemSetBonuses(call, set));
    for (const Value& gem : gems)
        addTo(stats, gem["benefit"]);
    const int hero = activeHeroId(call);
    for (const auto& [augmentId, gemId] : item["augments"].fields()) {
        const Value gem = call.findRow("CraftGem", "id", Value(gemId.integer()));
        if (!gem.isTable())
            continue;
        Value scaled = Value::map();
        if (const Value augment = call.findRow("CraftAugment", "id", Value(Value(augmentId).integer()));
            augment.isTable()) {
            const char* multiplier = isCore(item) ? "core_bonus_mult" : "bonus_mult";
            addTo(scaled, gem["benefit"], 1 + empireBonus(call, augment[multiplier].text("")));
            addTo(scaled, augmentExtras(call, augment, hero));
        } else {
            addTo(scaled, gem["benefit"]);
        }
        addTo(stats, scaled);
    }
    addTo(stats, starBenefits(call, item, definition));
    return stats;
}

Value wornSetBonuses(const Call& call, int heroId) {
    Value bonuses = Value::map();
    if (heroId <= 0 || !setsCount(call))
        return bonuses;
    std::map<int, Value> bySlot;
    for (const auto& [key, item] : call.player.records("craftitem").fields()) {
        const int slot = item["equip_slot"].integer();
        if (item["equip_hero"].integer() == heroId && slot >= 1 && slot <= kLastSlot)
            bySlot[slot] = item;
    }
    // Only a piece whose slot's set research is done counts, unless a set-bonus preview runs; accessories are
    // numbered in the order of their slots.
    const std::string preview = setPreviewUid(call);
    std::map<std::string, SetEntry, std::less<>> allowances = setEntries(call);
    std::map<std::string, std::map<std::string, int>, std::less<>> counts;
    int accessory = 0;
    for (const auto& [slot, item] : bySlot) {
        const Value definition = definitionOf(call, item);
        const std::string part = slot >= kFirstAccessorySlot
                                     ? "acc" + std::to_string(++accessory)
                                     : std::string(kSlotNames[static_cast<std::size_t>(slot - 1)]);
        if (!definition.isTable())
            continue;
        const bool relic = isRelicOrCore(item, definition);
        if (preview.empty() &&
            researchLevelOf(call, std::string(relic ? kCoreResearchPrefix : kNormalResearchPrefix) + part) <= 0)
            continue;
        const auto allowance = allowances.find(definition["uid"].text(""));
        if (allowance == allowances.end() || item["quality"].integer() < kLegendary || allowance->second.allowed <= 0)
            continue;
        // A piece that the preview leaves out still takes up its place in the set.
        --allowance->second.allowed;
        if (!previewTakes(preview, relic))
            continue;
        ++counts[allowance->second.setUid][isCore(item) ? definition["type"].text("") : definition["_type"].text("")];
    }
    for (const auto& [setUid, byType] : counts) {
        if (!std::ranges::all_of(kGearTypes, [&](std::string_view type) { return byType.contains(std::string(type)); }))
            continue;
        int total = 0;
        for (const auto& [type, count] : byType)
            total += std::min(count, type == "accessory" ? 3 : 1);
        if (total < kSetMinCount)
            continue;
        const Value set = call.findRow("CraftSet", "uid", Value(setUid));
        const int active = activeHeroId(call);
        const auto add = [&](const char* field, std::span<const GroupEntry> group, const char* heroBonus) {
            const double heroShare = heroGivesBonuses(call, active)
                                         ? call.player.record("herobonus", std::to_string(active))[heroBonus].number()
                                         : 0;
            const double multiplier = researchMultiplier(call, group, isDecayingSet(call, set)) + heroShare;
            for (const auto& [uid, value] : setBonusMap(call, set, field).fields())
                if (call.findRow("NamedBonus", "uid", std::string(uid)).isPresent())
                    bonuses.set(uid, bonuses[uid].number() + value.number() * multiplier);
        };
        add("base_bonus_1", kBaseGroup, "base_set_bonus");
        if (total >= kSetMaxCount)
            add("base_bonus_2", kFullGroup, "full_set_bonus");
        break;
    }
    return bonuses;
}

Value wornGearStats(const Call& call, int heroId) {
    Value stats = Value::map();
    if (heroId <= 0)
        return stats;
    bool wears = false;
    for (const auto& [key, item] : call.player.records("craftitem").fields()) {
        if (item["equip_hero"].integer() != heroId || item["equip_slot"].integer() == 0 ||
            item["quality"].integer() == -1)
            continue;
        wears = true;
        addTo(stats, pieceStats(call, item));
    }
    if (wears)
        addTo(stats, wornSetBonuses(call, heroId));
    return stats;
}

double wornGearValue(const Call& call, int heroId, std::string_view uid) {
    return heroId > 0 ? wornGearStats(call, heroId)[uid].number() : 0;
}

} // namespace veldrane::sandbox
