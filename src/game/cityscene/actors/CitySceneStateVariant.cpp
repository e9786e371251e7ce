/*
 * Fills and empties the scene's lists of actors to suit the state of the city: civilians and a
 * chopper by default, soldiers and an attacker in battle, soldiers alone after it.
 * updateStateVariant picks the routine. An actor that is made goes both onto a layer and into one
 * of the scene's lists, through which removeAll frees it later. Arriving marches are handled apart
 * from the states: a scout gets an actor, and a trade march gives the market building a passing
 * state.
 */
#include "game/cityscene/actors/CitySceneStateVariant.h"

#include "game/buildings/model/BuildingSlot.h"
#include "game/city/City.h"
#include "game/cityscene/actors/CityVehicle.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "game/military/marches/WorldMapArmyVariant.h"
#include "platform/scenegraph/map/TileMap.h"
#include "platform/scenegraph/particles/ParticleNode.h"

#include <fmt/core.h>

namespace veldrane::CitySceneStateVariant {

namespace {

using namespace CityState;
using scenegraph::ParticleContext;

constexpr int kScoutMarch = 3;
constexpr int kTradeMarch = 4;
constexpr double kTradeSeconds = 30;

struct State {
    const CityPalette* palette = &MapConstantsVariant::DEFAULT_PALETTE;
};

void removeAll(MapScene::Actors& actors) {
    // The list is emptied before the first actor is freed, so nothing that runs during free() can
    // find a half-freed actor in it.
    for (const Ref<CityVehicle>& actor : std::exchange(actors, {}))
        actor->free();
}

void removeCivilians(MapScene& scene) {
    removeAll(scene.vehicles);
    removeAll(scene.humans);
    removeAll(scene.attackers);
}

Ref<ParticleContext> groundContext(const MapScene& scene) {
    return scene.groundEffectsLayer ? scene.groundEffectsLayer->getParticleContext() : scene.cxt;
}

// Falls back step by step: from the sky layer to the ground layer, and from there to the scene's
// own context.
Ref<ParticleContext> skyContext(const MapScene& scene) {
    return scene.skyEffectsLayer ? scene.skyEffectsLayer->getParticleContext() : groundContext(scene);
}

/// People count from 1, and every second one is a man.
const VehicleModel& modelOfPerson(int number, std::string_view state) {
    using CityVehicleData::Gender;
    return CityVehicleData::GetHumanModel(number % 2 == 0 ? Gender::male : Gender::female, state);
}

// Returns null and leaves the list as it was if there is no map, or if CityVehicle::Create turns
// down the kind, model or path.
Ref<CityVehicle> spawnOnGround(MapScene& scene, MapScene::Actors& list, std::string_view kind, int idx = 0,
                               const VehicleModel* model = nullptr) {
    const Ref<CityVehicle> actor =
        scene.map ? CityVehicle::Create(*scene.map, kind, idx, groundContext(scene), model) : nullptr;
    if (actor) {
        actor->addToLayer(scene.spriteLayers.front());
        list.push_back(actor);
    }
    return actor;
}

void populateCivilians(MapScene& scene) {
    // A crowd is kept only while both lists hold actors. After a battle or its outcome there are
    // no vehicles, so the soldiers left in humans are cleared and civilians take their place.
    if (!scene.map || scene.map->getPaths().empty() || (!scene.vehicles.empty() && !scene.humans.empty()))
        return;
    removeCivilians(scene);
    // Numbers 1 to 15 give 8 women and 7 men.
    for (int number = 1; number <= num_humans; ++number)
        spawnOnGround(scene, scene.humans, "Human", number, &modelOfPerson(number, kDefaultStateStr));
    for (int idx = 0; idx < kNumChoppers; ++idx) {
        if (const Ref<CityVehicle> chopper = CityVehicle::Create(*scene.map, "Chopper", idx, skyContext(scene))) {
            chopper->addToLayer(scene.skyLayer);
            scene.vehicles.push_back(chopper);
        }
    }
}

Vector3f wallPosition(const MapScene& scene) {
    const std::optional<int> slot = BuildingSlot::getSlotIdByLocation(BuildingSlot::WALL);
    const Ref<RenderBuilding> wall = slot ? scene.getRenderSlotById(*slot) : nullptr;
    // Without a wall the result is the zero vector, and the soldiers turn towards the map's
    // origin.
    return wall ? Vector3f(wall->tilePosition.x, wall->tilePosition.y, 0) : Vector3f();
}

/// Dresses the people who are there for the state, and adds the missing ones.
void spawnSoldiers(MapScene& scene, std::string_view state, const std::optional<CityVehicle::Facing>& facing) {
    int number = 0;
    for (const Ref<CityVehicle>& person : scene.humans) {
        // The count carries on into the next loop. With 10 people present they take 1 to 10, and
        // new soldiers start at 11; with 15 the loop tests 16 and adds nobody.
        person->replaceModel(modelOfPerson(++number, state));
        // Adding a person again also restarts the movement and clears _stopped. Otherwise one who
        // already stands still and keeps the same model would never take up the new facing.
        person->addToLayer(scene.spriteLayers.front());
    }
    while (++number <= num_soldiers)
        spawnOnGround(scene, scene.humans, "Soldier", number, &modelOfPerson(number, state));

    for (const Ref<CityVehicle>& person : scene.humans) {
        // This is only a request. CityVehicle::adjustYPosition carries it out once the mover has a
        // place on the path, and the facing is applied then; with no facing the last heading
        // stays.
        person->stop = true;
        person->stopped_direction = facing;
    }
}

void spawnAttackers(MapScene& scene) {
    const Ref<City> city = City::current();
    // The state word carries several things at once, so the flag is masked out and not compared
    // with the whole.
    const bool isWar = city && (city->state() & City::kAllianceWarState) != 0;
    spawnOnGround(scene, scene.attackers, isWar ? "War_Attacker" : "Normal_Attacker");
}

void showBattle(MapScene& scene) {
    removeAll(scene.vehicles);
    // Unlike showOutcome, which dresses the people who are there anew, a battle starts with fresh
    // soldiers on newly drawn paths.
    removeAll(scene.humans);
    spawnSoldiers(scene, kBattleStateStr, wallPosition(scene));
    spawnAttackers(scene);
}

void showOutcome(MapScene& scene, std::string_view state, const std::optional<CityVehicle::Facing>& facing) {
    removeAll(scene.vehicles);
    removeAll(scene.attackers);
    spawnSoldiers(scene, state, facing);
}

void tradeArrived(MapScene& scene) {
    // While one trade is showing, further arrivals add nothing and do not lengthen it.
    if (scene.tradePlaying.isActive())
        return;
    const MapScene::RenderBuildings markets = scene.getRenderBuildingsByUID("building_c_urban_market");
    if (markets.empty())
        return;

    // The market may reach another level meanwhile, so the name is worked out only once.
    const std::string artState = fmt::format("Trade{}Land", getAnimIndexForMarketLevel());
    markets.front()->addState(artState);
    // The timer holds the building weakly, so it does not keep a removed market alive. It takes a
    // copy of the name, for example "Trade2Land", to remove exactly the state that was added.
    scene.tradePlaying = make<ZRTimer>(kTradeSeconds, [market = Weak<RenderBuilding>(markets.front()), artState] {
        if (const Ref<RenderBuilding> building = market.lock())
            building->removeState(artState);
    });
}

} // namespace

void setPaletteVariant(const CityPalette* palette) {
    Runtime::get<State>().palette = palette;
}

void updateStateVariant(MapScene& scene, std::string_view newState) {
    if (!Runtime::get<State>().palette)
        return;
    // A state that matches none of these leaves the actors as they are.
    if (newState == kDefaultStateStr)
        populateCivilians(scene);
    else if (newState == kBattleStateStr)
        showBattle(scene);
    else if (newState == kVictoryStateStr)
        showOutcome(scene, newState, std::nullopt);
    else if (newState == kRazedStateStr)
        showOutcome(scene, newState, CityVehicle::RandomFacing());
}

void clearStateVariant(MapScene& scene) {
    removeCivilians(scene);
    // Scouts outlast a change of state, and go only here.
    removeAll(scene.scouts);
}

void armyArrivedVariant(MapScene& scene, const Value& march) {
    const Ref<City> city = City::current();
    // A march without a dest_id compares unequal to the city's id and is ignored too.
    if (!city || march["dest_id"_k].optionalInteger() != city->id())
        return;
    const std::optional<int> type = march["type"_k].optionalInteger();
    if (type == kScoutMarch)
        addTraveller(scene, "Scout");
    else if (type == kTradeMarch)
        tradeArrived(scene);
}

void addTraveller(MapScene& scene, std::string_view kind) {
    if (kind == "Scout")
        spawnOnGround(scene, scene.scouts, kind);
}

} // namespace veldrane::CitySceneStateVariant
