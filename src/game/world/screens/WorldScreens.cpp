#include "game/world/screens/WorldScreens.h"

#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVC.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/FormationScreen.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/views/ArmyTroopViews.h"
#include "game/social/share/ShareCoords.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/bookmarks/Bookmark.h"
#include "game/world/commands/PveDocCommands.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/screens/CreatureAttackPopup.h"
#include "game/world/screens/ScoutConfirmPopup.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane::WorldScreens {

namespace {

/// Tells the player why the city may not move to that tile, when the teleport rules give a reason; a refusal without
/// one is left to the server, which knows the provinces that the client may not have heard of.
bool explainTeleportRefusal(const TileLocation& place) {
    const Ref<City> city = City::current();
    if (!city || !city->map())
        return false;
    const Fields destination({{"province_id", place.province_id}, {"chunk_id", place.chunk_id}, {"id", place.tile_id}});
    const TeleportChoice choice = Province::GetTeleportChoice(city->province_id(), destination);
    if (choice.choice != Province::kNoTeleportChoice || choice.refusal.empty())
        return false;
    CommonPopups::Ok({.description = choice.refusal});
    return true;
}

/// The Territory Teleport that the player holds, for a tile in the territory of its alliance: that item's use brings
/// the map to the alliance's fortress, and there the placement menu moves the city with it. Nothing elsewhere, where
/// the menu takes a general teleport.
const FavorItem* territoryTeleportFor(const TileLocation& place) {
    if (!TerritoryManager::GetInstance().isOwner(place.province_id, place.chunk_id, place.tile_id))
        return nullptr;
    for (const FavorItem* item : FavorItem::itemsInType(FavorItem::kTypeAllianceTerritoryTeleport))
        if (item->type() == FavorItem::kTypeAllianceTerritoryTeleport && item->getCount() > 0)
            return item;
    return nullptr;
}

/// What an empty tile shows: its place and terrain, and the ways to bookmark it, to share it, to camp an army on it and
/// to move the city there.
class WorldTilePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"coordinates", MVC::TEXT},
                {"terrain", MVC::TEXT},
                {"wonder_note", MVC::TEXT, MVC::VISIBLE},
                {"land_note", MVC::TEXT, MVC::VISIBLE},
                {"bookmark_btn", MVC::TEXT},
                {"share_btn", MVC::TEXT},
                {"teleport_btn", MVC::TEXT, MVC::VISIBLE},
                {"encamp_btn", MVC::TEXT, MVC::VISIBLE},
                {"close_btn", MVC::TEXT},
                {"missile_btn", MVC::VISIBLE},
                {"missile_btn_text", MVC::TEXT},
                {"territory_btn", MVC::TEXT, MVC::VISIBLE},
                {"expansion_btn", MVC::TEXT, MVC::VISIBLE}};
    }

private:
    void onLoad(const Value& params) override {
        child("coordinates").setText(params["coordinates"_k]);
        child("terrain").setText(Value("terrain_kind_" + std::to_string(params["terrain"_k].integer())));
        child("bookmark_btn").setText(Value("bookmark_add"));
        const WorldMapTileData tile(params["tile"_k]);
        child("bookmark_btn").onClick([this, tile] {
            PveDocCommands::CreateBookmark(tile, WorldUtils::getCoordinateStringByTile(tile));
            close();
        });
        // The place may be told to others: copied, posted in the chat or put in a mail.
        child("share_btn").setText(Value("btn_share"));
        child("share_btn").onClick([this] {
            const Ref<WorldMapTile> shown = WorldPopupCommands::tile();
            close();
            if (shown)
                ShareCoords::shareCoords(*shown);
        });
        // Water, mountains, impassable ground and the wonder's area take neither the city nor a building, so the
        // tile offers neither.
        const bool buildable = params["buildable"_k].truthy();
        // Open land about the wonder takes neither: the popup says why its Teleport and Build here are missing.
        child("wonder_note").setText(Value("world_tile_wonder_ground"));
        child("wonder_note").setVisible(params["wonder_ground"_k].truthy());
        // As does land that no city can stand on, water, mountains or impassable ground.
        const std::string landNote = params["land_note"_k].text();
        child("land_note").setVisible(!landNote.empty());
        if (!landNote.empty())
            child("land_note").setText(Value(landNote));
        // The placement menu picks the teleport that the player holds, or offers one for premium currency; in the
        // alliance's territory it takes the Territory Teleport when one is held.
        child("teleport_btn").setText(Value("btn_teleport"));
        child("teleport_btn").setVisible(buildable);
        child("teleport_btn").onClick([this, place = tile.location()] {
            close();
            if (!explainTeleportRefusal(place))
                TeleportMenuRenderer::OpenAt(place, territoryTeleportFor(place));
        });
        // An army may camp on open land; water and impassable ground take no camp, and land not yet known may be
        // either.
        const int terrain = params["terrain"_k].integer();
        child("encamp_btn").setText(Value("world_tile_encamp_button"));
        child("encamp_btn")
            .setVisible(terrain > 0 && terrain != WorldMapTile::kWater && terrain != WorldMapTile::kBlock);
        child("encamp_btn").onClick([this, tile] {
            close();
            if (WorldPopupCommands::validMarch(tile.location().province_id))
                FormationScreen::Open(tile, WorldMapArmyGlobals::type::ENCAMP);
        });
        // A member whose alliance may place a building offers it this tile.
        child("territory_btn").setText(Value("territory_build_tile_button"));
        child("territory_btn").setVisible(buildable && AllianceScreens::CanPlaceTerritory());
        child("territory_btn").onClick([this, tile] {
            close();
            AllianceScreens::OpenTerritoryBuild(tile.location(), WorldUtils::getCoordinateStringByTile(tile));
        });
        // The player's own buildings of the map go up on a free tile.
        child("expansion_btn").setText(Value("tile_expansion_build_tile_button"));
        child("expansion_btn").setVisible(buildable && !TileExpansionUtils::GetBuildingList().empty());
        child("expansion_btn").onClick([this, tile] {
            close();
            TileExpansionUtils::ShowBuildingList(tile.values());
        });
        child("close_btn").onClick([this] { close(); });
        // The silo's button: to aim at this tile, or to see the missile that is aimed here.
        EmpireMissile::BuildButtonsInMvcTilePopups(tile, child("missile_btn"), child("missile_btn_text"));
        child("missile_btn").onClick([this, tile] {
            close();
            BuildingDocuments::TryShow("building_u_missile_silo", {}, {},
                                       Value{{"tile", tile.values()}, {"slot_id", EmpireMissile::DEFAULT_SLOT_ID}});
        });
    }
};

/// A place that offers no act of the player's, such as a wonder without the player's alliance or a dig site: its name
/// and place, what it is and why nothing can be done there, and the ways to bookmark and share it.
class PlacePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"title", MVC::TEXT},
                {"coordinates", MVC::TEXT},
                {"about", MVC::TEXT, MVC::VISIBLE},
                {"why", MVC::TEXT, MVC::VISIBLE},
                {"bookmark_btn", MVC::TEXT},
                {"share_btn", MVC::TEXT},
                {"close_btn", MVC::TEXT}};
    }

private:
    void onLoad(const Value& params) override {
        // The texts come localised, and the names in them may be players'; they go in as values.
        child("title").setText(Value(params["name"_k].text()));
        child("coordinates").setText(Value(params["coordinates"_k].text()));
        for (const Key line : {"about"_k, "why"_k}) {
            const std::string text = params[line].text();
            child(line.text()).setText(Value(text));
            child(line.text()).setVisible(!text.empty());
        }
        const WorldMapTileData tile(params["tile"_k]);
        child("bookmark_btn").setText(Value("bookmark_add"));
        child("bookmark_btn").onClick([this, tile, name = params["name"_k].text()] {
            PveDocCommands::CreateBookmark(tile, name);
            close();
        });
        child("share_btn").setText(Value("btn_share"));
        child("share_btn").onClick([this] {
            const Ref<WorldMapTile> shown = WorldPopupCommands::tile();
            close();
            if (shown)
                ShareCoords::shareCoords(*shown);
        });
        child("close_btn").onClick([this] { close(); });
    }
};

/// An ally's city that has room for troops: what it still takes, and the way on to the formation.
class ReinforcePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"target", MVC::TEXT},
                {"coordinates", MVC::TEXT},
                {"room", MVC::TEXT},
                {"reinforce_btn", MVC::TEXT},
                {"close_btn", MVC::TEXT}};
    }

private:
    void onLoad(const Value& params) override {
        const WorldMapTileData tile(params["tile"_k]);
        const double room = std::max(0.0, params["available"_k].number());
        // The owner's name is theirs: it goes in as a value, never as a key or markup.
        child("target").setText("reinforce_popup_target", {{"name", tile.text("empire_name"_k)}});
        child("coordinates").setText(Value(WorldUtils::getCoordinateStringByTile(tile)));
        child("room").setText("reinforce_popup_room", {{"count", NumberFormatter::localize(room)}});
        child("reinforce_btn").setText(Value("reinforce_popup_send"));
        const Value context = params["context"_k];
        child("reinforce_btn").onClick([this, tile, context, room] {
            close();
            WorldPopupCommands::_send_reinforce(tile, context, Value{{"troop", room}});
        });
        child("close_btn").onClick([this] { close(); });
    }
};

/// The city asked to take troops has no room for them: its owner has no embassy, or it is full.
class NeedEmbassyPopup final : public DocumentController {
    void onLoad() override {
        closeOnClick("close");
        closeOnClick("ok");
    }
};

/// What the effects laid on a tile give the armies that stand on it, buff by buff. The tile names its buffs by uid,
/// separated by commas; a uid that the content does not know is passed over.
class TileEffectsPopup final : public DocumentController {
    void onLoad() override {
        const WorldMapTileData tile(param("tile"_k));
        setText("effects_coordinates", WorldUtils::getCoordinateStringByTile(tile));
        removeChildren("effects_list");
        bool shown = false;
        for (const std::string& uid : strings::split(tile.text("tile_buffs"_k), ",")) {
            const Buff* buff = Buff::GetByUID(strings::trim(uid));
            if (!buff)
                continue;
            shown = true;
            append("effects_list", markup("<div class='heading'>{}</div>", localize(buff->buff_name())));
            append("effects_list", TileEffectsHelper::GetBenefitRmlFromBuff(*buff));
        }
        setVisible("effects_none", !shown);
        closeOnClick("close_btn");
        closeOnClick("ok_btn");
    }
};

/// The line-up overview page has no content in this deployment: its document is the placeholder page, which binds
/// nothing of its own.
class LineupOverviewPlaceholder final : public View {
public:
    static ViewDeclaration Elements() { return {}; }
};

/// One icon that acts when tapped.
class AnyIcon final : public View {
public:
    static ViewDeclaration Elements() { return {MVC::BOUNDS, {"icon", MVC::IMAGE}}; }

private:
    void onLoad(const Value& params) override {
        child("icon").setSrc(params["icon"_k]);
        child("icon").onClick([this] {
            const Value action = model().getParams()["on_click"_k];
            if (action.isFunction())
                action();
        });
    }
};

/// A march on the map: where it goes and when it gets there. Names are shown as text.
class MarchingTroopPopup final : public DocumentController {
    void onLoad() override {
        const Fields march(data());
        setLocalizedText("march_type", "march_type_" + march.text("type"_k));
        setText("march_owner", march.text("from_name"_k));
        // A march to a tile without a name heads for its coordinates.
        setText("march_target", march.nonEmptyText("dest_name"_k)
                                    .value_or(WorldUtils::getCoordinateStringByTile(
                                        Fields(Value{{"province_id", march.field("dest_province_id"_k)},
                                                     {"chunk_id", march.field("dest_chunk_id"_k)},
                                                     {"tile_id", march.field("dest_tile_id"_k)}}))));
        every(1.0, [this, end = march.number("dest_time"_k)] {
            setText("march_time", NumberFormatter::formatTimer(std::max(0.0, std::ceil(end - serverTime()))));
        });
        closeOnClick("close");
        showOwnTroops(march);
    }

    /// The player's own march lists what it carries; another player's keeps it to itself.
    void showOwnTroops(const Fields& march) {
        const int cityId = march.integer("city_id"_k);
        const int armyId = march.field("army_id"_k).isPresent() ? march.integer("army_id"_k) : march.integer("id"_k);
        const bool own = bool(Army::Get(cityId, armyId));
        setVisible("troops_btn", own);
        if (!own)
            return;
        // The heading reads "Troops" and what the army is doing at the time of the tap ("Gathering", "Returning").
        onClick("troops_btn", [cityId, armyId] {
            const Ref<Army> army = Army::Get(cityId, armyId);
            if (!army)
                return;
            Popup::LoadModal(
                ArmiesViewTroop::kDocument,
                {{"city_id", cityId}, {"army_id", armyId}, {"action", localize(army->getDisplayAction())}});
        });
    }
};

} // namespace

void Register() {
    MVCView::Register<WorldTilePopup>("world_tile_popup");
    MVCView::Register<AnyIcon>("any_icon");
    MVCView::Register<ReinforcePopup>(kReinforcePopup);
    MVCView::Register<PlacePopup>(kPlacePopup);
    MVCView::Register<LineupOverviewPlaceholder>(kLineupOverview);
    Documents::Register<MarchingTroopPopup>("marchingtroop_popup.rml");
    Documents::Register<CreatureAttackPopup>(CreatureAttackPopup::kDocument);
    Documents::Register<ScoutConfirmPopup>(ScoutConfirmPopup::kDocument);
    Documents::Register<TileEffectsPopup>("tile_effects_popup.rml");
    Documents::Register<NeedEmbassyPopup>(kNeedEmbassyPopup);
    // Line-up combat is off in this deployment: its overview page stays a placeholder.
    Documents::RegisterPlaceholder("v_lineup_overview.rml", "lineup_overview_title");
    Documents::RegisterPlaceholder("mapoverview_icon.rml", "mapoverview_title");
}

} // namespace veldrane::WorldScreens
