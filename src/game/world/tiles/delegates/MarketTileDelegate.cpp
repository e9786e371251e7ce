/*
 * Draws a market's guardian, name plate and health bar on a map tile, then keeps a once-a-second
 * countdown running on it. loadResource picks the guardian's state by comparing current health
 * with the value kept in tile.creature from the previous pass, and hands over to RefreshCountdown
 * once the plate and bar exist. RefreshCountdown then re-arms itself through a one-shot timer. A
 * nine-second damage timer and a market record listener mark the tile dirty, and unload stops both
 * timers and drops the listener.
 */
#include "game/world/tiles/delegates/MarketTileDelegate.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/events/GameEvents.h"
#include "game/items/markets/EmpireMarket.h"
#include "game/items/markets/MarketController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kDamageTimer = "creature.timer";
constexpr std::string_view kMarketTimer = "marketTimer";
constexpr std::string_view kListener = "market_listener";
constexpr std::string_view kCountdown = "despawn_timer_text";
// A lower bound on the half width given to the plate: a name of half width 25 still gets 40, one
// of 60 keeps 60.
constexpr double kMinimumNameWidth = 40;

/// Keeps a listener for as long as the tile holds it.
struct ListenerHolder final : Object {
    explicit ListenerHolder(Connection held) : connection(std::move(held)) {}
    Connection connection;
};

void drawGuardian(WorldMapTile& tile, const WorldMapCombatObjects& guardian, std::string_view state) {
    // Effects of the previous state go first, so that they don't pile up with those added below.
    tile.removeTileEffect();
    WorldTileDelegate::AddCharaterNode(tile, guardian.stateAnimation(state), guardian.color(),
                                       TileConstants::kVecMarketOffset, 1, guardian.anim_format(), true);
    for (const Field& effect : guardian.stateEffects(state).fields())
        tile.createTileEffect(WorldTileDelegate::ServerArtName(effect.key + ".pex"), effect.value.integer() - 1);
}

} // namespace

void MarketTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    const WorldMapObjects* object = WorldMapObjects::Get(tile.data.object_id());
    const WorldMapCombatObjects* guardian = object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr;
    // Leaving before setEmpty keeps whatever the tile already shows.
    if (!guardian)
        return;
    setEmpty(tile);
    _setBaseTerrain(tile);
    // The flag limits the bar's setup to once between unloads, however often the tile is redrawn.
    if (!tile.creature["loadedChildNodes"_k].truthy()) {
        setupHealthBar(tile, TileConstants::kVecMarketHealthOffset, TileConstants::kVecMarketHealthFrameOffset);
        tile.creature.set("loadedChildNodes", true);
    }
    MarketController& markets = MarketController::getInstance();
    const double health = markets.getCreatureHealthForTile(tile.data).current;
    // On the first pass the old value equals the current one, so a guardian that was already hurt
    // doesn't play the damage animation.
    if (!tile.creature["oldMarketHp"_k].isNumber())
        tile.creature.set("oldMarketHp", health);
    // Death is tested before the drop in health, so a killing blow shows "dead" and not "damage".
    if (health <= 0) {
        drawGuardian(tile, *guardian, "dead");
    } else if (tile.creature["oldMarketHp"_k].number() > health) {
        // A further hit restarts the nine seconds. With 100 stored and 80 now, "damage" is drawn
        // and 80 is stored below; the next pass compares 80 with 80 and falls through to idle.
        cancelTimer(tile, kDamageTimer);
        drawGuardian(tile, *guardian, "damage");
        startTimer(tile, std::string(kDamageTimer), 9, false, [](WorldMapTile& hit) { hit.markDirty(); });
    } else {
        tile.removeTileEffect();
        AddCharaterNode(tile, guardian->stateAnimation("idle"), guardian->color(), TileConstants::kVecMarketOffset, 1,
                        guardian->anim_format(), true);
    }
    const double width = std::max(
        kMinimumNameWidth,
        nameHalfWidth(addTextOverlay(tile, localize(object->display_name()), TileConstants::kVecMarketNameOffset,
                                     TileConstants::kColorLightOrange, "medium", "market_name")));
    const Ref<EmpireMarketData> record = EmpireMarketData::GetByTile(tile.data);
    if (record && record->entry_state() == EmpireMarketData::EntryState::INSIDE) {
        addOverlay(tile, true, std::string(TileConstants::kMarketOccupied), TileConstants::kVecMarketOccupyYou, 0.75);
        tile.setTint(TileConstants::kColorLightRed);
    }
    _addNameBackground(tile, width);
    _checkBorders(tile, province);
    // Must follow _addNameBackground, because the health bar is updated with the plate's scale.
    RefreshCountdown(tile);
    // Storing under the same key replaces the holder of an earlier load, so listeners don't
    // accumulate across redraws.
    tile.objects[std::string(kListener)] = make<ListenerHolder>(
        EmpireMarketData::AddObjectListener(tile.data.integer("market_model_id"_k), tile.data.integer("province_id"_k),
                                            tile.guard([&tile] { tile.markDirty(); })));
    tile.creature.set("oldMarketHp", health);
}

void MarketTileDelegate::_addNameBackground(WorldMapTile& tile, double width) const {
    const Ref<scenegraph::SpriteNode> plate =
        addOverlay(tile, false, "wm_name_plate.png", TileConstants::kVecMarketNameBackgroundOffset, 1, 0, {},
                   std::string(TileConstants::kNameBackgroundOverlayName));
    if (!plate)
        return;
    sizeNamePlate(*plate, width);
    plate->setPosition(TileConstants::kVecMarketNameBackgroundOffset);
    plate->setVisible(true);
}

void MarketTileDelegate::RefreshCountdown(WorldMapTile& tile) {
    // Both loadResource and the timer itself come here, so cancelling first keeps a single chain
    // of ticks per tile. The returns below for a missing event or frame end the chain until the
    // next load.
    cancelTimer(tile, kMarketTimer);
    const int eventId = tile.data.integer("event_id"_k);
    const Ref<GameEvents> event = eventId != 0 ? GameEvents::Get(std::to_string(eventId)) : nullptr;
    if (!event)
        return;
    MarketController& markets = MarketController::getInstance();
    const bool closed = markets.isMarketClosed(tile.data);
    const MarketController::Health health = markets.getCreatureHealthForTile(tile.data);
    const double current = closed ? 0 : health.current;
    const Ref<scenegraph::Node> plate = findChild(tile, TileConstants::kNameBackgroundOverlayName);
    const double plateScale = plate ? plate->getScale().x : 1;
    // A closed market counts as zero health, and a maximum of zero gives an empty bar instead of a
    // division by zero.
    updateHealthBar(tile, health.maximum > 0 ? current / health.maximum : 0, plateScale);
    // Flooring the server time lets a whole end time leave whole seconds, which the exact
    // even-second test below depends on.
    const double remaining = event->number("end_time"_k) - std::floor(serverTime());
    const Ref<scenegraph::Node> frame = findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (!frame)
        return;
    // The count stands in the bar's frame at the timer font's own size, as a creature's does: the frame keeps its
    // art's size rather than the plate's stretch, so dividing by the plate's scale, as for a stretched frame, squeezed
    // the digits to nothing and left a black bar; the frame's own scale is undone instead.
    if (!findChild(tile, kCountdown)) {
        // A frame scaled to 0.5 gives the text a factor of 2; a scale of zero or less falls back
        // to 1.
        const Vector3f frameScale = frame->getScale();
        addTextOverlay(tile, " ", TileConstants::kVecMarketTimerOffset, TileConstants::kColorWhite, "small", frame,
                       std::string(kCountdown), frameScale.x > 0 ? 1 / frameScale.x : 1,
                       frameScale.y > 0 ? 1 / frameScale.y : 1, "timer");
    }
    // With 10 seconds left the text shows, with 9 the bar does. A defeated guardian has no health
    // worth showing, so the text stays on.
    const bool countdown = markets.isCreatureDefeated(tile.data) || std::fmod(remaining, 2) == 0;
    tile.creature.set("despawnTimerVisible", countdown);
    const Ref<scenegraph::TextNode> text = findChild(tile, kCountdown).as<scenegraph::TextNode>();
    const Ref<scenegraph::Node> bar = findChild(tile, TileConstants::kHealthOverlayName);
    if (text) {
        text->setVisible(countdown);
        // The clamp holds the display at zero once the end time has passed, while the ticks go on.
        text->setText(closed ? localize("market_tile_closed") : NumberFormatter::formatTimer(std::max(0.0, remaining)));
        text->setColor(TileConstants::kColorWhite);
    }
    // Just the fill is hidden; the frame stays, being the parent of the text.
    if (bar)
        bar->setVisible(!countdown);
    startTimer(tile, std::string(kMarketTimer), 1, false, RefreshCountdown);
}

void MarketTileDelegate::unload(WorldMapTile& tile) const {
    tile.creature.set("despawnTimerVisible", false);
    cancelTimer(tile, kDamageTimer);
    cancelTimer(tile, kMarketTimer);
    tile.objects.erase(std::string(kListener));
    WorldTileDelegate::unload(tile);
    // Left true, this would make the next loadResource skip setupHealthBar.
    tile.creature.set("loadedChildNodes", Value());
}

} // namespace veldrane
