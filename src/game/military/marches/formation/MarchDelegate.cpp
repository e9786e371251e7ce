/*
 * Decides what a march of a given kind offers, whether it is meant as an attack, how it is sent
 * and where the player goes afterwards. `DefaultMarchDelegate` settles the target and the attack
 * flag once, in its constructor. The scene later calls back into it: a request becomes a
 * `MarchOrder` for the world controller, and closing removes the formation scene before another is
 * activated.
 */
#include "game/military/marches/formation/MarchDelegate.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/SceneManager.h"
#include "game/city/Empire.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"

namespace veldrane {

namespace {

namespace type = WorldMapArmyGlobals::type;

// One row for each march type that has an entry. A type without a row offers neither choice, so a
// new type needs a row only if it offers something.
struct TypeOffers {
    std::string_view type;
    bool useHero;
    bool canClaimWonder;
};
constexpr TypeOffers kTypeOffers[] = {
    {type::ATTACK, true, true},
    {type::ENCAMP, true, false},
    {type::REINFORCE, false, false},
    {type::DIGGING, true, false},
};

// Returns null for a type that is not in the table, which the callers turn into false.
const TypeOffers* offersOf(std::string_view marchType) {
    for (const TypeOffers& offers : kTypeOffers) {
        if (offers.type == marchType)
            return &offers;
    }
    return nullptr;
}

/// The tile's owner, also when sent as numeric text; 0 for none, or for an owner that is not a number.
double ownerOf(const WorldMapTileData& tile) {
    return tile.field("user_id"_k).optionalNumber().value_or(0);
}

} // namespace

// An empty tile record is created at once, so `tile` can be dereferenced even when no target was
// given. The player goes back to the world map unless `setSceneToBack` names another scene.
MarchDelegate::MarchDelegate(WorldController* worldController)
    : controller(worldController), scene_to_back(WorldScene::GetName()), tile(std::make_unique<WorldMapTileData>()) {}

MarchDelegate::~MarchDelegate() = default;

void MarchDelegate::formationSceneDidRequestMarch(FormationScene&, const std::string&, const Troops&,
                                                  const std::vector<std::string>&, const std::vector<Ref<Hero>>&,
                                                  const Extra&) {}

void MarchDelegate::formationSceneDidClose() {
    SceneManager& scenes = SceneManager::GetInstance();
    // The scene is looked up by name, and nothing is removed if it is not registered.
    if (const Ref<SceneBase> formation = scenes.getScene(FormationScene::kName))
        scenes.removeScene(formation);
}

DefaultMarchDelegate::DefaultMarchDelegate(WorldController* worldController, WorldMapTileData target,
                                           std::string marchType)
    : MarchDelegate(worldController) {
    *tile = std::move(target);
    const WorldMapTileData& target_tile = *tile;
    // A record with `tile_id` 42 and no `id` gets `id` 42. An empty record is left empty, so it
    // still counts as no target.
    if (target_tile.exists() && !target_tile.has("id"_k))
        target_tile.set("id", target_tile.field("tile_id"_k));
    army_type = std::move(marchType);
    // Only these two types can set the flag here; for others it stays false. Encamping counts a
    // tile with any owner as an attack, or an enemy expansion while that feature is active.
    // Digging compares owners: for a player with user id 7, a tile owned by 9 is an attack, but
    // one owned by 7 or by nobody is not.
    if (army_type == type::ENCAMP) {
        attack_intended =
            ownerOf(target_tile) > 0 || (GameFeatureProvince::isActive("ShieldRemovalTileExpansionFeature") &&
                                         TileExpansionUtils::IsEnemyTileExpansion(target_tile));
    } else if (army_type == type::DIGGING) {
        const Ref<Empire> empire = Empire::current();
        const double owner = ownerOf(target_tile);
        // If the current empire is not known, any owner counts as somebody else.
        attack_intended = owner > 0 && (!empire || owner != static_cast<double>(empire->user_id()));
    }
}

bool DefaultMarchDelegate::useHeroForType(std::string_view marchType) {
    const TypeOffers* offers = offersOf(marchType);
    return offers && offers->useHero;
}

bool DefaultMarchDelegate::typeCanClaimWonder(std::string_view marchType) {
    const TypeOffers* offers = offersOf(marchType);
    return offers && offers->canClaimWonder;
}

void DefaultMarchDelegate::formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                                         const Troops& troops,
                                                         const std::vector<std::string>& monster_toggles,
                                                         const std::vector<Ref<Hero>>& selected_heroes, const Extra&) {
    // The controller is null when the screen was opened without a world scene.
    if (!controller)
        return;
    // The order carries a weak reference beside the plain scene pointer, because the player may
    // close the screen before the answer comes. The plain pointer does not keep the scene alive;
    // the weak one can tell whether it still exists.
    MarchOrder order{.sceneOwner = Weak<Object>(&scene),
                     .scene = &scene,
                     .tile = *tile,
                     .army_type = army_type,
                     .attack_intended = attack_intended,
                     .troops = troops,
                     .monster_toggles = monster_toggles,
                     .heroes = selected_heroes,
                     .preset_status = preset_status_json};
    controller->requestMarch(order);
}

void DefaultMarchDelegate::formationSceneDidClose() {
    MarchDelegate::formationSceneDidClose();
    SceneManager::GetInstance().setActiveScene(scene_to_back, true);
}

} // namespace veldrane
