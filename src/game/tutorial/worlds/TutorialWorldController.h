#pragma once

#include "base/Runtime.h"
#include "framework/core/events/LuaEvent.h"
#include "game/world/controllers/PrivateClientWorldController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class MarchSendingScene;

/// The base of the lesson worlds of the first-time tutorial: a world simulated on the client around the player's city,
/// with a made-up player and hero, in which every march to or from a lesson tile takes a fixed time.
///
/// A lesson hands its world to the world map with `WorldScene::Enter` and ends it with `cleanup`.
class TutorialWorldController : public PrivateClientWorldController {
public:
    /// Seconds of every march to or from a lesson tile, whatever the distance.
    static constexpr double MARCH_DURATION = 2;
    using AddTiles = std::function<void(std::vector<WorldMapTileData>& tiles, WorldMapLocation::Id playerLocation)>;

    ~TutorialWorldController() override;

    /// The world of that class, made on first use and kept for the rest of the run.
    template <class World> static Ref<World> GetInstance();

    /// The hero record of the server's kind for the hero of that name, at its highest level.
    static Value CreateMockedHeroData(const std::string& heroName);

    /// Hears each march to or from a lesson tile as it reaches its destination: once going and once coming back.
    Connection addArmyArrivedListener(std::function<void(const Value& army)> listener) {
        return army_arrived_listener.addListener(std::move(listener));
    }
    void removeArmyArrivedListener(Connection& listener) { listener.disconnect(); }

    /// The lesson's tiles by place, the player's city among them.
    virtual std::map<WorldMapLocation::Id, WorldMapTileData> getTutorialTiles() const = 0;
    /// Where the made-up player's city stands.
    WorldMapLocation::Id playerLocationId() const;
    WorldMapTileData getPlayerTile() const { return storedTile(playerLocationId()); }
    /// The tile kept at that place, or an empty one.
    WorldMapTileData storedTile(WorldMapLocation::Id locationId) const;

    double _getMarchDuration(const TileLocation& destination, const TileLocation& origin) const override;
    std::string _addAdvancingMarch(std::string_view armyType, const TileLocation& destination,
                                   const TileLocation& origin, std::optional<int> heroId = {}) override;
    void addArmyDataChanged(const std::string& key, const Value& army);
    /// Stands in for the formation scene in the lesson's marches: once a march is sent the world map follows it.
    MarchSendingScene* _getSceneMock();

    /// What a sequence written as data finds on the world: its operations as functions, by name.
    Value getField(Key key) const override;

    LuaEvent<const Value&> army_arrived_listener;
    /// The latest march of this world, whoever sent it; empty before any.
    std::optional<std::string> last_army_key;

protected:
    /// Without a hero name, the default hero's. `addTiles` adds the lesson's tiles after the player's city.
    TutorialWorldController(std::optional<std::string> heroName, const AddTiles& addTiles);

    void init() override;
    bool isLessonTile(const TileLocation& at) const;
    /// The tile at that number of the made-up player's chunk.
    WorldMapLocation::Id lessonLocationId(int tileId) const;
    static WorldMapLocation::Id LessonLocationId(const Player& player, int tileId);

    std::string heroName;

private:
    struct Setup;
    explicit TutorialWorldController(Setup setup);
    static Setup Prepare(std::optional<std::string> heroName, const AddTiles& addTiles);

    Connection _armyData;
    std::unique_ptr<MarchSendingScene> _sceneMock;
    /// The arrival listeners that sequences added, by the number each was given; `cleanup` lets them go.
    std::map<int, Connection> _scriptListeners;
    int _lastScriptListener = 0;
};

namespace TutorialWorlds {
template <class World> struct Instance final {
    Ref<World> world;
};

/// Offers each lesson world to the scripted sequences by its class name, as a module whose `GetInstance` gives it.
void Register();
} // namespace TutorialWorlds

template <class World> Ref<World> TutorialWorldController::GetInstance() {
    Ref<World>& world = Runtime::get<TutorialWorlds::Instance<World>>().world;
    if (!world)
        world = make<World>();
    return world;
}

} // namespace veldrane
