#pragma once

#include "base/NotBuilt.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// A kind of troop or trap.
class Unit final : public StaticRecord<Unit> {
public:
    /// Where units are trained or healed: as orders name it, and as definitions do.
    struct LocationId {
        static constexpr int BARRACK = 0;
        static constexpr int WALL = 1;
        static constexpr int HOSPITAL = 2;
        static constexpr int MERC_BARRACK = 3;
        static constexpr int COMMANDER_BARRACK = 4;
        static constexpr int RUNECAST_BARRACK = 5;
        static constexpr int CONVERT_HALL_BARRACK = 6;
        static constexpr int RANGED_BARRACK = 7;
        static constexpr int CAVALRY_BARRACK = 8;
        static constexpr int PVE_UNIT = 9;
    };
    struct Location {
        static constexpr std::string_view BARRACK = "barracks";
        static constexpr std::string_view WALL = "wall";
    };

    /// Whether each field that the filters name has the value that they give. A null unit passes only no filters.
    static bool PassesFilters(const Value& filters, const Unit* unit) {
        for (const auto& [name, value] : filters.fields()) {
            if (!unit || unit->field(name) != value)
                return false;
        }
        return true;
    }

    std::string location() const { return text("location"_k); }
    bool isBarrackUnit() const { return location() == Location::BARRACK; }
    bool isCommanderBarrackUnit() const { return location() == "commanders_hall"; }
    bool isRunecastBarrackUnit() const { return location() == "runecast_hall"; }
    bool isConvertHallBarrackUnit() const { return location() == "barracks_convert_hall"; }
    bool isMercBarracksUnit() const { return location() == "merc_barracks"; }
    /// The city bonus without which it cannot be trained.
    std::optional<std::string> trainable_bonus() const { return nonEmptyText("trainable_bonus"_k); }
    bool shouldHide() const { return flag("to_hide"_k) && GameFeatureProvince::isActive("HideTroopFeature"); }
    int tier() const { return integer("tier"_k); }
    std::string sub_type() const { return text("sub_type"_k); }
    std::string cap_group() const { return text("cap_group"_k); }
    double power() const { return number("power"_k); }
    CountMap costs() const { return counts("costs"_k); }
    CountMap requirements() const { return counts("requirements"_k); }
    /// By currency uid, for one unit and hour.
    CountMap upkeeps() const { return counts("upkeeps"_k); }
    /// For one unit, of the resource of that name.
    double getHealCost(std::string_view /*resource*/) const {
        NOT_BUILT("Unit::getHealCost");
        return 0;
    }
    CountMap getHealCosts() const {
        NOT_BUILT("Unit::getHealCosts");
        return {};
    }
};

} // namespace veldrane
