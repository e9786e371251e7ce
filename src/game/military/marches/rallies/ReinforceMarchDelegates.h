#pragma once

#include "base/Signal.h"
#include "game/military/marches/formation/MarchDelegate.h"

#include <map>
#include <optional>
#include <string>

namespace veldrane {

class AllianceWar;

/// A march that stays at an allied tile to help defend it, within what the tile still accepts.
class ReinforceMarchDelegate : public MarchDelegate {
public:
    ReinforceMarchDelegate(WorldController* controller, WorldMapTileData tile, std::string previousScene = {},
                           bool heroEnabled = false, const Value& remainingUnits = {},
                           std::optional<std::string> armyType = {});

    /// Opens the formation for a reinforcement of that tile, which takes that many troops of each group.
    static void Open(WorldController* controller, const WorldMapTileData& tile, const Value& remainingUnits);

    bool isHeroEnabled() const override { return hero_enabled; }
    void formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                       const Troops& troops, const std::vector<std::string>& monster_toggles,
                                       const std::vector<Ref<Hero>>& selected_heroes, const Extra& extra) override;
    void formationSceneDidClose() override;
    /// Goes back to the scene the reinforcement was opened from, and stops listening to the alliance.
    void close();

    /// Group uid to what the tile still takes; nothing when none was ever stored.
    std::optional<std::map<std::string, double>> getRemainingReinforcements() const;
    std::string getUnavailableHeroMsg() const;

    bool hero_enabled = false;
    std::string previousScene;
    std::string defaultScene = "City";

private:
    Connection _disbanded;
    Connection _kicked;
};

/// A reinforcement of the city that an alliance war defends.
class ReinforceWarMarchDelegate final : public ReinforceMarchDelegate {
public:
    ReinforceWarMarchDelegate(WorldController* controller, const AllianceWar& war, std::string previousScene = {},
                              bool heroEnabled = false, const Value& remainingUnits = {});
};

} // namespace veldrane
