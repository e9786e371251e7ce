#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <string>
#include <vector>

namespace veldrane {

class City;

/// A band of stronghold levels of the fuel teleport, with the speed-up tier of its cooldown.
class FuelTeleport final : public StaticRecord<FuelTeleport> {
public:
    int stronghold_level() const { return integer("stronghold_level"_k); }
    std::string speedup_tier() const { return text("speedup_tier"_k); }

    /// The row of the highest band at or below that level; absent below the first.
    static const FuelTeleport* GetForLevel(int level);
    /// For the stronghold of the current city.
    static const FuelTeleport* GetCurrent();

    std::vector<std::string> getItemSpeedupTiers() const { return {speedup_tier()}; }
    std::string getMaxSpeedupTier(int /*level*/ = 0) const { return speedup_tier(); }
};

/// What bonuses take off each amount that a fuel teleport costs; rounded down.
class FuelTeleportCostTarget final : public StaticRecord<FuelTeleportCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "fuel_teleport_cost";

    static BonusParams GetParams(std::string_view itemUid);
    static double ApplyBonuses(const City& city, std::string_view itemUid, double amount);
};

/// What bonuses take off a fuel teleport's cooldown; rounded up.
class FuelTeleportTimeTarget final : public StaticRecord<FuelTeleportTimeTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "fuel_teleport_time";

    static double ApplyBonuses(const City& city, double time, const FuelTeleport& definition,
                               const ExtraBonuses& extraBonuses = {});
};

/// The namespace of the fuel teleport's tunables.
namespace FuelTeleportSheetConstants {
inline constexpr std::string_view kNamespace = "FUEL_TELEPORT";
}

/// The city's daily free use of the fuel teleport and its cooldown, as the server keeps them.
class CityFuelTeleport final : public SyncedRecord<CityFuelTeleport> {
public:
    std::optional<double> free_end_time() const { return optionalNumber("free_end_time"_k); }
    std::optional<double> cooldown_end_time() const { return optionalNumber("cooldown_end_time"_k); }

    bool hasDailyFree() const;
    bool isInCooldown() const;

protected:
    /// The first record made stays the current one.
    void init() override;
};

} // namespace veldrane
