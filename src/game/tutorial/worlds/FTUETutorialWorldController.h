#pragma once

#include "game/tutorial/worlds/TutorialWorldController.h"

#include <array>
#include <span>
#include <string_view>

namespace veldrane {

/// The lesson world of alliances and war: three allied and four enemy cities around the player's, cities further out
/// whose marches come and go, and a reinforcement and an attack that go without the march page.
class FTUETutorialWorldController final : public TutorialWorldController {
public:
    /// The heroes of the allied and of the enemy cities, in the order of their tiles.
    static constexpr std::array<std::string_view, 3> kAllyHeroes = {"hero_bram_name", "hero_sela_name",
                                                                    "hero_arin_name"};
    static constexpr std::array<std::string_view, 4> kEnemyHeroes = {"hero_sela_name", "hero_bram_name",
                                                                     "hero_arin_name", "hero_sela_name"};
    /// Followed by the city's number from 1, the text keys of the cities' empire names.
    static constexpr std::string_view kAllyNamePrefix = "tutorial_world_ally_";
    static constexpr std::string_view kEnemyNamePrefix = "tutorial_world_enemy_";
    /// Followed by a number from 1, the allied pairs' cities first, the text keys of the names of the cities further
    /// out.
    static constexpr std::string_view kFarNamePrefix = "tutorial_world_far_";

    explicit FTUETutorialWorldController(std::optional<std::string> heroName = {});

    WorldMapLocation::Id getOneAllyLocationId() const;
    WorldMapLocation::Id getOneEnemyLocationId() const;
    std::vector<WorldMapTileData> getAllAllyTiles() const;
    std::vector<WorldMapTileData> getAllEnemyTiles() const;
    std::map<WorldMapLocation::Id, WorldMapTileData> getTutorialTiles() const override;

    /// Lays out the cities further out, once, and starts one loop of allied and one of enemy marches between them,
    /// until `cleanup`.
    void startAmbientMarches();
    /// Sends the reinforcement at once, with the world's hero.
    void requestReinforcement(const WorldMapTileData& tile, const Value& context) override;
    /// Sends an attack at once, with the hero of that name or else the world's.
    void sendAttack(const WorldMapTileData& tile, std::optional<std::string> heroName = {});
    Value getField(Key key) const override;

private:
    using Pairs = std::vector<std::pair<int, int>>;

    static void AddTiles(std::vector<WorldMapTileData>& tiles, WorldMapLocation::Id playerLocation);
    std::vector<WorldMapTileData> tilesAt(std::span<const int> ids) const;
    void ambientStep(const Pairs& pairs);
};

} // namespace veldrane
