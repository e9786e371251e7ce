#pragma once

#include "game/items/BaseBundle.h"

#include <array>

namespace veldrane {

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
    /// An entry's `level` is the level that it grants.
    bool numbersItsLevels() const override { return false; }
};

} // namespace veldrane
