#pragma once

#include "framework/data/SyncedData.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

class BuildingBase;
class Hero;
class HeroesSourceContext;
class SourceContext;
struct RequirementResult;

/// What a page knows of the thing that it builds or upgrades.
struct BuildingContextData {
    std::string uid;
    int slot_id = 0;
    /// The heroes whose bonuses apply.
    std::vector<Ref<Hero>> slotted_heroes;
    /// By default the kind that `uid` names.
    const BuildingBase* building_type = nullptr;
    /// For an upgrade: the synced building or tile expansion.
    Ref<SyncedData> building;
    /// Where to go after the upgrade of a city building.
    std::string active_scene_name;
    /// In place of the building's own.
    std::optional<int> level;
    /// The world tile of an expansion, as the server sent it.
    Value tile;
};

/// One build or upgrade, with all that differs between a city building and a tile expansion. `BuildingUtils` makes it.
struct BuildingContext : BuildingContextData {
    bool is_expansion = false;
    /// The level that an upgrade reaches; 1 for a build.
    int next_level = 1;

    /// Throws ScriptError when the uid names no kind.
    const BuildingBase& kind() const;
    /// The slotted heroes over the current city.
    HeroesSourceContext sourceContext() const;
    /// The current city's id and the slot.
    std::string slotKey() const;

    /// True when the queue is full, after offering a way out.
    bool check_build_queue() const;
    /// Shows the fields in the slot's building. An expansion has no record before it is built, and shows nothing.
    Expectation expected(std::string_view key, const Value& fields) const;
    /// Without heroes, the slotted ones count.
    RequirementResult get_requirements(std::string_view uid, int level,
                                       const std::optional<std::vector<Ref<Hero>>>& heroes = std::nullopt) const;
    /// Empty for the scene that the pages were opened from.
    std::string get_back_page() const { return is_expansion ? std::string() : active_scene_name; }

    NetRequest get_build_param(NetErrorCallback on_error) const;
    NetRequest get_build_now_param(const CountMap& costs, NetErrorCallback on_error) const;
    NetRequest get_upgrade_param() const;
    NetRequest get_upgrade_now_param(const CountMap& costs) const;

    /// The timer bar's busy state, for this kind of work.
    std::vector<std::string> get_processing_timer_key() const;
    void showProcessing(const std::vector<std::string>& keys) const;
    void hideProcessing() const;
};

/// The hooks of an upgrade. A page starts from `BuildingUtils::GetDefaultUpgradeCallbacks`.
struct UpgradeCallbacks {
    /// Only asked with `usesOwnTargetLevel`; otherwise the context's next level is the target.
    std::function<int(const SyncedData& building, bool is_repair)> getTargetLevel;
    bool usesOwnTargetLevel = false;
    std::function<double(const BuildingBase& building_type, const SourceContext& source, int target_level)>
        getBuildTime;
    std::function<void(const std::string& uid, bool instant)> afterUpgrade;
    std::function<void(const Expectation& expectation, bool instant)> onError;
    std::function<void(const std::string& uid)> afterUpgradeNow;
};

} // namespace veldrane
