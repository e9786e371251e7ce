#pragma once

#include "game/items/BaseBundle.h"

#include <array>

namespace veldrane {

class Building;
class SyncedBuilding;

/// A bundle that builds new buildings and raises those that stand. The server grants them by the same rules.
class BuildingBundle final : public StaticRecord<BuildingBundle, BaseBundle> {
public:
    /// The most buildings of one kind that a bundle deals with.
    static constexpr int kMaxLimit = 4;
    static constexpr std::string_view OPERATION_UPGRADE_ADDITIVE = "ADD";
    static constexpr std::string_view OPERATION_SET = "SET";

    struct Grant {
        std::string grant_uid;
        /// With "ADD", the levels that a standing building gains.
        int level = 0;
        std::string operation;
        int build_count = 0;
        double priority = 0;
    };

    /// The grants of each pass. Pass n brings a kind up to n buildings.
    std::array<std::vector<Grant>, kMaxLimit> levelsByGrantOrder() const;

    bool isUsable() const override;
    /// Each row has `name_text` and `to_lv_text`.
    Details getFormattedDetails(const SourceContext* source_context) const override;

private:
    /// Free slot ids by location, and the number of buildings of each kind, as the grants so far leave them.
    using EmptyPlotMap = std::map<std::string, std::vector<int>, std::less<>>;
    using BuildCounts = std::map<std::string, int, std::less<>>;
    using CityBuildings = std::vector<Ref<SyncedBuilding>>;
    struct BuildDetail {
        bool built = false;
        Value row;
    };

    /// An entry's `level` is the level that it grants.
    bool numbersItsLevels() const override { return false; }

    /// Every location has the same two checks.
    static bool _NormalUpgradeCheck(const SyncedBuilding& city_building, int end_level);
    static bool _BuildCheck(const Building& building, int end_level, const EmptyPlotMap& empty_plot_map,
                            const BuildCounts& current_build_count);
    static bool _IsUpgradable(std::string_view location, const SyncedBuilding& city_building, int end_level);
    static bool _IsBuildable(const Building& building, int end_level, const EmptyPlotMap& empty_plot_map,
                             const BuildCounts& current_build_count);

    static Value _formatDetails(const Building& building, int to_lv);
    /// Each standing building of the kind goes to `changed_building` or to `unchanged_building`.
    static void _formatUpgradeDetails(const Building& building, const CityBuildings& current_buildings,
                                      int building_max_level, const Grant& level_data, Details& details);
    /// A granted building uses up a plot of its location and counts towards its kind's limit.
    static BuildDetail _formatBuildDetails(const Building& building, int max_grantable_level,
                                           EmptyPlotMap& empty_plot_map, BuildCounts& current_build_count);
};

} // namespace veldrane
