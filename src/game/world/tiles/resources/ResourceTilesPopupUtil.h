#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/world/WorldMapTileData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Watcher;
class WorldController;
class WorldMapObjects;
class WorldMapTile;

/// What a resource tile popup offers to the operations that its documents share. The layout, the other controls and
/// when the document refreshes are each popup's own.
class ResourceTilePopup : public DocumentController {
public:
    struct ResourceInfo {
        /// What the gathering march carries at most.
        double maxLoad = 0;
        /// Of the gathering, from 0 to 1.
        double progress = 0;
        double gathered = 0;
        /// What the tile holds.
        double amount = 0;
    };

    virtual ResourceInfo getResourceInfo() const = 0;
    void closePopup() { close(); }
    void clearResourceTimer() { resource_timer.cancel(); }
    /// The gather option for the march to send; empty for the tile's own resource.
    void updateTileGatherData(const std::string& uid);

    /// The tile's record as the popup shows it.
    WorldMapTileData tile;
    bool is_war_only_tile = false;
    const WorldMapObjects* object_data = nullptr;
    ScopedTimer resource_timer;
};

/// The parts that resource tile popups share: the amount, the gathering's progress and time left, closing once the
/// tile is emptied, the texts of gold and loot tiles, the occupier's VIP icon, and the choice of gather option.
namespace ResourceTilesPopupUtil {

inline constexpr bool ENABLE_REINFORE_TRAP = true;

/// One gather option that the player may choose, or the tile's own resource (id 1, with no option).
struct GatherOption {
    int id = 0;
    std::string name;
    std::string image;
    int tier = 0;
    std::string resource_gather_data_uid;
    int resource_gather_data_level = 0;
    bool is_locked = false;
};

void updateResourceQuantity(ResourceTilePopup& popup, bool is_tile_owner);
void initVipLevel(ResourceTilePopup& popup, std::string_view vip_icon);
void initMyTile(ResourceTilePopup& popup, WorldController& controller);
void customUnload();
void hideButton(ResourceTilePopup& popup, std::string_view button);
std::string GetQuantityTitle(std::string_view currency_name, std::string_view resource_tile_uid, bool is_tile_owner);
std::string GetResourceImage(std::string_view resource_name, std::string_view resource_tile_uid, bool is_tile_owner);
/// Ordered by currency tier, lowest first, ties kept in the order visited.
std::vector<GatherOption> GetGatherOptions(std::string_view resource_tile_uid, int level);
/// The option that is selected at first: the last unlocked one before the first locked one.
std::optional<std::size_t> DefaultSelection(const std::vector<GatherOption>& options, std::string_view uid);
void ShowResourceSelection(ResourceTilePopup& popup);
void toggleSelection(ResourceTilePopup& popup, const GatherOption& option, Watcher& selection, Watcher& requirements);

/// Opens the popup of a resource tile.
void Open(WorldMapTile& tile);

} // namespace ResourceTilesPopupUtil

} // namespace veldrane
