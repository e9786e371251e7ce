#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "platform/app/ServerTime.h"

#include <map>
#include <string>

namespace veldrane {

class BonusSource;
class City;
class Unit;

/// One of the player's marches, keyed by city id and army id.
class Army final : public SyncedRecord<Army>, public ModelOwner {
public:
    struct State {
        static constexpr std::string_view FORMING = "forming";
        static constexpr std::string_view ADVANCING = "advancing";
        static constexpr std::string_view BUSY = "busy";
        static constexpr std::string_view RETURNING = "returning";
    };
    struct MarchDetails {
        double march_time = 0;
        double march_bonus = 0;
        double march_debuff = 0;
        double time_before_bonuses = 0;
    };
    struct UnitCounts {
        int total = 0;
        std::map<std::string, int> byUnit;
    };

    /// Whether an army record with that numeric id is known.
    static bool isReal(int armyId) {
        for (const Ref<Army>& army : GetAll()) {
            if (army->id() == armyId)
                return true;
        }
        return false;
    }
    /// Unit id to allocated count.
    static UnitCounts MarchUnitCounts(const std::map<std::string, int>& allocations) {
        UnitCounts counts;
        for (const auto& [unit, allocated] : allocations) {
            if (allocated <= 0)
                continue;
            counts.total += allocated;
            counts.byUnit[unit] += allocated;
        }
        return counts;
    }
    static MarchDetails GetMarchDetails(std::string_view /*type*/, bool /*attackIntended*/,
                                        const BonusSource& /*bonuses*/, const Fields& /*tile*/,
                                        const std::map<std::string, int>& allocations) {
        if (MarchUnitCounts(allocations).total == 0)
            return {};
        NOT_BUILT("Army::GetMarchDetails");
        return {};
    }
    /// Calls the march home.
    static void Recall(int armyId) {
        if (armyId > 0)
            NOT_BUILT("Army::Recall");
    }
    /// The destination tile's slowing of a march as a multiplicative bonus; 0 where the tile slows nothing. With
    /// `dynamicOnly` only the tile's own changing debuffs count.
    static double GetMarchTileDynamicDebuff(const Fields& tile, std::string_view armyType, const Unit* unit,
                                            bool dynamicOnly);
    /// Makes each army's display name of its origin again.
    static void regenerateFromNames() { NOT_BUILT("Army::regenerateFromNames"); }

    int city_id() const { return keyInteger(0); }
    int id() const { return keyInteger(1); }
    std::string type() const { return text("type"_k); }
    std::string state() const { return text("state"_k); }
    std::optional<double> starts() const { return optionalNumber("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }

    double getMarchTimeRemaining() const { return std::max(0.0, ends().value_or(0) - serverTime()); }
    bool canSpeedup() const {
        NOT_BUILT("Army::canSpeedup");
        return true;
    }
    bool isWarType() const { return type() == WorldMapArmyGlobals::type::WAR; }
    /// Whether its troops count as the player's.
    bool areUnitsOwned() const { return !isWarType() && state() != State::FORMING; }
    /// Whether it keeps the city from taking a peace shield.
    bool canPreventTruce() const;
    bool isDefensiveArmy(const City& city) const;
    /// Whether its hero marches with it.
    bool isHeroPresent() const { return number("hero_id"_k) > 0; }
    /// An army camped on the map, and whether the tile it holds is a gold tile.
    bool isEncampment() const {
        NOT_BUILT("Army::isEncampment");
        return false;
    }
    bool isOnGoldTile() const {
        NOT_BUILT("Army::isOnGoldTile");
        return false;
    }
    bool isModelOwner(std::string_view modelKey) const override { return KeyNames(modelKey, "Army", key()); }
};

} // namespace veldrane
