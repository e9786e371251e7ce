#pragma once

#include "framework/core/containers/Counts.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class EmpireCraftItem;
class Fields;
class StaticData;

/// What every part of the gear system shares: constants, prices of crafting at once, boosted ranges, the order of
/// crafting ingredients, backgrounds and quality variants.
namespace CraftUtils {

inline constexpr double kAdditiveBonusCap = 0.1;
inline constexpr int kLegendaryQualityId = 6;
inline constexpr std::string_view kLegendaryQualityName = "quality_legendary";
inline constexpr int kCraftTypeRecipe = 0;
inline constexpr int kCraftTypeCore = 1;
inline constexpr std::string_view kRecipe = "recipe";
inline constexpr std::string_view kCore = "core";

/// The share by which timed gear lasts longer.
double getRelicDurationBoost();
/// The premium price of finishing that time at once and of buying those resources.
CountMap getFavorCosts(double craftTime, const CountMap& craftCost);
/// The bottom of a stat's range raised by the bonus, held at the top.
double GetBoostedMinRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view bonus,
                          std::string_view stat);
/// The top of a stat's range raised by the bonus, held at the bottom.
double GetBoostedMaxRange(const CountMap& minBenefits, const CountMap& maxBenefits, std::string_view bonus,
                          std::string_view stat);

/// One entry of a crafting list: a definition, and whether the player may not use it yet.
struct IngredientEntry {
    const StaticData* item = nullptr;
    std::optional<double> locked_ts;
};
/// The name shared by every quality of an ingredient; nothing for an empty uid.
std::optional<std::string> GetIngredientSortName(std::string_view suffix, std::string_view uid);
/// Priority, then unlocked first, then sort name, then the higher quality.
void SortIngredients(std::string_view suffix, std::vector<IngredientEntry>& list);
void SortIngredients(std::string_view suffix, std::vector<const StaticData*>& list);

std::string GetCraftBackground(const Fields& craftItem);
std::optional<std::string> GetTintColor(const Fields& craftItem);
/// The variant of a definition at another quality; the record itself at its own.
const StaticData* GetQuality(const StaticData& craftItem, double quality);
std::string GetQualityUID(const StaticData& craftItem, double quality);
bool IsEquipmentUid(std::string_view uid);

/// The background that a craftable or a crafted item shows behind its picture; gems that are no augment show none.
std::string qualityBackgroundForResource(const StaticData* item);
std::string qualityBackgroundForResource(const EmpireCraftItem* item);

/// A uid without its trailing run of digits.
std::string_view uidStem(std::string_view uid);

} // namespace CraftUtils

} // namespace veldrane
