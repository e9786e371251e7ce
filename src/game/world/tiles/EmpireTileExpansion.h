#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"
#include "game/buildings/model/ConstructionJob.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class TileExpansion;

/// A tile expansion that the player has built, as the server keeps it. It answers what a city building answers, so
/// the building pages and the speed-up store take either. Only the server's deltas change it.
class EmpireTileExpansion final : public SyncedRecord<EmpireTileExpansion>, public ConstructionJob {
public:
    /// The status of a record that counts; every other value is a record on its way out.
    static constexpr int ACTIVE_STATUS = 1;
    static constexpr int REPAIR_STATE_NORMAL = 0;
    static constexpr int REPAIR_STATE_ELIMINATED = 1;
    static constexpr int REPAIR_STATE_REPAIRING = 2;

    struct Highest {
        int highestLevel = 0;
        Ref<EmpireTileExpansion> highestBuilding;
    };

    /// How many expansion actions may run at once.
    static int GetBuildingQueueMax();
    /// Those that build, upgrade or take down.
    static std::vector<Ref<EmpireTileExpansion>> GetBuildingInProgress();
    static bool IsQueueOpen();
    static bool IsQueueOpen(const std::vector<Ref<EmpireTileExpansion>>& inProgress);
    /// Those of that uid with no action at all.
    static int CountForBuilding(std::string_view uid);
    /// The active ones, or all of them.
    static std::vector<Ref<EmpireTileExpansion>> GetTileExpansions(bool plusDisabled = false);
    /// Whatever their status, action or repair; nothing when none of that uid stands above level 0.
    static std::optional<Highest> GetHighestLevelForBuilding(std::string_view uid);
    static Ref<EmpireTileExpansion> GetByTile(const Fields& tile);
    static bool InBuildAction(std::string_view action) { return action == "build"; }
    static bool InInstantAction(std::string_view action) { return action == "instant"; }
    static bool IsDestroy(std::string_view action) { return action == "destroy"; }
    static bool IsUpgrade(std::string_view action) { return action == "upgrade"; }
    /// Whether the action holds a place in the queue.
    static bool IsQueued(std::string_view action) {
        return InBuildAction(action) || IsUpgrade(action) || IsDestroy(action);
    }

    int getID() const { return integer("id"_k, keyInteger(0)); }
    std::string getUID() const { return text("tile_expansion_uid"_k); }
    int getLevel() const { return integer("level"_k); }
    /// Empty while idle.
    std::string getAction() const { return text("action"_k); }
    int getStatus() const { return integer("_status"_k); }
    bool isActive() const { return getStatus() == ACTIVE_STATUS; }
    int repair_state() const { return integer("repair_state"_k); }
    int province_id() const { return integer("province_id"_k); }
    int chunk_id() const { return integer("chunk_id"_k); }
    int tile_id() const { return integer("tile_id"_k); }

    bool inBuildAction() const { return InBuildAction(getAction()); }
    bool inInstantAction() const { return InInstantAction(getAction()); }
    bool isDestroy() const { return IsDestroy(getAction()); }
    bool isUpgrade() const { return IsUpgrade(getAction()); }
    bool inProgress() const { return IsQueued(getAction()); }
    bool isInAction() const { return inProgress(); }
    bool isTeleporting() const;
    bool isEliminated() const { return repair_state() == REPAIR_STATE_ELIMINATED; }
    bool isRepairing() const { return repair_state() == REPAIR_STATE_REPAIRING; }
    bool isDisabled() const { return isEliminated() || isRepairing(); }

    /// The level record of the definition at the current level; empty when the definition is unknown.
    const Fields& definition() const { return _definition; }
    /// The definition's uid, once it is found.
    const std::string& uid() const { return _uid; }
    /// The expectation marker of the last delta applied.
    const Value& expected() const { return _expectedMarker; }
    bool isConstructing() const { return _isConstructing; }
    /// The key of the expansion's timer on the building pages: "province.chunk.tile".
    std::vector<std::string> getTileKey() const;
    std::string getName() const;
    /// Empty without a definition.
    std::optional<std::string> getImage() const;
    /// Empty without a definition.
    std::optional<std::string> getType() const;
    std::vector<std::string> getItemSpeedupTiers() const;
    std::optional<std::string> getMaxSpeedupTier() const;
    bool hasFreeUpgrade() const;
    /// Without a callback, the free speed-up toast shows once the server confirms.
    void useFreeSpeedup(NetCallback onSuccess = {}, NetErrorCallback onError = {}, bool noQueue = false) const;
    void cancel() const;

    std::optional<double> starts() const override { return optionalNumber("starts"_k); }
    std::optional<double> ends() const override { return optionalNumber("ends"_k); }
    /// Alliance members cannot help an expansion.
    Help canHelp() const override { return {}; }
    int speedupTarget() const override { return getID(); }
    std::string_view speedupType() const override { return "TileExpansion"; }

private:
    bool _update(const Delta& what) override;

    Fields _definition;
    std::string _uid;
    Value _expectedMarker;
    bool _isConstructing = false;
    bool _playCompletionSound = false;
};

/// The repair of one of the player's expansions, while it runs.
class EmpireTileExpansionRepairing final : public SyncedRecord<EmpireTileExpansionRepairing>, public ConstructionJob {
public:
    int empire_tile_expansion_id() const { return integer("empire_tile_expansion_id"_k); }
    std::optional<double> getStartTime() const { return optionalNumber("repair_start_ts"_k); }
    std::optional<double> getEndTime() const { return optionalNumber("repair_end_ts"_k); }
    bool inProgress() const;
    /// Nothing, with a warning, when the expansion, its definition or its level is unknown.
    std::optional<std::vector<std::string>> getItemSpeedupTiers() const;

    std::optional<double> starts() const override { return getStartTime(); }
    std::optional<double> ends() const override { return getEndTime(); }
    Help canHelp() const override { return {}; }
    int speedupTarget() const override { return empire_tile_expansion_id(); }
    std::string_view speedupType() const override { return "EmpireTileExpansionRepairing"; }
};

} // namespace veldrane
