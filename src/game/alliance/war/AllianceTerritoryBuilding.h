#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/PromiseController.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane {

class TerritoryBuilding;
struct TileLocation;

/// A building that an alliance has placed on the world map. Its health is a drain: an amount at a moment and a rate,
/// worked out to the present.
class AllianceTerritoryBuilding final : public SyncedRecord<AllianceTerritoryBuilding> {
public:
    /// Those of the player's alliance (or of none), of one definition uid when one is given.
    static int CountForBuilding(std::string_view buildingUid = {});
    static std::vector<Ref<AllianceTerritoryBuilding>> GetTerritories(std::string_view buildingUid = {});
    /// The first building on the tile, of any alliance.
    static Ref<AllianceTerritoryBuilding> GetByTile(const TileLocation& tile);
    /// What the alliance tab's badge counts for territory.
    static double getBadgeCount();

    const TerritoryBuilding* getDefinition() const;
    Fields getDefinitionLevel() const;
    std::string getUid() const;
    struct Drain {
        double amount = 0;
        double total = 0;
        double rate = 0;
    };
    Drain getDrainInfo() const;
    bool isPlaced() const;
    bool isConstructed() const;
    bool canRepair() const;
    double getRepairCooldown() const;
    TileLocation location() const;

protected:
    bool _update(const Delta& what) override;
};

/// The server's controller of territory buildings.
struct AllianceTerritoryController : PromiseController<AllianceTerritoryController> {
    static constexpr const char* CONTROLLER = "allianceterritory";

    /// `tile_key` is "province.chunk.tile"; the new building arrives as a record.
    static Promise<> BuildRequest(const std::string& tileKey, const std::string& buildingUid, RequestOwner owner = {});
    static void Build(const std::string& tileKey, const std::string& buildingUid, RequestOwner owner = {});
    /// Starts the repair of the alliance's damaged building on that tile; the building's record follows.
    static Promise<> RepairRequest(const std::string& tileKey, RequestOwner owner = {});
};

namespace TerritoryBuildingUtils {

AllianceTerritoryBuilding::Drain GetDrainInfo(const Value& drain);

struct CategoryInfo {
    /// Buff uid of a donation limit to the donations still possible under it.
    std::map<std::string, double, std::less<>> donatable;
    double placeable = 0;
    double buildable = 0;
    double count = 0;
    double limit = 0;
};
CategoryInfo GetCategoryInfo(std::string_view category);
double GetBadgeCount();

} // namespace TerritoryBuildingUtils

} // namespace veldrane
