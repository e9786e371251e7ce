#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

class City;

/// One of the player's marches, keyed by city id and army id.
class Army final : public SyncedRecord<Army>, public ModelOwner {
public:
    struct State {
        static constexpr std::string_view FORMING = "forming";
    };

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
    bool isModelOwner(std::string_view modelKey) const override { return KeyNames(modelKey, "Army", key()); }
};

} // namespace veldrane
