#pragma once

#include "game/world/controllers/PrivateClientWorldController.h"

namespace veldrane {

/// A made-up world around a made-up player in the province of the player's city, so that the world map and its
/// tutorial lessons can be tried without the game server. Every place answers the same made-up tile and truce each
/// time it is asked, for the rest of the run.
class SandboxDemoWorldController final : public PrivateClientWorldController {
public:
    SandboxDemoWorldController();

    WorldMapTileData getTileData(WorldMapLocation::Id locationId) override;
    TileTerrain getTileTerrain(WorldMapLocation::Id locationId) override;
    Truce hasRegularTruce(WorldMapLocation::Id locationId) override;

    /// The made-up player's place.
    static Player MakePlayer();
    static std::vector<WorldMapTileData> MakeTiles(const Player& player);

private:
    explicit SandboxDemoWorldController(const Player& player);
};

} // namespace veldrane
