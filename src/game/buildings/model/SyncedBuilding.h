#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"
#include "game/buildings/model/BuildingLevel.h"
#include "game/buildings/model/ConstructionJob.h"
#include "game/city/production/CityBuildingQueue.h"

#include <optional>
#include <utility>

namespace veldrane {

class Building;
class City;

/// One slot of a city as the server keeps it, keyed by city id and slot: what stands there, and what work is under way.
class SyncedBuilding final : public SyncedRecord<SyncedBuilding>, public ModelOwner, public ConstructionJob {
public:
    static constexpr std::string_view SyncServerName = "CityBuilding";
    static constexpr std::string_view ACTION_BUILD = "build";
    /// A repair is an upgrade too.
    static constexpr std::string_view ACTION_UPGRADE = "upgrade";
    static constexpr std::string_view ACTION_DESTROY = "destroy";
    /// An instant build or upgrade that the server has not answered yet.
    static constexpr std::string_view ACTION_INSTANT = "instant";

    struct TileCoords {
        int x = 0;
        int y = 0;
        int chunk = 0;

        bool operator==(const TileCoords&) const = default;
    };
    struct UpgradeRequirements {
        bool met = false;
        std::vector<ResolvedRequirement> entries;
    };

    /// Whether what is left until `ends`, in whole seconds, lies within the free time.
    static bool HasFreeUpgrade(double baseFreeTime, double bonus, std::optional<double> ends);
    /// Without a callback, success shows the free speed-up toast.
    static void UseFreeSpeedup(NetCallback onCallback, NetErrorCallback onError, bool noQueue, int slot);
    static void Cancel(int slot);

    /// Over all cities.
    static Ref<SyncedBuilding> GetFirstByUID(std::string_view uid);
    static std::vector<Ref<SyncedBuilding>> GetAllByType(std::optional<std::string_view> type = std::nullopt);
    static int GetHighestSlotSeen();
    /// The item types that speed a building up.
    static std::vector<std::string> getSpeedupTypes();
    static TileCoords GetTileCoords(std::int64_t tile_id);
    static std::int64_t GetTileId(TileCoords coords);
    /// Starts the production of each building that should have one and has none.
    static void CheckProduction();

    int city_id() const { return _cityId; }
    int slot() const { return _slot; }
    /// 0 while the slot is empty.
    int building_id() const { return integer("building_id"_k); }
    /// The level being built during a build, but still the old one during an upgrade.
    int getLevel() const { return integer("level"_k); }
    int level() const { return getLevel(); }
    /// Empty when nothing runs.
    std::string action() const { return text("action"_k); }
    std::optional<double> starts() const override { return optionalNumber("starts"_k); }
    std::optional<double> ends() const override { return optionalNumber("ends"_k); }
    std::int64_t tile_id() const { return integer64("tile_id"_k); }
    /// The currency that it is set to make; empty for its level's first.
    std::string gen_uid() const { return text("gen_uid"_k); }
    bool is_locked() const { return number("is_locked"_k) > 0; }
    double unlock_time() const { return number("unlock_time"_k); }
    bool torched() const { return flag("torched"_k); }
    std::string tutorial_tag() const { return text("tutorial_tag"_k); }

    /// Set by an instant build or upgrade, until the scene has played its effect and cleared it.
    bool instant() const { return flag("instant"_k); }
    void clearInstant() { write("instant"_k, {}); }
    /// Whether the last change was the client's guess.
    bool _expected() const { return _isExpected; }
    bool isConstructing() const { return ends().has_value(); }

    /// The kind's uid and the entry of the current level; empty while the slot is.
    const std::string& uid() const { return _uid; }
    const BuildingLevel& definition() const { return _definition; }

    /// Null, or empty, when `building_id` names no kind.
    const Building* getBuilding() const;
    std::string getUID() const;
    std::string getName() const;
    std::string getAsset() const;
    std::string getImage() const;
    std::optional<int> getSlotId() const;
    int getMaxLevel() const;
    /// Nothing at the last level.
    std::optional<int> getNextLevel() const;
    /// The level that stands once the work under way has ended: one more while it upgrades, none once demolished.
    int completedLevel() const;
    double getPower() const { return _definition.power(); }
    std::string_view getQueueType() const { return "queue_type"; }
    TileCoords getTileCoords() const { return GetTileCoords(tile_id()); }

    bool inBuildAction() const { return action() == ACTION_BUILD; }
    bool inInstantAction() const { return action() == ACTION_INSTANT; }
    bool isUpgrade() const { return action() == ACTION_UPGRADE; }
    bool isDestroy() const { return action() == ACTION_DESTROY; }
    bool isRepair() const;
    bool isInProgress() const { return !action().empty() && ends(); }
    bool isInAction() const { return isInProgress() && !inInstantAction(); }
    /// Whether something stands here. Despite the name, also while work is under way.
    bool isIdle() const { return building_id() != 0 && getLevel() != 0; }
    /// Built, and not demolished.
    bool isValid() const { return building_id() > 0 && getLevel() > 0 && !inBuildAction(); }

    UpgradeRequirements resolveUpgradeRequirements() const;
    bool canUpgrade() const { return !isInAction() && resolveUpgradeRequirements().met; }
    bool isInClearedSection() const;
    bool isVisibleByStrongholdLevel() const;
    const StaticData* getUnlockActionData() const;
    bool hasAction(std::string_view action_uid) const;

    bool hasFreeUpgrade() const;
    /// The tiers of the level being reached.
    std::vector<std::string> getItemSpeedupTiers() const;
    std::optional<std::string> getMaxSpeedupTier() const;
    Help canHelp() const override;
    int speedupTarget() const override { return slot(); }
    std::string_view speedupType() const override { return "Building"; }
    /// Whether a hero slot or a queue with that model key belongs to this building.
    bool isModelOwner(std::string_view model_key) const override;

    void useFreeSpeedup(NetCallback onCallback = {}, NetErrorCallback onError = {}, bool noQueue = false);
    void cancel() const { Cancel(slot()); }
    void showToastForAction() const;

    std::string toString() const;
    /// Also `city_id`, `slot`, `uid`, `definition`, `end_time` and `isConstructing`.
    Value getField(Key key) const override;

private:
    void init() override;
    bool _update(const Delta& what) override;
    void _onPrediction() override;
    void _delete() override;

    Ref<City> city() const;
    bool isStale(const Delta& what) const;
    /// `byItsTimer`: the level came as the job ran out, not by the player's own act before that.
    void celebrateStrongholdLevel(int newLevel, bool byItsTimer) const;
    void announceUpgrade() const;
    void announceCompletedUpgrade(const Delta& what);
    void deriveKind();
    void updateWatchtower(const Delta& what) const;
    /// The fields as they will be when the running action has ended.
    Value completedState() const;
    void endConstruction(bool completed);

    int _cityId = 0;
    int _slot = 0;
    std::string _uid;
    BuildingLevel _definition;
    bool _playCompletionSound = false;
    bool _loaded = false;
    bool _isExpected = false;
    /// The kind and level of the completed upgrade last announced, while the record still shows it as its last action.
    std::optional<std::pair<int, int>> _announcedUpgrade;
};

} // namespace veldrane
