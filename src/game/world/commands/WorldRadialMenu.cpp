#include "game/world/commands/WorldRadialMenu.h"

#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/app/PlayerContext.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/items/markets/MarketController.h"
#include "game/items/screens/ItemScreens.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldMapPopupHelper.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>
#include <optional>

#include <fmt/core.h>

namespace veldrane {

namespace {

/// The height of the coordinates plate in the menu's own units.
constexpr double kCoordinatesPlateHeight = 48;

struct OpenMenu {
    Ref<IRadialMenuRenderer> menu;
};

RadialMenuItem action(const Ref<WorldMapTile>& tile, std::string icon, std::string text,
                      void (WorldTileDelegate::*operation)(WorldMapTile&) const) {
    return {std::move(icon), std::move(text), [tile, operation] {
                if (tile->delegate)
                    (tile->delegate->*operation)(*tile);
            }};
}

/// While the player's hero is inside the market, its store and the way out; else the hero's fight with its guardian,
/// which takes the hero in once the guardian falls.
void addMarketItems(const Ref<WorldMapTile>& tile, std::vector<RadialMenuItem>& items) {
    if (!MarketController::getInstance().isHeroOnTile(tile->data)) {
        items.push_back(action(tile, "icon_hero.svg", "radial_hero_attack", &WorldTileDelegate::HeroAttack));
        return;
    }
    items.push_back({"icon_chest.svg", "radial_market_store", [] {
                         pushDocument(ItemScreens::kMarketPage,
                                      {{"custom_market_data", MarketController::PrepareMarketStoreData()}});
                     }});
    items.push_back({"icon_move.svg", "radial_market_leave",
                     [record = tile->data] { MarketController::getInstance().exitMarket(record); }});
}

/// A wonder is taken by a rally of an alliance other than the one that holds it, once the shield that it raised when
/// it last changed hands is down.
void addWonderItems(const Ref<WorldMapTile>& tile, std::vector<RadialMenuItem>& items) {
    if (!PlayerContext::hasAlliance() || tile->data.alliance_id() == PlayerContext::allianceId() ||
        Province::isProtectedWonder(*tile))
        return;
    items.push_back(action(tile, "icon_banner.svg", "radial_rally", &WorldTileDelegate::Rally));
    // The wonder's Info names it and its holder, so that the player knows what a rally there is against.
    items.push_back({"icon_scroll.svg", "radial_info", [tile] {
                         const Ref<WorldSceneBase> scene = tile->scene.lock();
                         if (!scene)
                             return;
                         WorldPopupCommands::setTile(tile);
                         scene->loadMvcTilePopup(WorldScreens::kPlacePopup, WorldRadialMenu::PlaceOf(*tile));
                     }});
}

} // namespace

MapRadialMenuRenderer::MapRadialMenuRenderer(Weak<WorldSceneBase> scene, std::vector<RadialMenuItem> items,
                                             Ref<scenegraph::Node> parent)
    : PrefabRadialMenuRenderer(std::move(items), std::move(parent)), _scene(std::move(scene)) {}

void MapRadialMenuRenderer::onShown() {
    const Ref<WorldSceneBase> scene = _scene.lock();
    if (!scene || !menu_root_node)
        return;
    std::vector<const scenegraph::Node*> shown = shownBeside();
    shown.insert(shown.begin(), menu_root_node.get());
    _glide = scene->bringIntoView(shown);
}

void MapRadialMenuRenderer::close(Callback callback, bool skip) {
    // A menu closed for an act, or at once because the map changes, leaves the map where it is.
    if (!callback && !skip && menu_root_obj) {
        if (const Ref<WorldSceneBase> scene = _scene.lock(); scene && _glide)
            scene->glideBack(*_glide);
    }
    _glide.reset();
    PrefabRadialMenuRenderer::close(std::move(callback), skip);
}

TileRadialMenuRenderer::TileRadialMenuRenderer(Ref<WorldMapTile> tile, std::vector<RadialMenuItem> items,
                                               Ref<scenegraph::Node> parent)
    : MapRadialMenuRenderer(tile->scene, std::move(items), std::move(parent)), _tile(std::move(tile)) {}

void TileRadialMenuRenderer::configureCoordinates(scenegraph::Node& menuNode) {
    if (const Ref<scenegraph::TextNode> text = menuNode.findNamedSubNode("coordinates_node").as<scenegraph::TextNode>())
        text->setText(WorldUtils::getCoordinateStringByTile(_tile->data));
}

void TileRadialMenuRenderer::onShown() {
    lowerCoordinatesBelowLabels();
    MapRadialMenuRenderer::onShown();
}

void TileRadialMenuRenderer::lowerCoordinatesBelowLabels() {
    const Ref<WorldSceneBase> scene = _tile->scene.lock();
    const Ref<scenegraph::Node> plate =
        menu_root_node ? menu_root_node->findNamedSubNode("background") : Ref<scenegraph::Node>();
    if (!scene || !scene->getCamera() || !plate)
        return;
    const scenegraph::Camera& camera = *scene->getCamera();
    const std::optional<RectF> shown = plate->getScreenRect(camera);
    if (!shown || shown->size.h <= 0)
        return;
    // Window rectangles here have y growing up the screen: a rectangle's top() is its lower edge.
    double lowest = shown->bottom();
    for (const WorldTileDelegate::Layer layer :
         {WorldTileDelegate::Layer::NameBackground, WorldTileDelegate::Layer::UnderText, WorldTileDelegate::Layer::Text,
          WorldTileDelegate::Layer::OverText}) {
        const Ref<scenegraph::Node> labels = WorldTileDelegate::getLayerNode(*_tile, layer);
        if (!labels || !labels->isVisible())
            continue;
        const std::optional<RectF> drawn = labels->getScreenRect(camera);
        if (drawn && drawn->size.w > 0 && drawn->left() < shown->right() && drawn->right() > shown->left() &&
            drawn->bottom() > shown->top())
            lowest = std::min(lowest, static_cast<double>(drawn->top()));
    }
    if (lowest >= shown->bottom())
        return;
    // The plate's own height on the screen gives the menu's scale: move it, its text and its icons by the overlap
    // and a tenth of the plate more.
    const double unitsPerPixel = kCoordinatesPlateHeight * plate->getScale().y / shown->size.h;
    const double drop = (shown->bottom() - lowest + shown->size.h / 10) * unitsPerPixel;
    for (const char* name : {"background", "coordinates_node", "bookmarks", "resource_image", "secondrow_node"})
        if (const Ref<scenegraph::Node> part = menu_root_node->findNamedSubNode(name)) {
            const Vector3f at = part->getPosition();
            part->setPosition({at.x, at.y - drop, at.z});
        }
}

namespace WorldRadialMenu {

Ref<IRadialMenuRenderer> current() {
    return Runtime::get<OpenMenu>().menu;
}

bool IsMenuOpen() {
    return bool(current());
}

std::vector<RadialMenuItem> ItemsForTile(const Ref<WorldMapTile>& tile) {
    using namespace WorldMapTileObject;
    WorldController* controller = tile->getDataSource();
    const bool own = controller && controller->isOwnedByCurrentPlayer(tile->data);
    const bool owned = controller && controller->isOwnedByPlayer(tile->data);
    const bool ally = owned && WorldTileDelegate::IsOwnerAllianceMember(tile->data.alliance_id());
    std::vector<RadialMenuItem> items;
    switch (WorldMapPopupHelper::GetActionType(*tile)) {
    case WorldMapTileData::Type::City:
        if (own) {
            items.push_back(action(tile, "icon_castle.svg", "radial_enter_city", &WorldTileDelegate::EnterCity));
            items.push_back(action(tile, "icon_buff.svg", "radial_buff_city", &WorldTileDelegate::BuffCity));
        } else if (ally) {
            items.push_back(action(tile, "icon_shield.svg", "radial_reinforce", &WorldTileDelegate::Reinforce));
            items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
        } else {
            items.push_back(action(tile, "icon_sword.svg", "radial_attack", &WorldTileDelegate::Attack));
            items.push_back(action(tile, "icon_map.svg", "radial_scout", &WorldTileDelegate::Scout));
            items.push_back(action(tile, "icon_banner.svg", "radial_rally", &WorldTileDelegate::Rally));
            if (PlayerContext::hasAlliance())
                items.push_back(
                    action(tile, "battlemark_icon.svg", "radial_battle_mark", &WorldTileDelegate::BattleMark));
            items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
        }
        break;
    case WorldMapTileData::Type::Resource:
        // A tile that another player's army gathers on is not occupied again: a stranger's army there is fought, an
        // ally's is left to gather.
        if (own)
            items.push_back(action(tile, "icon_move.svg", "radial_recall", &WorldTileDelegate::Recall));
        else if (!owned)
            items.push_back(action(tile, "icon_food.svg", "radial_gather", &WorldTileDelegate::Gather));
        else if (!ally)
            items.push_back(action(tile, "icon_sword.svg", "radial_attack", &WorldTileDelegate::Attack));
        // What the tile holds, and how far its gathering has come.
        items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
        break;
    case WorldMapTileData::Type::Creature:
        items.push_back(action(tile, "icon_hero.svg", "radial_hero_attack", &WorldTileDelegate::HeroAttack));
        [[fallthrough]];
    case WorldMapTileData::Type::PveCity:
        items.push_back(action(tile, "icon_sword.svg", "radial_attack", &WorldTileDelegate::Attack));
        items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
        break;
    case WorldMapTileData::Type::Army:
        // The player's own camp is called home; an ally's camp is no target, but its owner may be looked up.
        if (own)
            items.push_back(action(tile, "icon_move.svg", "radial_recall", &WorldTileDelegate::Recall));
        else if (ally)
            items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
        else
            items.push_back(action(tile, "icon_sword.svg", "radial_attack", &WorldTileDelegate::Attack));
        break;
    default:
        if (tile->data.overlay() == kObjectMarket) {
            addMarketItems(tile, items);
            break;
        }
        if (tile->data.overlay() == kObjectWonder) {
            addWonderItems(tile, items);
            break;
        }
        // A map object's resource: its Info is its occupier's, the popup for the player's own march and the
        // occupier's profile for another's, so a free one offers only to gather. As on a plain resource tile, a
        // stranger's army there is fought, or scouted first, and an ally's left to gather.
        if (tile->data.overlay() == kObjectCustomResource && WorldMapTileData::IsResourceTile(tile->data)) {
            if (own) {
                items.push_back(action(tile, "icon_move.svg", "radial_recall", &WorldTileDelegate::Recall));
            } else if (!owned) {
                items.push_back(action(tile, "icon_food.svg", "radial_gather", &WorldTileDelegate::Gather));
            } else if (!ally) {
                items.push_back(action(tile, "icon_sword.svg", "radial_attack", &WorldTileDelegate::Attack));
                items.push_back(action(tile, "icon_map.svg", "radial_scout", &WorldTileDelegate::Scout));
            }
            if (owned)
                items.push_back(action(tile, "icon_scroll.svg", "radial_info", &WorldTileDelegate::Info));
            break;
        }
        // The player's own tile building is raised from its tile, as a city building from its plot.
        if (const Ref<EmpireTileExpansion> expansion = EmpireTileExpansion::GetByTile(tile->data)) {
            items.push_back({"icon_hammer.svg", "radial_expansion_upgrade", [expansion, data = tile->data.values()] {
                                 BuildingUtils::showUpgradeBuilding({{"uid", expansion->getUID()},
                                                                     {"location", "Expansion"},
                                                                     {"building", Value(expansion)},
                                                                     {"tile", data}});
                             }});
            // A resource building's stock is gathered by the player's armies once it holds enough, and the army that
            // gathers there is called home from it.
            if (own)
                items.push_back(action(tile, "icon_move.svg", "radial_recall", &WorldTileDelegate::Recall));
            else if (TileExpansionUtils::IsResourceTileExpansionGatherable(tile->data))
                items.push_back(action(tile, "icon_food.svg", "radial_gather", &WorldTileDelegate::Gather));
            break;
        }
        // The alliance's own damaged territory building may be repaired from its tile.
        if (const Ref<AllianceTerritoryBuilding> building = AllianceTerritoryBuilding::GetByTile(tile->data.location());
            building && building->getField("alliance_id"_k).number() == PlayerContext::allianceId() &&
            building->canRepair())
            items.push_back({"icon_hammer.svg", "radial_repair", [location = tile->data.location()] {
                                 AllianceTerritoryController::RepairRequest(fmt::format(
                                     "{}.{}.{}", location.province_id, location.chunk_id, location.tile_id));
                             }});
        break;
    }
    return items;
}

Value PlaceOf(const WorldMapTile& tile) {
    using namespace WorldMapTileObject;
    const WorldMapTileData& data = tile.data;
    Value place{{"tile", data.values()}, {"coordinates", WorldUtils::getCoordinateStringByTile(data)}};
    const WorldMapObjects* object = WorldMapObjects::Get(data.object_id());
    if (data.overlay() == kObjectWonder) {
        const int provinceId = tile.province_id != 0 ? tile.province_id : data.location().province_id;
        const Ref<Province> province = Province::Get(provinceId);
        place.set("name", province ? province->wonderName() : localize("tile_overlay_wonder"));
        const int holder = data.alliance_id();
        place.set("about", localize(holder <= 0                             ? "world_place_wonder_free"
                                    : holder == PlayerContext::allianceId() ? "world_place_wonder_ours"
                                                                            : "world_place_wonder_held"));
        place.set("why", localize(!PlayerContext::hasAlliance()           ? "world_place_wonder_join"
                                  : holder == PlayerContext::allianceId() ? "world_place_wonder_kept"
                                  : Province::isProtectedWonder(tile)     ? "world_place_wonder_shielded"
                                                                          : "world_place_wonder_rally"));
        return place;
    }
    place.set("name", object && !object->display_name().empty() ? localize(object->display_name())
                                                                : localize("world_place_popup_title"));
    if (WorldUtils::IsDigSite(data.overlay())) {
        place.set("about", localize("world_place_dig_site"));
        place.set("why", localize("world_place_dig_site_closed"));
        return place;
    }
    place.set("why", localize("world_place_nothing"));
    return place;
}

void LoadForTile(const Ref<WorldMapTile>& tile) {
    CloseMenu({}, true);
    const Ref<WorldSceneBase> scene = tile ? tile->scene.lock() : Ref<WorldSceneBase>();
    if (!scene)
        return;
    // The menu holds the map still where it opened: a followed march would carry the map away under it.
    scene->follow_army_key.clear();
    const auto parent = make<scenegraph::Node>();
    parent->setPosition(tile->getWorldPosition());
    scene->menuLayer()->addChild(parent);
    std::vector<RadialMenuItem> items = ItemsForTile(tile);
    // A place that offers the player nothing to do says what it is, and why, where a ring would stand empty.
    if (items.empty()) {
        parent->removeFromParent();
        WorldPopupCommands::setTile(tile);
        scene->loadMvcTilePopup(WorldScreens::kPlacePopup, PlaceOf(*tile));
        return;
    }
    const auto menu = make<TileRadialMenuRenderer>(tile, std::move(items), parent);
    Runtime::get<OpenMenu>().menu = menu;
    menu->open();
}

void Show(const Ref<IRadialMenuRenderer>& menu) {
    CloseMenu({}, true);
    Runtime::get<OpenMenu>().menu = menu;
    menu->open();
}

void CloseMenu(IRadialMenuRenderer::Callback callback, bool skip) {
    const Ref<IRadialMenuRenderer> menu = std::move(Runtime::get<OpenMenu>().menu);
    Runtime::get<OpenMenu>().menu.reset();
    if (menu)
        menu->close(std::move(callback), skip);
    else if (callback)
        callback();
}

void OnCursorDown(const input::Cursor& cursor) {
    if (const Ref<IRadialMenuRenderer> menu = current())
        menu->onCursorDown(cursor);
}

void OnCursorUp(const input::Cursor& cursor) {
    if (const Ref<IRadialMenuRenderer> menu = current())
        menu->onCursorUp(cursor);
}

void OnCursorPress(const input::Cursor& cursor) {
    if (const Ref<IRadialMenuRenderer> menu = current())
        menu->onCursorPress(cursor);
}

bool OnCursorMove(const input::Cursor& cursor) {
    const Ref<IRadialMenuRenderer> menu = current();
    return menu && menu->onCursorMove(cursor);
}

} // namespace WorldRadialMenu

} // namespace veldrane
