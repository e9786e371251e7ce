#pragma once

#include "game/military/marches/formation/MarchDelegate.h"

#include <optional>
#include <string>

namespace veldrane {

class AllianceWar;
class FormationScene;

/// A rally that the player leads: a war declared on the target tile, which waits at the player's city for the chosen
/// rally time while the alliance joins it.
class RallyStartMarchDelegate final : public MarchDelegate {
public:
    static constexpr std::string_view kSuperEncampWar = "super_encamp_war";

    RallyStartMarchDelegate(WorldController* controller, WorldMapTileData tile, std::string armyType,
                            std::string warType, std::optional<std::string> warGroupType = {});

    /// Opens the formation for a rally on that tile, once the tile lies in the player's kingdom.
    static void Open(WorldController* controller, const WorldMapTileData& tile);

    /// Stops the wait for the march and its spinner, and takes the loading screen down if the spinner is up.
    static void RallyJoinQueueError(FormationScene& scene);

    bool isHeroEnabled() const override { return true; }
    bool preSelectHero() const override { return war_type == kSuperEncampWar; }
    bool canClaimWonder() const override { return war_type != kSuperEncampWar; }
    void formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                       const Troops& troops, const std::vector<std::string>& monster_toggles,
                                       const std::vector<Ref<Hero>>& selected_heroes, const Extra& extra) override;
    void formationSceneDidClose() override;

    std::string war_type;
    std::optional<std::string> war_group_type;
};

/// A march that joins a rally of the player's alliance.
class RallyJoinMarchDelegate final : public MarchDelegate {
public:
    RallyJoinMarchDelegate(WorldController* controller, Ref<AllianceWar> war, bool useReservedSlot = false);

    /// Opens the formation that joins the rally, once the player may join it.
    static void Open(Ref<AllianceWar> war);

    bool isHeroEnabled() const override;
    void formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                       const Troops& troops, const std::vector<std::string>& monster_toggles,
                                       const std::vector<Ref<Hero>>& selected_heroes, const Extra& extra) override;
    void formationSceneDidClose() override;

    Ref<AllianceWar> war;
    bool use_reserved_slot = false;
    /// Group uid to what the rally still takes of it.
    std::map<std::string, double> unit_limits;

private:
    void sendJoin(FormationScene& scene, const std::string& preset_status_json, const Troops& troops,
                  std::function<void()> error_callback);
    void offerReservedSlot(FormationScene& scene, const std::string& preset_status_json, const Troops& troops);
};

} // namespace veldrane
