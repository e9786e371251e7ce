#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// Troops that share one limit in a march. The `ms_` columns name the bonuses of its march size.
class DeploymentGroup final : public StaticRecord<DeploymentGroup> {
public:
    static constexpr std::string_view PERCENTAGE_AMOUNT_TYPE = "percentage";
    static constexpr std::string_view NUMBER_AMOUNT_TYPE = "number";

    struct GroupUid {
        static constexpr std::string_view TROOP = "troop";
        static constexpr std::string_view TRAP = "trap";
        static constexpr std::string_view TRAP_OMNI = "trap_omni";
        static constexpr std::string_view SUPER_TROOP = "super_troop";
        static constexpr std::string_view BEAST = "beast";
        static constexpr std::string_view MOUNT = "mount";
        static constexpr std::string_view KINGS = "kings";
        static constexpr std::string_view TROOP_FAKE_HERO = "troop_fake_hero";
        static constexpr std::string_view TROOP_OMNI = "troop_omni";
        static constexpr std::string_view TROOP_OMNI_ELEMENTAL = "troop_omni_elemental";
        static constexpr std::string_view TROOP_OMNI_MERC = "troop_omni_merc";
        static constexpr std::string_view MONSTER = "monster";
        static constexpr std::string_view PET = "pet";
    };
    struct SortOrder {
        static constexpr int TROOP = 0;
        static constexpr int TRAP = 1;
        static constexpr int SUPER_TROOP = 2;
        static constexpr int BEAST = 3;
        static constexpr int MOUNT = 4;
        static constexpr int KINGS = 5;
    };

    /// By `sort_order`, lowest first.
    static std::vector<const DeploymentGroup*> GetAllGroups();
    static std::vector<std::string> GetAllGroupUids();
    /// The groups kept at a beast location, in no particular order.
    static std::vector<std::string> GetAllBeastGroupUids();
    /// The item that heals the group's beasts at once; absent for a group of no beasts.
    static std::optional<std::string> GetInstantHealItem(std::string_view groupUid);

    double sort_order() const { return number("sort_order"_k); }
    std::string location() const { return text("location"_k); }
    std::string ms_base() const { return text("ms_base"_k); }
    std::string ms_bonus() const { return text("ms_bonus"_k); }
    std::string city_def_rein_bonus() const { return text("city_def_rein_bonus"_k); }

    std::string getAmountType() const;
    bool isNumberType() const { return getAmountType() == NUMBER_AMOUNT_TYPE; }
    /// Of a percentage group, that percentage of the count, rounded up; of a number group, the value.
    double convertPercentageToNumber(double value, double maxCount) const;
    /// Of a number group, the share of the capacity in percent; of a percentage group, the value.
    double convertNumberToPercentage(double value, double maxCapacity) const;
};

} // namespace veldrane
