/*
 * Drives the bar from the scene's aim: onLoad takes the missile and subscribes to the map's
 * notifications, and from then on scrolling leads to showArea and a chosen tile to showConfirm.
 * Both redraw the marks through one node, _area, which hangs in the scene's tile layer and is
 * replaced on each call. The select and confirm panels take turns, and backToSelect is both the
 * starting state and the way back.
 */
#include "game/military/marches/missiles/MissileTargetBar.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/HudHooks.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/marches/missiles/MissileAimingMode.h"
#include "game/scene/HudScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <limits>

namespace veldrane {

namespace {

constexpr std::string_view kCellImage = "wm_missile_target_cell.svg";
constexpr ColorB kStruck{90, 220, 110, 150};
constexpr ColorB kMissed{230, 70, 60, 150};

// The tile's id may come under either name; "tile_id" wins when both are present.
int tileIdOf(const Fields& tile) {
    return tile.has("tile_id"_k) ? tile.integer("tile_id"_k) : tile.integer("id"_k);
}

} // namespace

void MissileTargetBar::onLoad() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    _missile = scene && scene->target_missile ? scene->target_missile->getMissile() : nullptr;
    // Without an aim in progress there is nothing to show, so the bar closes before it observes
    // anything or hides the chat.
    if (!_missile) {
        close();
        return;
    }
    setLocalizedText("missile_name", _missile->getName());
    observe(Missile::UPDATE_SELECT_MODE_OVERLAY_WHEN_SCROLLING, [this](const Notification& note) {
        const Value& at = note.userInfo;
        showArea(at["province_id"_k].integer(), at["chunk_id"_k].integer(), at["tile_id"_k].integer());
    });
    observe(Missile::UPDATE_CONFIRM_MODE_OVERLAY,
            [this](const Notification& note) { showConfirm(note.userInfo["tile"_k]); });
    observe(Missile::CANCEL_WORLD_BAR_IN_SELECT_TARGET_MODE, [this](const Notification&) { close(); });
    onClick("cancel_btn", [] { MissileAimingMode::Cancel(); });
    onClick("confirm_btn", [] { MissileAimingMode::Confirm(); });
    onClick("back_btn", [this] { backToSelect(); });
    // The bar stands where the last lines of the chat do; they come back once the aim is over.
    HudHooks::GetInstance().setVisible(HudPiece::ChatBar, false);
    backToSelect();
}

void MissileTargetBar::onUnload() {
    // The marks belong to the map's layer and not to this document, so closing the bar would leave
    // them on the map.
    clearArea();
    // Visibility goes back to what the active scene's flags ask for, which need not be shown.
    HudHooks::GetInstance().setVisible(HudPiece::ChatBar, HudFlags::OfActiveScene().showChatBar);
}

void MissileTargetBar::backToSelect() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    // With the tile emptied, MissileAimingMode::Confirm returns early until another one is chosen.
    if (scene)
        scene->target_tile_data = {};
    show("select_panel");
    hide("confirm_panel");
    // Going back marks the area around the view's centre again, since the marks may still stand
    // around the tile that was tapped.
    if (const Ref<WorldMapTile> centre = scene ? scene->getCenterTile() : nullptr)
        showArea(centre->province_id, centre->chunk_id, centre->tile_id);
    else
        clearArea();
}

void MissileTargetBar::clearArea() {
    if (_area)
        _area->removeFromParent();
    _area.reset();
}

bool MissileTargetBar::showArea(int province_id, int chunk_id, int tile_id) {
    // The old marks go first, so a call that returns early below leaves none behind.
    clearArea();
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (!scene || !_missile)
        return false;
    _area = make<scenegraph::Node>();
    // The marks lie over every tile of the map.
    _area->setSortOrder(std::numeric_limits<double>::max() / 2);
    scene->tileObjectLayer()->addChild(_area);
    for (const Ref<WorldMapTile>& cell : _missile->getMissileAreaTiles(province_id, chunk_id, tile_id)) {
        const auto mark = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(kCellImage));
        mark->getSprite()->setTint(_missile->isTileValidInMissileArea(cell).valid ? kStruck : kMissed);
        mark->setPosition(cell->getWorldPosition());
        _area->addChild(mark);
    }
    // One valid tile is enough: an area of nine cells with one green and eight red marks still
    // counts as a target. The missile walks the area again for this answer, by the same check that
    // coloured the marks.
    const bool strikes = _missile->hasVaildTilesInMissileArea(province_id, chunk_id, tile_id).valid;
    setLocalizedText("select_state", strikes ? "missile_area_has_target" : "missile_area_no_target");
    setClass("select_state", "good", strikes);
    setClass("select_state", "bad", !strikes);
    return strikes;
}

void MissileTargetBar::showConfirm(const Value& tile) {
    const Fields target(tile);
    if (!_missile || !target.exists())
        return;
    hide("select_panel");
    show("confirm_panel");
    setText("target_coordinates", WorldUtils::getCoordinateStringByTile(target));
    const bool strikes = showArea(target.integer("province_id"_k), target.integer("chunk_id"_k), tileIdOf(target));
    // A refusal from the missile itself takes precedence; the general tile-type message is used
    // only when it raised none and the area holds nothing to strike. Either one disables the
    // confirm button.
    std::optional<std::string> refused = _missile->validateTargetTile(target);
    if (!refused && !strikes)
        refused = "missile_invalid_target_tile_type";
    setVisible("target_refused", refused.has_value());
    setLocalizedText("target_refused", refused ? Value(*refused) : Value());
    setLocalizedText("flight_time", "missile_flight_time",
                     {{"time", NumberFormatter::formatTimer(_missile->getMarchDurationByTargetTile(target))}});
    setEnabled("confirm_btn", !refused);
}

} // namespace veldrane
