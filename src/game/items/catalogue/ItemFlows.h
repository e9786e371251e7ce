#pragma once

#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

class FavorItem;
class StaticData;

/// Leads the player to an item in the store or in a sale, and says what an item that is lacking is for.
namespace RequirementFlow {

inline constexpr std::string_view CRAFT_CLASSNAMES[] = {"CraftCore",   "CraftPiece",    "CraftGem",
                                                        "CraftBanner", "CraftResource", "CraftRecipe"};

void RequireStoreItem(std::string_view uid, Callbacks callbacks = {});
/// `biId` is the referrer that the sale is told.
void RequireSalesItem(std::string_view uid, int biId, Callbacks callbacks = {});
bool ValidItemUid(std::string_view uid);

struct ItemOptions {
    Callback post_on_sales;
    bool is_upgrade = false;
};
/// These two do nothing for null.
void ShowRequirementForFavorItem(const FavorItem* item, ItemOptions options = {});
void ShowRequirementForCraftItem(const StaticData* item, ItemOptions options = {});

} // namespace RequirementFlow

} // namespace veldrane
