#pragma once

#include "base/Markup.h"
#include "framework/core/containers/Counts.h"

#include <optional>

namespace veldrane {

class DocumentController;
class EmpireCraftItem;
struct RequirementResult;

/// What the rows of the enchanters hall's page do, and how each shows its lock.
namespace EnchantersHallUpgradeVariant {

inline constexpr bool SHOW_PERSISTENT_ONLY = true;

void ImproveGearQualityOnclick(DocumentController& page);
void EngineerGearOnclick(DocumentController& page);
void EnchantGearOnclick(DocumentController& page);
void ResearchEnchantOnclick(DocumentController& page);
void OpenEnchantInventoryOnclick(DocumentController& page);

void ToggleGearImprovement(DocumentController& page);
void ToggleGearEngineering(DocumentController& page);
void ToggleGearBuffUI(DocumentController& page);

} // namespace EnchantersHallUpgradeVariant

/// The parts of the improve-gear page that this game shapes its own way.
namespace ImproveGearVariant {

std::string GetNewBenefitsDifferentValue(double value, std::string_view bonusUid);
struct BenefitsToShow {
    CountMap benefits;
    CountMap new_benefits;
    CountMap current_bonus_benefits;
    CountMap new_bonus_benefits;
};
BenefitsToShow GetBenefitsToShow(CountMap benefits, CountMap newBenefits, CountMap currentBonusBenefits,
                                 CountMap newBonusBenefits);
inline bool ShouldShowCurrentBenefit() {
    return false;
}
/// No category header rows.
inline std::optional<Markup> GetRowHeaderRml(std::string_view) {
    return std::nullopt;
}
Markup GetBenefitsRml(std::string_view bonusName, std::string_view valueClass, std::string_view currentValue,
                      std::string_view newValueClass, std::string_view newValue, std::string_view categoryIcon);
Markup GetBenefitsRmlItemOverlay(std::string_view bonusName, std::string_view valueClass, std::string_view currentValue,
                                 std::string_view newValueClass, std::string_view newValue, const Markup& overlay);
/// Keeps the page's one watcher of the costs, made by the first call, under `reqs`.
void LoadCost(const RequirementResult& result, DocumentController& page);
/// Binds the page to a scope whose `data` is that watcher.
void Onload(DocumentController& page);
void DisplayHeaderName(DocumentController& page, const EmpireCraftItem& item, int levelsGained);
void disableUI(DocumentController& page);

} // namespace ImproveGearVariant

} // namespace veldrane
