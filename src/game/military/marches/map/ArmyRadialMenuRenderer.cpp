/*
 * Builds the radial menu of a march and carries out the actions of its buttons and of the menu on
 * the march's line. ItemsForArmy turns the matching action records into buttons whose callbacks
 * run HandleArmyAction; HandleLineAction hands the two actions that lead to an end of the way on
 * to that same function. While the menu is open, a timer keeps the time in the march's info panel
 * current, and close stops the timer before it hides the panel. The scene is held weakly by the
 * march, so it is locked anew for each action.
 */
#include "game/military/marches/map/ArmyRadialMenuRenderer.h"

#include "framework/core/format/NumberFormatter.h"
#include "game/app/GameUtils.h"
#include "game/hud/GameAppDelegate.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>

namespace veldrane {

namespace {

using Action = ActionDataDef::Action;

// The item shop and the speed-up popup get the march by this key. Data without an army_id gives
// its plain id instead.
std::string armyKeyOf(const WorldMapArmy& army) {
    return SyncedData::MakeKey(army.data.integer("city_id"_k),
                               army.data.has("army_id"_k) ? army.data.integer("army_id"_k) : army.data.integer("id"_k));
}

/// The map comes to rest on that end of the way: were it to follow the march, it would leave the tile at once and
/// show the march instead.
void goTo(WorldMapArmy& army, std::string_view side) {
    const Ref<WorldSceneBase> scene = army.scene.lock();
    if (!scene)
        return;
    // The side is the first part of the field names: "from" reads from_province_id, from_chunk_id
    // and from_tile_id.
    const std::string prefix(side);
    scene->moveMapToTile(army.data.integer(Key(prefix + "_province_id")), army.data.integer(Key(prefix + "_chunk_id")),
                         army.data.integer(Key(prefix + "_tile_id")), std::nullopt, true, true);
}

// An alliance id of 0 means no alliance, so such a march counts as an enemy's even if the player
// has no alliance either. The view returned points at a static constant and stays valid.
std::string_view ownerOf(const WorldMapArmy& army) {
    if (army.isSelf())
        return ActionDataDef::Owner::SELF;
    const int alliance = army.data.integer("alliance_id"_k);
    return alliance != 0 && WorldUtils::SameAlliance(alliance) ? ActionDataDef::Owner::ALLY
                                                               : ActionDataDef::Owner::ENEMY;
}

/// An action that the march can carry out now.
bool offered(const ActionDataDef& def, const WorldMapArmy& army) {
    // A march that is already returning loses the button, even if its type can be recalled.
    if (def.action() == Action::RECALL)
        return Army::isRecallable(army.type) && !army.isReturning();
    if (def.action() == Action::SPEEDUP)
        return army.type != WorldMapArmyGlobals::type::MISSILE;
    return true;
}

} // namespace

// The march must not be null. The base class is initialized before the members, so army->scene is
// read before the reference is moved into _army.
ArmyRadialMenuRenderer::ArmyRadialMenuRenderer(Ref<WorldMapArmy> army, std::vector<RadialMenuItem> items,
                                               Ref<scenegraph::Node> parent)
    : MapRadialMenuRenderer(army->scene, std::move(items), std::move(parent)), _army(std::move(army)) {}

// The share of the leg still ahead times the leg's whole duration: at progress 0.75 of a march
// time of 120 this formats 30. Progress beyond 1 gives 0 instead of a negative time.
std::string ArmyRadialMenuRenderer::RemainingText(const WorldMapArmy& army) {
    return NumberFormatter::formatTimer(std::max(0.0, 1 - army.getProgress()) * army.marchTime());
}

void ArmyRadialMenuRenderer::configureCoordinates(scenegraph::Node& menuNode) {
    if (_army && _army->march_army) {
        _army->march_army->showInfoNode();
        _army->march_army->updateInfoTile(_army->getFromNameForDisplay(), _army->flagColor());
        // Called once directly, so that the panel has its time without waiting for the timer.
        refreshProgress();
        timer = make<ZRTimer>(1, true, guard([this] { refreshProgress(); }));
    }
    if (const Ref<scenegraph::Node> bookmarks = menuNode.findNamedSubNode("bookmarks"))
        bookmarks->setVisible(false);
}

// The pointer is borrowed from the info object, which keeps the node alive. A hidden panel counts
// as none.
std::vector<const scenegraph::Node*> ArmyRadialMenuRenderer::shownBeside() const {
    const Ref<MarchSceneObject> info = _army && _army->march_army ? _army->march_army->info() : nullptr;
    const Ref<scenegraph::Node> panel = info ? info->getNode() : nullptr;
    if (!panel || !panel->isVisible())
        return {};
    return {panel.get()};
}

void ArmyRadialMenuRenderer::refreshProgress() {
    if (_army && _army->march_army)
        _army->march_army->updateInfoProgress(RemainingText(*_army));
}

void ArmyRadialMenuRenderer::close(Callback callback, bool skip) {
    // Cancelled first, so that no later tick writes to a panel that has been hidden or handed
    // back.
    if (timer) {
        timer->cancel();
        timer = {};
    }
    if (_army && _army->march_army)
        _army->march_army->hideInfoNode();
    MapRadialMenuRenderer::close(std::move(callback), skip);
}

std::vector<RadialMenuItem> ArmyRadialMenuRenderer::ItemsForArmy(const Ref<WorldMapArmy>& army) {
    std::vector<RadialMenuItem> items;
    const std::string_view owner = ownerOf(*army);
    for (const ActionDataDef* def : ActionDataDef::GetAll()) {
        // An empty owner in the record matches every march; otherwise it must equal the owner
        // found above. The buttons keep the order of the records.
        if (def->menu() != "march" || (!def->owner().empty() && def->owner() != owner) || !offered(*def, *army))
            continue;
        // The callback holds a reference to the march and its own copy of the action's name, so
        // both outlive this loop for as long as the button exists.
        items.push_back({def->button_icon(), def->button_text(),
                         [army, action = def->action()] { HandleArmyAction(action, *army); }});
    }
    return items;
}

void ArmyRadialMenuRenderer::HandleArmyAction(std::string_view action, WorldMapArmy& army) {
    const Ref<WorldSceneBase> scene = army.scene.lock();
    // On the way back the two ends swap roles: for a returning march "Origin" goes to the dest_
    // fields and "Destination" to the from_ fields.
    if (action == Action::ORIGIN) {
        goTo(army, army.isReturning() ? "dest" : "from");
    } else if (action == Action::DESTINATION) {
        goTo(army, army.isReturning() ? "from" : "dest");
    } else if (action == Action::INFO) {
        // The map follows the march even when the interface is hidden; the followed flag and the
        // popup depend on the interface being shown.
        if (scene)
            scene->follow_army_key = army.key;
        if (!g_appDelegate().hide_everything) {
            army.followed = true;
            MarchArmyVariant::ShowMarchInfo(army);
        }
    } else if (action == Action::RECALL) {
        ItemShop::ShopRequest request;
        request.favor_type = std::string(FavorItemConstants::kTypeRecall);
        request.favor_sub_type = "";
        request.params = {{"army_key", armyKeyOf(army)}, {"match_sub_type", true}};
        ItemShop::PopupItemShop(request);
    } else if (action == Action::SPEEDUP) {
        loadStorePopup({{"title", "speedup_march"},
                        {"favor_type", FavorItemConstants::kTypeMarch},
                        {"army_key", armyKeyOf(army)},
                        {"skip_post_process", false}});
    }
}

void ArmyRadialMenuRenderer::HandleLineAction(std::string_view action, WorldMapArmy& army,
                                              const Ref<WorldMapTile>& tile) {
    const Ref<WorldSceneBase> scene = army.scene.lock();
    // Both menus share these two actions, so the swap for a returning march is decided in one
    // place.
    if (action == Action::ORIGIN || action == Action::DESTINATION) {
        HandleArmyAction(action, army);
    } else if (action == Action::LOCATE_TROOPS) {
        if (scene)
            scene->follow_army_key = army.key;
        army.onClicked();
    } else if (action == Action::TAP_GROUND) {
        // The cast also yields null when the scene is gone, so a tap without a world scene or a
        // tile does nothing.
        auto* world = dynamic_cast<WorldScene*>(scene.get());
        if (world && tile)
            world->selectTile(tile);
    }
}

} // namespace veldrane
