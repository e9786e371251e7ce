#pragma once

#include "base/Value.h"

namespace veldrane {

class FavorItem;
class StaticData;
class SyncedBuilding;

/// Leads the player, mark by mark, to what a requirement asks for. Starting a flow ends the one before.
namespace RequirementFlow {

using Callback = std::function<void()>;

/// Either may be empty. Neither runs when the flow is replaced or its page closes.
struct Callbacks {
    Callback success;
    Callback fail;
};

inline constexpr std::string_view CRAFT_CLASSNAMES[] = {"CraftCore",   "CraftPiece",    "CraftGem",
                                                        "CraftBanner", "CraftResource", "CraftRecipe"};

/// Level 1 leads to building it, any other to upgrading it. A tutorial tag picks one building of the kind.
void RequireBuilding(std::string_view uid, int level, std::string_view tutorialTag = {}, Callbacks callbacks = {},
                     bool showArrow = false);
void GotoBuilding(std::string_view uid, std::string_view tutorialTag = {}, Callbacks callbacks = {},
                  bool showArrow = false, Ref<SyncedBuilding> cityBuilding = nullptr);
/// To the building in a slot and then, unless `rmlId` is empty, to that element of its page.
void GotoBuildingSlotForAction(std::string_view uid, int slotId, std::string_view rmlId, Callbacks callbacks = {},
                               bool showArrow = false);
/// Taps a button of the alliance page, which the caller has opened.
void GotoAllianceOption(std::string_view buttonId, Callbacks callbacks = {});
void RequireStoreItem(std::string_view uid, Callbacks callbacks = {});
/// `biId` is the referrer that the sale is told.
void RequireSalesItem(std::string_view uid, int biId, Callbacks callbacks = {});
bool ValidItemUid(std::string_view uid);
/// Marks a button of the city view.
void RequireRmlButton(std::string_view buttonId, std::string_view direction = {});

/// The popup shows a button for each one that is set.
struct ButtonCallbacks {
    Callback on_goto;
    Callback on_get_more;
    Callback on_sales;
};
/// The title and message are localised texts.
void ShowRequirement(std::string_view title, std::string_view message, std::string_view icon, ButtonCallbacks buttons,
                     const Value& mesh = {});

struct ItemOptions {
    Callback post_on_sales;
    bool is_upgrade = false;
};
/// These two do nothing for null.
void ShowRequirementForFavorItem(const FavorItem* item, ItemOptions options = {});
void ShowRequirementForCraftItem(const StaticData* item, ItemOptions options = {});
void ShowErrorPopup(std::string_view messageKey);

} // namespace RequirementFlow

} // namespace veldrane
