#pragma once

#include "base/Markup.h"
#include "framework/core/containers/Counts.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace veldrane {

class StaticData;
namespace rml {
class Document;
}

/// The shared parts of the crafting pages.
namespace CraftUIHelper {

/// What goes into one piece of core gear, or any craftable: its uid, quality and the range of each stat.
struct OverviewPart {
    std::string uid;
    int quality = 0;
    CountMap benefits_min;
    CountMap benefits_max;
    /// Set uids that a piece is excluded from.
    std::set<std::string, std::less<>> exclude_sets;
};
struct OverviewItems {
    std::optional<OverviewPart> main;
    std::vector<OverviewPart> ingredients;
};
using RangeFunction =
    std::function<std::optional<double>(const CountMap& min, const CountMap& max, std::string_view uid)>;
struct BoostFunctions {
    RangeFunction minRange;
    RangeFunction maxRange;
};
using RefineFunction = std::function<std::optional<double>(int quality, const CountMap& stats, std::string_view uid)>;

/// One row for each bonus with the summed range of the main item and its ingredients, after the rows of a hidden
/// recipe.
Markup GenerateOverviewContainer(const OverviewItems& items, const std::optional<std::string>& previousUid,
                                 const std::optional<BoostFunctions>& boost, const RefineFunction& refine,
                                 const StaticData* hiddenRecipe);
void ShowOKPopup(std::string_view titleKey, std::string_view bodyKey);
/// A job's cost in one row: each currency's icon and amount.
Markup CostMarkup(const CountMap& costs);

} // namespace CraftUIHelper

/// The combine page's cells and flags.
namespace CraftingCombineVariant {
Markup getItemRml(std::string_view image, std::string_view hideClass, std::string_view frontBackground,
                  const Markup& background);
bool hideGet(std::string_view currentTab);
bool HasCoresAndPiecesTabs();
} // namespace CraftingCombineVariant

/// The collectible page runs the combine page's script with cells of its own.
namespace CraftingCollectibleVariant {
inline bool hideGet(std::string_view) {
    return true;
}
} // namespace CraftingCollectibleVariant

namespace CraftingCombineTabDataVariant {
bool canCraftBanners();
}

/// The craft page's material cell, result image and buttons.
namespace CraftingCraftVariant {
inline constexpr std::string_view hiddenClass = "invisible";
void hideButtonsInCraft(rml::Document& document, bool isHidden);
Markup createMaterialItemRML(std::string_view materialUid, std::string_view visibilityClass, int materialId,
                             std::string_view relicClass, std::string_view selectionClass,
                             std::string_view qualityBackground, std::string_view materialImage, double count,
                             int quality, std::string_view nameKey);
Markup createCraftItemRML(std::string_view recipeImage, int recipeId);
} // namespace CraftingCraftVariant

namespace CraftingMaterialsVariant {} // namespace CraftingMaterialsVariant

/// The particle effects of gems, by gem type, and of materials, by quality.
namespace ParticleEffects {
struct Pair {
    std::string_view gem;
    std::string_view ray;
};
/// Null for a type without effects.
const Pair* gem(std::string_view gemType);
const Pair* material(int quality);
} // namespace ParticleEffects

} // namespace veldrane
