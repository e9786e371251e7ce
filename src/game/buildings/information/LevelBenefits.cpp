/*
 * Works out from a kind's level data what each level brings: the bonuses it starts with, those
 * that come later, and the rows to list for each level. GetLevelBenefits sorts bonuses by the
 * level at which they first occur. GetAdditionalBonusesList walks the levels upwards through a
 * BonusHistory, which remembers the last value and text of each bonus, so the order of the walk
 * matters. GetInfoDisplayLevel gives callers the range of levels to show.
 */
#include "game/buildings/information/LevelBenefits.h"

#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/model/Building.h"
#include "game/items/icons/ItemDenom.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>

namespace veldrane::BuildingUtils {

namespace {

// Levels are visited upwards and emplace keeps an existing entry, so a bonus found at levels 3 and
// 5 is stored with 3.
std::map<std::string, int> firstLevels(const StaticData& kind, Key benefits) {
    std::map<std::string, int> levels;
    for (int level = 1; level <= kind.levelCount(); ++level) {
        for (const auto& [uid, value] : kind.levelData(level).counts(benefits))
            levels.emplace(uid, level);
    }
    return levels;
}

// Both lists grow together, so an index means the same bonus in each. A bonus without a NamedBonus
// is left out of both.
void appendIfNamed(const std::string& uid, std::vector<std::string>& uids, std::vector<std::string>& names) {
    if (const NamedBonus* bonus = NamedBonus::GetByUID(uid)) {
        uids.push_back(uid);
        names.push_back(bonus->name());
    }
}

/// Turns a kind's bonuses into rows, level after level, leaving out what says nothing new.
class BonusHistory {
public:
    bool hasChanged(const std::string& uid, double value) const {
        const double* last = collections::lookup(_values, uid);
        return !last || *last != value;
    }

    // The value is stored before anything returns, so the next comparison uses the latest one
    // taken. The first time, a bonus counts from 0: relative values of 5 and then 8 show as 5 and
    // 3.
    std::optional<AdditionalBonus> take(const std::string& uid, double value) {
        const double last = std::exchange(_values[uid], value);
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            return std::nullopt;
        const bool isRelative = bonus->displayMode() == "relative";
        const std::string text = TextOf(*bonus, value, isRelative ? value - last : value);
        // Different values can format to the same text, and such a row says nothing new. A
        // relative row stays, since an equal step is a new gain. The optional tells a bonus not
        // yet seen from one whose text is empty.
        if (std::exchange(_texts[uid], text) == text && !isRelative)
            return std::nullopt;
        const Markup icon = ItemDenom::GenerateRML(uid);
        return AdditionalBonus{uid, localize(bonus->name()), text,
                               icon.empty() ? markup("<img src='{}'/>", bonus->icon()) : icon};
    }

private:
    static std::string TextOf(const NamedBonus& bonus, double total, double shown) {
        const std::string unit = bonus.unit();
        if (unit == "single" || unit == "percent")
            return localizeBonusByUID(shown, bonus.uid(), unit == "single");
        // A time shows its total, even for a relative bonus.
        return unit == "time" ? NumberUtils::FormatNumberByUnit(unit, total) : "";
    }

    CountMap _values;
    std::map<std::string, std::optional<std::string>> _texts;
};

} // namespace

std::optional<LevelBenefits> GetLevelBenefits(std::string_view uid, int level) {
    const StaticData* kind = StaticData::FetchByUID(uid);
    if (!kind)
        return std::nullopt;

    LevelBenefits result;
    const std::map<std::string, int> own = firstLevels(*kind, "benefit"_k);
    for (const auto& [bonus, first] : own) {
        // An "unlock_" bonus of level 1 counts as additional, unless it is the kind's only bonus.
        if (first == 1 && (own.size() < 2 || !bonus.starts_with("unlock_")))
            appendIfNamed(bonus, result.level1_benefits, result.benefit_names);
        else
            result.additional_benefits.insert(bonus);
    }
    // Buildings stop here, so level matters only to other kinds.
    if (kind->as<Building>())
        return result;
    for (const auto& [bonus, first] : firstLevels(*kind, "alliance_benefit"_k)) {
        if (first <= level)
            appendIfNamed(bonus, result.lower_level_alliance_benefits, result.alliance_benefit_names);
        else
            result.additional_alliance_benefits.insert(bonus);
    }
    return result;
}

std::map<int, AdditionalLevel> GetAdditionalBonusesList(std::string_view uid, const AdditionalBonusQuery& query) {
    const StaticData* kind = StaticData::FetchByUID(uid);
    const auto entryOf = [&](int level) {
        if (query.get_building_data)
            return query.get_building_data(uid, level);
        return kind ? kind->levelData(level) : Fields();
    };
    const Key benefits = query.use_alliance_benefit ? "alliance_benefit"_k : "benefit"_k;
    // A bonus of level 1 doesn't count as new later, even if its value grows; only force lets it
    // through, and only if it is specified.
    const CountMap base = entryOf(1).counts(benefits);

    std::map<int, AdditionalLevel> levels;
    BonusHistory history;
    for (int level = query.display_start_level; level <= query.max_display_level; ++level) {
        const Fields entry = entryOf(level);
        // A hidden level doesn't reach the history, so the next open level is compared with the
        // last open one: a relative bonus of 5, then a hidden 8, then 9 shows 4.
        if (IsFeatureActive(entry.text("hide_benefit"_k))) {
            levels[level].hidden = localize("hide_benefit_info_text");
            continue;
        }
        for (const auto& [bonus, value] : entry.counts(benefits)) {
            const bool isSpecified = query.specified_benefits && query.specified_benefits->contains(bonus);
            const bool isNew = !base.contains(bonus) && history.hasChanged(bonus, value);
            if (!(isNew && (isSpecified || !query.specified_benefits)) && !(query.force && isSpecified))
                continue;
            if (std::optional<AdditionalBonus> row = history.take(bonus, value))
                levels[level].rows.push_back(std::move(*row));
        }
    }
    return levels;
}

InfoDisplayLevel GetInfoDisplayLevel(std::string_view uid, int level, std::optional<int> origin_max_level,
                                     std::optional<int> max_raw_level) {
    if (!IsFeatureActive("BuildingInfoRevampFeature") ||
        collections::contains(BuildingUtilsVariant::USE_ORIGINAL_INFO_DISPLAY_LEVEL, uid))
        return {.max = origin_max_level.value_or(level + 1)};

    // With differences of 10 and 1, level 15 gives 5 to 16. Level 4 gives a lowest of -6, raised
    // to 1, or to 2 for additional_min.
    const int lowest = level - SheetConstants::GetInteger("BUILDING", "MIN_INFO_DISPLAY_LEVEL_DIFF", 10);
    const int highest = level + SheetConstants::GetInteger("BUILDING", "MAX_INFO_DISPLAY_LEVEL_DIFF", 1);
    return {.min = std::max(1, lowest),
            .max = std::min(highest, max_raw_level.value_or(GetBuildingMaxRawLevel(uid))),
            .additional_min = std::max(2, lowest)};
}

bool IsFeatureActive(std::string_view feature) {
    return !feature.empty() && GameFeatureProvince::isActive(feature);
}

StaticClass& GetBuildingClass(std::string_view uid) {
    StaticClass* holder = StaticData::FetchClassByUid(uid);
    return holder ? *holder : Building::Class();
}

// The 0 for an unknown kind leaves GetInfoDisplayLevel with an empty range, unless its caller
// passes max_raw_level.
int GetBuildingMaxRawLevel(std::string_view uid) {
    const StaticData* kind = GetBuildingClass(uid).GetByUID(uid);
    return kind ? kind->levelCount() : 0;
}

} // namespace veldrane::BuildingUtils
