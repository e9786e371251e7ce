#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/ui/documents/DocumentController.h"

// This deployment's part in the pages of the watchtower, the bestiary and the oracle temple.
namespace veldrane {

class EmbeddedContextualBanner;
class FavorItem;
class MonsterToggle;

namespace BuildWatchtowerDetailVariant {

inline constexpr std::string_view lineDarkClass = "chart_background_dark";
inline constexpr std::string_view lineLightClass = "chart_background_light";

/// Shades an odd line dark and an even one light, and gives the next line's count.
int setLineClass(int lineCount, rml::Element& line);
constexpr int initInfoLines(int lineCount) {
    return lineCount;
}

} // namespace BuildWatchtowerDetailVariant

/// The page publishes `hatchEgg(monster)`, `showBenefitsClicked(level, monster)` and `onClickedFavorite(id)`.
namespace BuildBestiaryUpgradeVariant {

inline constexpr bool needEmpireInventory = true;

void renderPage(DocumentController& page);
inline void renderActiveToggles(DocumentController& page) {
    renderPage(page);
}
/// To "monster" or "favorite".
void onTabChange(DocumentController& page, std::string_view tabId);
void showBenefitsClicked(const CountMap& benefits, int currentLevel, const MonsterToggle& monster);

} // namespace BuildBestiaryUpgradeVariant

namespace BestiaryCrateRewardsPopupVariant {

std::string GetMonsterRows(int tier, std::string_view monsterNameKey);

} // namespace BestiaryCrateRewardsPopupVariant

namespace OracleBuildingHelper {

/// Empty while embedded sales are off.
Ref<EmbeddedContextualBanner> loadBanner(const Ref<rml::Element>& element);
/// Fetches the crafting ingredients.
void requestData(DocumentController& page, NetCallback callback);
void showBuffActivationToast(const FavorItem& item);

} // namespace OracleBuildingHelper

} // namespace veldrane
