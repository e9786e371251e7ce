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
#include "game/world/provinces/Province.h"

namespace veldrane {

void ScoutConfirmPopup::Open(const Value& tile) {
    if (const Ref<WorldScene> scene = WorldScene::GetInstance())
        scene->loadTilePopup(kDocument, {{"tile", tile}});
}

void ScoutConfirmPopup::onLoad() {
    const WorldMapTileData tile(param("tile"_k));
    const Ref<UIDocument> doc(&document());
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
