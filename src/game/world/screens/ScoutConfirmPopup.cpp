#include "game/world/screens/ScoutConfirmPopup.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/screens/ScoutConfirmPopupVariant.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"

namespace veldrane {

void ScoutConfirmPopup::Open(const Value& tile) {
    if (const Ref<WorldScene> scene = WorldScene::GetInstance())
        scene->loadTilePopup(kDocument, {{"tile", tile}});
}

namespace {

/// What the scouts go to, as the map names it: the city's lord, or the kind of what stands there; empty for a tile
/// that the map leaves unnamed.
std::string targetName(const WorldMapTileData& tile) {
    if (std::string owner = tile.text("empire_name"_k); !owner.empty())
        return owner;
    const WorldMapObjects* object = WorldMapObjects::Get(tile.object_id());
    return object && !object->display_name().empty() ? localize(object->display_name()) : std::string();
}

} // namespace

void ScoutConfirmPopup::onLoad() {
    const WorldMapTileData tile(param("tile"_k));
    const Ref<UIDocument> doc(&document());
    // The line below names the province and the place; this one, what is there.
    if (const std::string target = targetName(tile); !target.empty())
        setText("description", Value(localize("scout_confirm_description_named", {{"name", target}})));
    ScoutConfirmPopupVariant::getCoordination(doc,
                                              Province::getProvinceName(tile.integer("province_id"_k)).value_or(""),
                                              WorldUtils::getCoordinateStringByTile(tile));
    ScoutConfirmPopupVariant::setLoyalty(doc);
    if (const Ref<City> city = City::current())
        setText("march_time",
                NumberFormatter::formatTimer(
                    Army::GetMarchDurationBy(tile, WorldMapArmyGlobals::type::SCOUT, {}, *city).march_time));
    onClick("btn_scout", [this, tile] {
        close();
        WorldPopupCommands::sendScout(tile);
    });
    closeOnClick("btn_cancel");
    closeOnClick("close_btn");
}

} // namespace veldrane
