/*
 * Shows a ring menu and a ghost city over a chosen map tile and, once confirmed, asks the server
 * to move the city there. OpenAt hangs the menu on an anchor node at the tile; the constructor
 * decides which item is spent or bought and loads the scene objects. A press on the confirm button
 * closes the menu and then runs on_confirm, which checks the marches, then any warning about the
 * destination, and at last sends the request. These later steps share the placement in _data,
 * which stays empty when the player cannot pay.
 */
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"

#include "base/math/Size.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/SoundGameEvents.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/net/NetController.h"
#include "framework/render/prefabs/SceneObject.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/Teleportation.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kMenuAnimation = "TeleportMenu";
constexpr std::string_view kCityPrefab = "worldmap_hq_main_prefab.qdpf";
constexpr std::string_view kPlacementTilePrefab = "world_placement_tile_1x1.qdpf";
constexpr std::string_view kNoTeamSelected = "battle_arena_teleport_no_team_selected";
const ColorB kCannotPayColour{255, 0, 0, 255};

/// The general teleports: those listed as teleports that are plain teleports, in catalogue order.
ItemList generalTeleports() {
    ItemList teleports;
    for (const FavorItem* item : FavorItem::GetByType(FavorItem::kTypeTeleport))
        if (item->type() == FavorItem::kTypeTeleport)
            teleports.push_back(item);
    return teleports;
}

SizeF spriteSize(const Ref<scenegraph::Node>& node) {
    const auto sprite = node.as<scenegraph::SpriteNode>();
    const auto image = sprite ? sprite->getSprite() : Ref<scenegraph::Sprite>();
    // A node that is no sprite, or has no image, counts as size zero. In onCursorPress such a
    // button can then be hit only at its exact centre.
    return image ? image->getDimensions() : SizeF{};
}

// A prefab that lacks the named text is left as it is. Every text goes through localize,
// ready-made ones such as "x1" included. Without a colour the label keeps the one that the prefab
// gave it.
void setLabel(const Ref<scenegraph::Node>& prefab, std::string_view name, const std::string& text,
              std::optional<ColorB> colour = {}) {
    const auto label = prefab->findNamedSubNode(name).as<scenegraph::TextNode>();
    if (!label)
        return;
    label->setText(localize(text));
    label->setVisible(true);
    if (colour)
        label->setColor(*colour);
}

/// In the ring's own units, from the menu's place under the tile: the coordinates stand half a tile below the tile's
/// centre, and the buttons, with their labels and the cost, move down to make room for them.
constexpr double kCoordinatesY = 100;
constexpr double kButtonsDrop = 90;

// Sets an absolute height and keeps x and z, so calling it again changes nothing more.
void moveTo(const Ref<scenegraph::Node>& prefab, std::string_view name, double y) {
    if (const Ref<scenegraph::Node> node = prefab->findNamedSubNode(name)) {
        const Vector3f at = node->getPosition();
        node->setPosition({at.x, y, at.z});
    }
}

// Shifts relative to the present height, so parts moved by the same amount keep their distances
// from one another. Each call adds up: with a dy of -90, a part at 40 goes to -50 and then to
// -140.
void moveBy(const Ref<scenegraph::Node>& prefab, std::string_view name, double dy) {
    if (const Ref<scenegraph::Node> node = prefab->findNamedSubNode(name)) {
        const Vector3f at = node->getPosition();
        node->setPosition({at.x, at.y + dy, at.z});
    }
}

/// The toast that tells of a used or bought teleport, once the server has moved the city.
void showTeleportToast(std::string_view key, const FavorItem* item, std::optional<double> price) {
    // A price marks a purchase: the toast then gets the amount, with an empty item name and no
    // image. Without a price it names and shows the item that was used.
    Value values{{"item", item && !price ? item->localizedName() : std::string()}};
    if (price)
        values.set("amount", *price);
    Toasts::pushToastWithOptions(
        {.content = DisplayText(key, values), .image_name = item && !price ? item->getImage() : std::string()});
}

} // namespace

TeleportMenuRenderer::TeleportMenuRenderer(const TileLocation& tile, Ref<scenegraph::Node> parent,
                                           const FavorItem* item)
    : PrefabRadialMenuRenderer({}, std::move(parent)), _tile(tile), _item(item) {
    // The base class has to receive the parent first, because the setup already adds nodes to it.
    setupPlacementMode(tile, item);
}

void TeleportMenuRenderer::OpenAt(const TileLocation& tile, const FavorItem* item) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // Outside the world map, or before it has a menu layer, the call does nothing.
    if (!world || !world->menuLayer())
        return;
    // The anchor stands at the tile's place in the world, and all parts of the menu are placed
    // relative to it. It joins the layer before the menu is made, since the constructor fills it
    // at once.
    const auto anchor = make<scenegraph::Node>();
    anchor->setPosition(
        world->locationToWorld(WorldMapLocation::IdFromParts(tile.province_id, tile.chunk_id, tile.tile_id)));
    world->menuLayer()->addChild(anchor);
    const auto menu = make<TeleportMenuRenderer>(tile, anchor, item);
    // The constructor knows the anchor only as its parent. It is stored here as well so that
    // close() can take it off the map again.
    menu->_anchor = anchor;
    WorldRadialMenu::Show(menu);
}

// Keeps ids instead of the item itself; the requests are built from them later. With buy set, the
// teleport request asks the server to buy the item and use it in one go.
void TeleportMenuRenderer::setData(const TileLocation& tile, const FavorItem& item, bool buy) {
    _data = Placement{.tile = tile,
                      .item_id = item.id(),
                      .item_uid = item.uid(),
                      .buy = buy,
                      .mode = Province::kAdvancedTeleportChoice,
                      .status = "in"};
}

// Looks for a way to pay in a fixed order: the item passed in, then a general teleport that the
// player holds, then buying the first general teleport. If none of these works, the price is shown
// in red and confirming leads to the gold store. Only the ways that can pay fill _data and set the
// teleporting handler.
void TeleportMenuRenderer::setupPlacementMode(const TileLocation& tile, const FavorItem* item) {
    ButtonSettings cancelSettings{.label = "radialmenu_cancel_button_text"};
    ButtonSettings confirmSettings{.label = "btn_teleport"};
    const auto confirmWith = [this](std::string_view toast, const FavorItem* used, std::optional<double> price) {
        // The handler outlives this call, so the toast's key is copied into a string of its own.
        // The marches are counted when the player confirms, not when the menu opens, so an army
        // sent out in between still stops the teleport.
        on_confirm = guard([this, toast = std::string(toast), used, price] {
            const Ref<City> city = City::current();
            if (Army::getNumberOfOccupiedMarchSlots(city ? std::optional(city->id()) : std::nullopt) != 0) {
                PageView::Load("error_toast", {{"content", localize("teleport_march_out_error_toast")},
                                               {"passthrough_document", true}});
                // Returning here leaves the item unspent, as no request has been sent yet.
                return;
            }
            // The toast is passed on as the completion, so it appears only after the server has
            // accepted the teleport.
            onTeleport([toast, used, price] { showTeleportToast(toast, used, price); });
        });
    };

    if (item) {
        setData(tile, *item, false);
        confirmSettings.icon = item->getImage();
        confirmSettings.cost = "x1";
        confirmWith("teleport_used_fi_toast", item, std::nullopt);
    } else {
        const ItemList teleports = generalTeleports();
        const FavorItem* held = nullptr;
        for (const FavorItem* teleport : teleports) {
            // Only the first held teleport in catalogue order is taken; once held is set, the
            // later ones are passed over.
            if (!held && CurrencyWatcher::GetAmount(teleport->uid()) > 0)
                held = teleport;
        }
        const FavorItem* first = teleports.empty() ? nullptr : teleports.front();
        // The price is that of the first teleport in the catalogue. The 0 for an empty catalogue
        // is never shown or charged, because each use of the price also checks first.
        const double price = first ? first->number("favor_cost"_k) : 0;
        if (held) {
            setData(tile, *held, false);
            confirmSettings.icon = held->getImage();
            confirmSettings.cost = "1x";
            confirmWith("teleport_used_fi_toast", held, std::nullopt);
        } else if (first && CurrencyWatcher::GetAmount("cur_favor") >= price) {
            // A balance equal to the price is enough: at a price of 500, 500 buys the teleport and
            // 499 falls through to the gold store.
            setData(tile, *first, true);
            confirmSettings.cost = Value(price).toString();
            confirmWith("teleport_buy_and_use_toast", first, price);
        } else {
            // Without a teleport in the catalogue there is nothing to buy, and confirming does nothing.
            confirmSettings.cost = first ? Value(price).toString() : std::string();
            confirmSettings.cannotPay = first != nullptr;
            if (first)
                on_confirm = [] { ItemShop::OpenGoldStore(); };
        }
    }
    // Comes last because the settings are copied into the load callback, so a change made
    // afterwards would not reach the buttons.
    loadPlacementModeButtons(confirmSettings, cancelSettings);
}

void TeleportMenuRenderer::loadPlacementModeButtons(const ButtonSettings& confirmSettings,
                                                    const ButtonSettings& cancelSettings) {
    // The buttons can be looked up only once the prefab is there, hence the callback. Until it has
    // run, confirm_btn and cancel_btn are empty and onCursorPress ignores every press.
    menu_root_obj = make<SceneObject>(SceneObjectData{
        .mesh = kMenuPrefab,
        .scale = Vector3f(1, 1, 1) * MENU_SCALE,
        .position = {0, -100, 0},
        .animation_once = {{std::string(kMenuAnimation)}},
        .loaded_callback = guard([this, confirmSettings, cancelSettings](const Ref<scenegraph::Node>& prefab) {
            fillButtons(prefab, confirmSettings, cancelSettings);
        })});
    menu_root_node = menu_root_obj->getNode();
    menu_root_node->setSortOrder(1);
    parent->addChild(menu_root_node);

    // The tint goes to the city's own image if the prefab has it, otherwise to the whole prefab.
    // The cast cuts 127.5 down to an alpha of 127.
    placement_city_obj = make<SceneObject>(
        SceneObjectData{.mesh = std::string(kCityPrefab), .loaded_callback = [](const Ref<scenegraph::Node>& prefab) {
                            // The city that would stand there shows half transparent.
                            const Ref<scenegraph::Node> city = prefab->findNamedSubNode("playercity_01_Image1");
                            (city ? city : prefab)->setColor({255, 255, 255, static_cast<std::uint8_t>(255 * 0.5)});
                        }});
    placement_city_node = placement_city_obj->getNode();
    placement_city_node->setSortOrder(1);
    parent->addChild(placement_city_node);

    placement_tile_obj = make<SceneObject>(SceneObjectData{.mesh = std::string(kPlacementTilePrefab),
                                                           .scale = Vector3f(1, 1, 1) * PLACEMENT_TILE_SCALE,
                                                           .position = {0, -20, 0},
                                                           .animation_once = {{"valid"}}});
    placement_tile_node = placement_tile_obj->getNode();
    placement_tile_node->setSortOrder(1);
    parent->addChild(placement_tile_node);
}

void TeleportMenuRenderer::fillButtons(const Ref<scenegraph::Node>& prefab, const ButtonSettings& confirmSettings,
                                       const ButtonSettings& cancelSettings) {
    // Either button may be missing from the prefab; the loop skips an empty one, and onCursorPress
    // needs both before it reacts.
    cancel_btn = prefab->findNamedSubNode("btn_cancel_radial_Image1");
    confirm_btn = prefab->findNamedSubNode("btn_confirm_radial_Image1");
    for (const Ref<scenegraph::Node>& button : {cancel_btn, confirm_btn})
        if (button)
            button->setVisible(true);
    // These sizes are the images' own, without the menu's scale or the map's zoom; onCursorPress
    // applies both when it tests a press.
    const SizeF cancelSize = spriteSize(cancel_btn);
    const SizeF confirmSize = spriteSize(confirm_btn);
    cancel_btn_width = cancelSize.w;
    cancel_btn_height = cancelSize.h;
    confirm_btn_width = confirmSize.w;
    confirm_btn_height = confirmSize.h;
    setLabel(prefab, "cancel_text", cancelSettings.label);
    // Only a teleport that the player already has brings an icon. When buying, the icon string is
    // empty and the prefab's icon node is left untouched.
    if (!confirmSettings.icon.empty()) {
        if (const auto icon = prefab->findNamedSubNode("confirm_icon_image").as<scenegraph::SpriteNode>()) {
            icon->setSprite(make<scenegraph::Sprite>(confirmSettings.icon));
            icon->setVisible(true);
        }
    }
    setLabel(prefab, "confirm_text", confirmSettings.label);
    setLabel(prefab, "confirm_cost", confirmSettings.cost,
             confirmSettings.cannotPay ? std::optional(kCannotPayColour) : std::nullopt);
    // The cost stands on its own plate, so that it reads clearly over a neighbour's level plaque.
    if (const Ref<scenegraph::Node> plate = prefab->findNamedSubNode("confirm_cost_plate"))
        plate->setVisible(!confirmSettings.cost.empty());
    const auto coordinates = prefab->findNamedSubNode("coordinates_node").as<scenegraph::TextNode>();
    if (coordinates)
        coordinates->setText(WorldUtils::getCoordinateString(_tile.province_id, _tile.chunk_id, _tile.tile_id));
    // The coordinates hang just under the chosen tile, where every ring menu of the map shows a tile's, and the buttons
    // stand below them: the ring's own place for the coordinates lies several rows further down, where they would seem
    // to name a tile below the one that the city would take.
    for (const std::string_view name : {"background", "coordinates_node"})
        moveTo(prefab, name, kCoordinatesY);
    // All parts of both buttons move by the same drop, so labels, icon and cost stay in place on
    // them. The press test needs no change for this, because it asks the nodes for their position
    // at the time of the press.
    for (const std::string_view name : {"btn_cancel_radial_Image1", "btn_confirm_radial_Image1", "cancel_text",
                                        "confirm_text", "confirm_icon_image", "confirm_cost_plate", "confirm_cost"})
        moveBy(prefab, name, -kButtonsDrop);
    for (const char* hidden : {"bookmarks", "radialmenu_bg02_Image1", "resource_image", "secondrow_node"})
        if (const Ref<scenegraph::Node> node = prefab->findNamedSubNode(hidden))
            node->setVisible(false);
}

void TeleportMenuRenderer::confirm() const {
    if (on_confirm)
        on_confirm();
}

bool TeleportMenuRenderer::isBeginnerTeleportToDifferentProvince() const {
    const Ref<City> city = City::current();
    // False without a placement or a city, in which case onTeleport goes on without asking for the
    // province's status.
    return _data && _data->item_uid == kBeginnerTeleportUid && city && city->province_id() != _data->tile.province_id;
}

void TeleportMenuRenderer::onTeleport(std::function<void()> completion) {
    if (!_data)
        return;
    // The menu has already closed when this runs, and an answer or a popup may take a while. The
    // reference held by go keeps this object and its _data alive until then.
    const Ref<TeleportMenuRenderer> self = this;
    const auto go = [self, completion] { self->teleport(completion); };
    if (isBeginnerTeleportToDifferentProvince()) {
        NetController::GetInstance().netRequest(
            {.controller = "game_events",
             .action = "beginner_teleport_province_status",
             .params = {{"province_id", _data->tile.province_id}},
             .callback =
                 [go](const Value& answer) {
                     const auto refuse = [](std::string_view description) {
                         CommonPopups::Ok(
                             {.title = "beginner_teleport_disabled_popup_title", .description = description});
                     };
                     // Leaving the present province is tested before entering the new one, so if
                     // both are barred the player is told about leaving only.
                     if (answer["beginner_teleport_out_allowed"_k] == Value(false))
                         return refuse("beginner_teleport_out_disabled_popup_description");
                     if (answer["beginner_teleport_allowed"_k] == Value(false))
                         return refuse("beginner_teleport_disabled_popup_description");
                     if (answer["has_active_kvk"_k] == Value(true)) {
                         CommonPopups::YesNo({.title = "popup_title_notice",
                                              .content = "teleport_warning_beginner_confirm",
                                              .confirm_desc = "teleport_warning_beginner_desc",
                                              .turn_red = true,
                                              .show_confirm_desc = true,
                                              .white_text = true,
                                              .yes_func = go});
                         // The popup decides from here: only its yes runs go, and turning it down
                         // leaves the city where it is with nothing sent.
                         return;
                     }
                     go();
                 },
             ._noqueue = true});
        // The answer's callback carries on from here. Falling through would start the teleport
        // before the province's status is known.
        return;
    }
    // This check takes the tile under "id", unlike the teleport request, which sends "tile_id".
    const Fields destination(
        {{"province_id", _data->tile.province_id}, {"chunk_id", _data->tile.chunk_id}, {"id", _data->tile.tile_id}});
    if (EmpireMissile::HasOutOfRangedMissile(destination)) {
        CommonPopups::Confirm(
            {.title = "confirmation_title", .content = "out_of_range_missile_on_teleport", .ok_func = go});
        // Only the popup's ok runs go; without this return the request would leave before the
        // player had answered.
        return;
    }
    go();
}

std::string TeleportMenuRenderer::getTeleportCommand() const {
    if (_data && _data->mode == Province::kInvadeTeleportChoice)
        return "use_invade_teleport";
    // _data holds just the id, so the item is looked up again to learn its type. Alliance
    // territory teleports have an action of their own; an item that cannot be found falls back to
    // the general one.
    const FavorItem* item = _data ? FavorItem::Get(_data->item_id) : nullptr;
    if (item && item->type() == FavorItem::kTypeAllianceTerritoryTeleport)
        return "use_alliance_territory_teleport";
    return "use_target_teleport";
}

// Sends the placement and reports on it through notifications: the request is announced at once,
// and a failure later, whether it comes as an error or inside an answer. The completion runs only
// when the server has agreed.
void TeleportMenuRenderer::teleport(std::function<void()> completion) {
    if (!_data)
        return;
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    NetController::GetInstance().netRequest(
        {.controller = "inventory",
         .action = getTeleportCommand(),
         .params = {{"province_id", _data->tile.province_id},
                    {"chunk_id", _data->tile.chunk_id},
                    {"tile_id", _data->tile.tile_id},
                    {"item_id", _data->item_id},
                    {"buy", _data->buy}},
         .callback =
             [completion](const Value& answer) {
                 // The answer's form is tested first, so the key is read only from a table.
                 if (answer.isTable() && answer["error_msg"_k] == Value(kNoTeamSelected)) {
                     // The server said no within a success: the map must hear of the failure all the same.
                     ZRNotificationCenter::GetInstance().post(
                         TeleportationHelper::CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION);
                     CommonPopups::Message({.title = "battle_arena_teleport_no_team_selected_title",
                                            .description = "battle_arena_teleport_no_team_selected_description",
                                            .buttons = {{.text = "ed_go_to_gold", .styleClass = "gold_btn"}},
                                            .callback = [](int) { ItemShop::OpenGoldStore(); }});
                     // Keeps the completion from running, which would otherwise show a success
                     // toast for a city that has not moved.
                     return;
                 }
                 if (completion)
                     completion();
             },
         ._onError =
             [](const NetError&) {
                 ZRNotificationCenter::GetInstance().post(
                     TeleportationHelper::CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION);
             },
         ._noqueue = true});
    // The notification and the sound follow the sending directly and do not wait for the answer,
    // so they mark the start of the attempt and not its success.
    center.post(TeleportationHelper::CITY_TELEPORT_REQUESTED_NOTIFICATION);
    SoundsMapping::PostGameEvent(SoundGameEvents::TELEPORT_BEGIN);
}

void TeleportMenuRenderer::onCursorPress(const input::Cursor& cursor) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world || !confirm_btn || !cancel_btn || !world->getCamera())
        return;
    const PointF touch = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // Brings the stored image sizes to their size on the screen. When the zoom level equals
    // ZOOM_DIVISOR the last part is 1; at half that zoom the touch areas are half as wide and
    // high.
    const double factor = MENU_SCALE * ZRGraphics::getTextureScale() * (world->getZoomLevel() / ZOOM_DIVISOR);
    const PointF confirmAt = confirm_btn->getScreenPosition(*world->getCamera());
    const PointF cancelAt = cancel_btn->getScreenPosition(*world->getCamera());
    const double confirmDx = std::abs(touch.x - confirmAt.x);
    const double confirmDy = std::abs(touch.y - confirmAt.y);
    const double cancelDx = std::abs(touch.x - cancelAt.x);
    const double cancelDy = std::abs(touch.y - cancelAt.y);
    // The distances run from a button's centre, hence the halves: a width of 80 at a factor of 0.5
    // reaches 20 to each side. Where the two areas overlap, the button nearer in x wins, and an
    // exact tie goes to cancel.
    if (confirmDx <= confirm_btn_width * factor / 2 && confirmDy <= confirm_btn_height * factor / 2 &&
        confirmDx < cancelDx) {
        // The reference keeps the menu alive through its own closing, since confirm() runs only in
        // the callback. By that order the ring is gone before a popup or toast can appear.
        const Ref<TeleportMenuRenderer> self = this;
        WorldRadialMenu::CloseMenu([self] { self->confirm(); }, false);
        return;
    }
    // Cancelling closes without a callback, so on_confirm never runs. A press outside both buttons
    // has no effect here.
    if (cancelDx <= cancel_btn_width * factor / 2 && cancelDy <= cancel_btn_height * factor / 2)
        WorldRadialMenu::CloseMenu({}, false);
}

void TeleportMenuRenderer::close(Callback callback, bool skip) {
    // The callback holds the nodes weakly and by copy, so it needs nothing from this object and
    // skips a node that is already gone or was never set. Removing the anchor takes along whatever
    // still hangs under it. The caller's callback comes last, so a confirmed teleport starts with
    // the ghost city already off the map.
    PrefabRadialMenuRenderer::close(
        [nodes = std::vector<Weak<scenegraph::Node>>{placement_city_node, _anchor}, callback] {
            for (const Weak<scenegraph::Node>& link : nodes)
                if (const Ref<scenegraph::Node> node = link.lock())
                    node->removeFromParent();
            if (callback)
                callback();
        },
        skip);
}

} // namespace veldrane
