#pragma once

#include "framework/data/Fields.h"

namespace veldrane {

/// One level of a building kind. A level that the kind lacks does not exist(), and reads as empty.
class BuildingLevel : public Fields {
public:
    /// A building kind and a level of it.
    struct Target {
        std::string uid;
        int level = 0;
    };

    BuildingLevel() = default;
    explicit BuildingLevel(const Fields& entry) : Fields(entry) {}

    explicit operator bool() const { return exists(); }

    int level() const { return integer("level"_k); }
    std::string uid() const { return text("uid"_k); }
    double power() const { return number("power"_k); }
    CountMap benefit() const { return counts("benefit"_k); }
    bool grants(Key bonusUid) const { return row("benefit"_k).has(bonusUid); }

    /// Amounts an hour by currency uid. The first in the sheet is what a building makes unless told otherwise.
    CountMap gen_options() const { return counts("gen_options"_k); }
    std::string defaultGenUid() const { return firstEntry("gen_options"_k).value_or(Target{}).uid; }
    CountMap gen_caps() const { return counts("gen_caps"_k); }
    CountMap prod_items() const { return counts("prod_items"_k); }
    std::optional<Target> firstProductionItem() const { return firstEntry("prod_items"_k); }
    std::optional<std::string> reward_generator() const { return nonEmptyText("reward_generator"_k); }

    CountMap repair_icon_requirements() const { return counts("repair_icon_requirements"_k); }
    /// What a damaged building turns into when it is repaired.
    std::optional<Target> repair_building_reward() const { return firstEntry("repair_building_reward"_k); }
    std::optional<std::string> unlock_action() const { return nonEmptyText("unlock_action"_k); }
    std::vector<std::string> actions() const { return texts("actions"_k); }
    std::optional<std::string> road_type() const { return nonEmptyText("road_type"_k); }

private:
    std::optional<Target> firstEntry(Key map) const {
        const Value entries = field(map);
        for (const auto& [uid, level] : entries.fields())
            return Target{uid, level.integer()};
        return std::nullopt;
    }
};

} // namespace veldrane
