/*
 * Builds a client-side world around the player's city and offers such worlds to scripted
 * sequences. Prepare gathers the player, tiles and hero before the base controller is constructed,
 * and the constructors pass them on. Once init has run, army changes reach addArmyDataChanged,
 * which keeps the marches that touch a lesson tile and fires the arrival event when they are due.
 * SceneMock takes the answer to a sent march and turns the map to it. The functions in
 * TutorialWorlds wrap the world map and each lesson world as script modules, which Register has to
 * add before a sequence can use them.
 */
#include "game/tutorial/worlds/TutorialWorldController.h"

#include "base/Errors.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/marches/MarchSendingScene.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/tutorial/scripts/TutorialScriptDefinition.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/tutorial/worlds/MockTileDataGenerator.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/tutorial/worlds/TileFinder_FTUETutorialWorldController.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

/// Where the made-up player's city stands in the player's own province: its middle chunk, so that the lesson's tiles,
/// which all lie in that chunk, stand where the world map draws the province.
constexpr int kPlayerChunk = WorldUtils::DEFAULT_PROVINCE_CHUNK_HEIGHT / 2 * WorldUtils::CHUNK_ID_COLUMNS +
                             WorldUtils::DEFAULT_PROVINCE_CHUNK_WIDTH / 2 + 1;
// Lesson tiles share the city's chunk and are kept in maps by location, so their numbers must
// differ from this one: the creature hunt uses 101 and the tile finder 117.
constexpr int kPlayerTile = 115;

// Reads one end of a march: the side "dest" gives the keys dest_province_id, dest_chunk_id and
// dest_tile_id, and "from" gives the matching keys of the origin.
TileLocation part(const Fields& march, std::string_view side) {
    const std::string prefix(side);
    return {march.integer(Key(prefix + "_province_id")), march.integer(Key(prefix + "_chunk_id")),
            march.integer(Key(prefix + "_tile_id"))};
}

// An unknown hero gives 0 rather than an error.
int heroDefinitionId(const std::string& heroName) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::GetByName(heroName);
    return definition ? definition->id() : 0;
}

/// In place of the formation scene: the march is away, so the map shows it leave the player's city.
class SceneMock final : public MarchSendingScene {
public:
    explicit SceneMock(const PrivateClientWorldController::Player& player) : _player(player) {}

    // Brings the armies up to date, makes the world scene active and centres it on the city before
    // naming the army to follow. Without a world scene the answer is ignored.
    void onResponseSendMarch(const Value& answer) override {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world)
            return;
        world->updateMarchingArmyOverlay();
        SceneManager::GetInstance().setActiveScene(std::string(WorldScene::GetName()));
        world->moveMapToCity();
        // The two ones equal the empire_id and city_id that Prepare gives the player; the key must
        // match the one under which the march is kept, or the map has nothing to follow.
        world->follow_army_key = WorldMapArmy::generateKey(_player.user_id, 1, 1, answer["army_id"_k].integer());
    }

private:
    PrivateClientWorldController::Player _player;
};

} // namespace

// Carries everything the base constructor needs. Base classes are constructed before members, so
// these values cannot be worked out in the class's own fields first.
struct TutorialWorldController::Setup {
    std::string heroName;
    Player player;
    std::vector<WorldMapTileData> tiles;
    Value hero;
};

// Static because it runs before any part of the world exists. The player's data is read once here,
// so a world that is already made does not pick up a later change of city or empire.
TutorialWorldController::Setup TutorialWorldController::Prepare(std::optional<std::string> heroName,
                                                                const AddTiles& addTiles) {
    Setup setup;
    const CustomHeroDefinition* fallback = CustomHeroDefinition::GetDefault();
    // Falls back to the default hero's name, and to an empty name when there is no default
    // definition.
    setup.heroName = heroName.value_or(fallback ? fallback->hero_name() : std::string());
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    // With no empire or city yet, the user id or the province is 0, and the lesson tiles are then
    // placed in province 0.
    setup.player = {.user_id = empire ? empire->user_id() : 0,
                    .empire_id = 1,
                    .city_id = 1,
                    .map = {city ? city->province_id() : 0, kPlayerChunk, kPlayerTile},
                    .alliance_id = 1};

    // Uses the static form with the player just built, since current_player is not there yet.
    const WorldMapLocation::Id home = LessonLocationId(setup.player, kPlayerTile);
    const WorldMapTileData own = WorldMapTileData::Create(
        home, MockTileDataGenerator::get_tile_data(home, MockTileDataGenerator::MOCK_TILE::CITY));
    // The generator fills a city with random values; these fields are then overwritten so that the
    // tile shows the real player's id, name and level, and the lesson's hero.
    own.set("user_id", static_cast<double>(setup.player.user_id));
    own.set("empire_name", empire ? empire->getName() : std::string());
    own.set("city_level", Empire::getLevel());
    own.set("display_hero_id", heroDefinitionId(setup.heroName));
    setup.tiles.push_back(own);
    // The function may be empty, as it is for the tile finder, and then the city is the only tile.
    if (addTiles)
        addTiles(setup.tiles, home);
    setup.hero = CreateMockedHeroData(setup.heroName);
    return setup;
}

TutorialWorldController::TutorialWorldController(std::optional<std::string> name, const AddTiles& addTiles)
    : TutorialWorldController(Prepare(std::move(name), addTiles)) {}

// The base is initialised first, so heroName can be moved out of the setup afterwards and
// current_player is ready when the scene mock copies it.
TutorialWorldController::TutorialWorldController(Setup setup)
    : PrivateClientWorldController(MockTileDataGenerator::get_sync_tile_response, setup.tiles, setup.player,
                                   DefaultConstants(), setup.hero),
      heroName(std::move(setup.heroName)), _sceneMock(std::make_unique<SceneMock>(current_player)) {}

TutorialWorldController::~TutorialWorldController() = default;

// The base is set up before the subscription, and the connection is kept in a member so that it
// lasts beyond this call.
void TutorialWorldController::init() {
    PrivateClientWorldController::init();
    _armyData = addArmyDataListener(
        guard([this](const std::string& key, const Value& army) { addArmyDataChanged(key, army); }));
}

// A name without a definition still gives a full record, with that name, id 0, level 1 and
// portrait 0. Only the ids, level, name and portrait_id depend on the hero; the other values are
// fixed.
Value TutorialWorldController::CreateMockedHeroData(const std::string& name) {
    const CustomHeroDefinition* definition = CustomHeroDefinition::GetByName(name);
    const HeroPortrait* portrait = definition ? HeroPortrait::GetByUID(definition->portrait_uid()) : nullptr;
    const int id = definition ? definition->id() : 0;
    return {{"city_id", 1},
            {"empire", {{"tag", ""}, {"username", "YOUR NAME"}}},
            {"empire_id", 1},
            {"energy_updated_ts", 1572481650},
            {"energy_x_3600", 36000000},
            {"equipments", Value::map()},
            {"experience", 1},
            {"gender", "f"},
            {"hero_id", id},
            {"id", id},
            {"is_active", 1},
            {"level", definition ? GetMaxHeroLevel(definition) : 1},
            {"name", name},
            {"portrait", ""},
            {"portrait_id", portrait ? Value(portrait->id()) : Value(0)},
            {"power", 78960},
            {"status", 0},
            {"type", 0},
            {"user_id", 72817}};
}

WorldMapLocation::Id TutorialWorldController::LessonLocationId(const Player& player, int tileId) {
    return WorldMapLocation::IdFromParts(player.map.province_id, player.map.chunk_id, tileId);
}

WorldMapLocation::Id TutorialWorldController::lessonLocationId(int tileId) const {
    return LessonLocationId(current_player, tileId);
}

WorldMapLocation::Id TutorialWorldController::playerLocationId() const {
    return lessonLocationId(current_player.map.tile_id);
}

// A lookup only: a missing place gives a new tile that knows its location and is not added to
// tile_data.
WorldMapTileData TutorialWorldController::storedTile(WorldMapLocation::Id locationId) const {
    const auto held = tile_data.find(locationId);
    return held == tile_data.end() ? WorldMapTileData::Create(locationId) : held->second;
}

// Compares places, not contents, so an empty tile in the list counts too. It calls a pure virtual
// method, so it must not be reached from this class's constructor or destructor.
bool TutorialWorldController::isLessonTile(const TileLocation& at) const {
    return getTutorialTiles().contains(WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id));
}

// One end on a lesson tile is enough, which covers the way out and the way back alike. Marches
// between other tiles keep the base's duration.
double TutorialWorldController::_getMarchDuration(const TileLocation& destination, const TileLocation& origin) const {
    if (isLessonTile(destination) || isLessonTile(origin))
        return MARCH_DURATION;
    return PrivateClientWorldController::_getMarchDuration(destination, origin);
}

// Remembers the key on its way through, so a sequence can follow the march without having sent it
// itself.
std::string TutorialWorldController::_addAdvancingMarch(std::string_view armyType, const TileLocation& destination,
                                                        const TileLocation& origin, std::optional<int> heroId) {
    std::string key = PrivateClientWorldController::_addAdvancingMarch(armyType, destination, origin, heroId);
    last_army_key = key;
    return key;
}

// Anything but a table has no march fields to read, and marches with neither end on a lesson tile
// are left out.
void TutorialWorldController::addArmyDataChanged(const std::string&, const Value& army) {
    if (!army.isTable())
        return;
    const Fields record(army);
    if (!isLessonTile(part(record, "dest")) && !isLessonTile(part(record, "from")))
        return;
    // Waits for the time left on the server's clock: with dest_time 1002 and a server time of
    // 1000, listeners are called after 2 seconds. They get the record as passed to this call.
    _scheduleTimer(record.number("dest_time"_k) - serverTime(), [this, army] { army_arrived_listener(army); });
}

// The world keeps ownership, so the pointer must not be deleted or used after the world is gone.
MarchSendingScene* TutorialWorldController::_getSceneMock() {
    return _sceneMock.get();
}

namespace TutorialWorlds {
namespace {

/// The world is made when a sequence first asks for it, once the player's city is known.
template <class World> void offer(std::string name) {
    // Registering builds no world; GetInstance does so when it is called.
    TutorialScriptDefinition::RegisterModule(std::move(name),
                                             Value{{"GetInstance", Value::function([](Arguments) {
                                                        return Value(TutorialWorldController::GetInstance<World>());
                                                    })}});
}

} // namespace

// Turns a missing world map into a script error, so the operations below can use the result
// without checking it.
Ref<WorldScene> worldScene() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (!scene)
        throw ScriptError("the world map is not there yet");
    return scene;
}

// A missing or non-function argument gives an empty std::function, which is how optional callbacks
// are left out. Otherwise the closure holds the script function and drops its result.
std::function<void()> callbackOf(const Value& function) {
    if (!function.isFunction())
        return {};
    return [function] { function(); };
}

/// The world map for the sequences: which world it shows, and its targets, by a location id or a tile number of the
/// player's chunk (docs/world.md).
Value worldSceneModule() {
    return Value{
        {"Enter", Value::function([](Arguments arguments) {
             const Ref<TutorialWorldController> world = arguments[0].as<TutorialWorldController>();
             if (!world)
                 throw ScriptError("WorldScene.Enter takes a lesson world");
             WorldScene::Enter(world, world->getCurrentPlayerLocation());
         })},
        // The real world, from the player's city; the callback, when given, once its loading screen has gone.
        {"EnterLive", Value::function([](Arguments arguments) {
             PublicWorldController& live = LegacyPublicWorldController::GetInstance();
             // A province of 0 or less means no known place, and the map is then entered without a
             // location.
             const TileLocation home = live.getCurrentPlayerLocation();
             WorldScene::Enter(Ref<BaseWorldController>(&live),
                               home.province_id > 0 ? std::optional(home) : std::nullopt,
                               {.show_transition = true, .transition_closed_cb = callbackOf(arguments[0])});
         })},
        {"highlightTarget", Value::function([](Arguments arguments) {
             // The script passes the target and two optional callbacks; the two settings between
             // those callbacks are left unset.
             return worldScene()->highlightTarget(arguments[0], callbackOf(arguments[1]), std::nullopt, std::nullopt,
                                                  callbackOf(arguments[2]));
         })},
        {"cancelTargetHighlight",
         Value::function([](Arguments arguments) { worldScene()->cancelTargetHighlight(arguments[0]); })},
        {"clickTarget", Value::function([](Arguments arguments) { return worldScene()->clickTarget(arguments[0]); })},
        // The camera goes with the march of that key until the player drags the map.
        {"followArmy",
         Value::function([](Arguments arguments) { worldScene()->follow_army_key = arguments[0].text(); })},
        {"getTarget2DRect", Value::function([](Arguments arguments) {
             // The rectangle goes out as left, top, width and height, in that order, or as an
             // empty value when the target has none.
             const std::optional<RectF> rect = worldScene()->getTarget2DRect(arguments[0]);
             return rect ? Value::list({rect->left(), rect->top(), rect->size.w, rect->size.h}) : Value();
         })},
    };
}

void Register() {
    TutorialScriptDefinition::RegisterModule("WorldScene", worldSceneModule());
    offer<FTUETutorialWorldController>("FTUETutorialWorldController");
    offer<PVE_FTUETutorialWorldController>("PVE_FTUETutorialWorldController");
    offer<TileFinder_FTUETutorialWorldController>("TileFinder_FTUETutorialWorldController");
}

} // namespace TutorialWorlds

} // namespace veldrane
