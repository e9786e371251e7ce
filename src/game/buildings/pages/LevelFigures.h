#pragma once

#include <string>
#include <vector>

namespace veldrane {

class BuildingBase;

/// One thing that a level of a building gives.
struct LevelFigure {
    /// What it produces and stores, its bonuses, and its power. Empty for a level that does not exist.
    static std::vector<LevelFigure> Of(const BuildingBase& kind, int level);
    /// The value of the figure with that id, or a dash.
    static std::string ValueIn(const std::vector<LevelFigure>& figures, std::string_view id);

    /// The same at every level; for a bonus, its uid.
    std::string id;
    /// Finished texts.
    std::string name;
    std::string value;
};

} // namespace veldrane
