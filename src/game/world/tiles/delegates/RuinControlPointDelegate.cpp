/*
 * Draws a ruin's control point on the world map: its art, level, effects, event countdown, owner
 * mark and the emblem of the alliance that holds it. loadResource empties the tile, reads the
 * definition and level data, and hands the art to a load callback, so art and emblem may appear
 * later than the rest. Sprite art gets its emblem as overlays placed by the art's height, while
 * prefab art has it put inside the prefab. The countdown re-arms its own timer every second, and
 * emptying or unloading the tile cancels it.
 */
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/RuinTypes.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kEventTimer = "event_timer";
constexpr std::string_view kCountdown = "despawn_timer_text";
// The art node's name is shared by drawArt, which registers the sprite under it, and artHeight,
// which looks it up again.
constexpr std::string_view kArtObject = "res_obj";
constexpr std::string_view kArtNode = "res_node";

const RuinControlPointDelegateVariant& settings() {
    return RuinControlPointDelegateVariant::GetInstance();
}

/// The emblem image of the occupying alliance on the map; empty without one.
std::string emblemImage(const WorldMapTile& tile) {
    const Value emblem = tile.data.field("alliance_emblem"_k);
    return emblem.isTable() ? WorldTileDelegate::ServerArtName(emblem["world_image"_k].text()) : std::string();
}

/// The prefab art's "emblem" child gets the occupying alliance's emblem in place of what the prefab brought.
void fillPrefabEmblem(WorldMapTile& tile, const Ref<SceneObject>& art) {
    // Prefabs without an "emblem" child are left as they came.
    const Ref<scenegraph::Node> holder = art->findNode("emblem");
    if (!holder)
        return;
    // Emptied before the image is checked, so a point with no alliance emblem shows an empty
    // holder rather than the prefab's own content.
    holder->removeAllChildren();
    const std::string image = emblemImage(tile);
    if (image.empty())
        return;
    if (image.find(".qdpf") != std::string::npos) {
        const auto emblem = make<SceneObject>(SceneObjectData{.mesh = image});
        holder->addChild(emblem->getNode());
        // The tile keeps a reference to the emblem's scene object, which would otherwise be held
        // only by the local variable. The sprite below needs none, because its parent node holds
        // it.
        tile.objects["res_emblem"] = emblem;
    } else {
        holder->addChild(make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(image)));
    }
}

/// Draws the control point's art. True when the emblem is to be drawn over it; prefab art carries its own.
bool drawArt(WorldMapTile& tile, const std::string& image) {
    // Prefab art returns false even when it was drawn, because the result tells the caller whether
    // to overlay an emblem, not whether drawing succeeded.
    if (image.ends_with(".qdpf")) {
        const Ref<scenegraph::Node> parent = WorldTileDelegate::getSpriteLowerLayerNode(tile);
        if (!parent)
            return false;
        const Ref<SceneObject> art =
            WorldTileDelegate::loadPrefab(tile, image, std::string(kArtObject), std::string(kArtNode), {},
                                          [](WorldMapTile& shown, const Ref<SceneObject>& loaded) {
                                              // The prefab may come only once its asset has been downloaded.
                                              if (settings().SHOW_ALLIANCE_SYMBOL)
                                                  fillPrefabEmblem(shown, loaded);
                                          });
        parent->addChild(art->getNode());
        tile.transientNodes.push_back(art->getNode());
        return false;
    }
    const Ref<scenegraph::SpriteNode> node = WorldTileDelegate::addOverlay(tile, false, image, {}, 1);
    if (node && image.ends_with(".png")) {
        const Ref<scenegraph::Sprite> sprite = node->getSprite();
        const double height = sprite ? sprite->getDimensions().h : 0;
        // Raises the image by half its height plus the configured offset: a height of 200 and an
        // offset of 10 put it at 110. Without a sprite the height counts as 0 and only the offset
        // remains.
        node->setPosition({0, height / 2 + settings().CONTROL_POINT_OFFSET_Y, 0});
    }
    if (node)
        WorldTileDelegate::registerChild(tile, std::string(kArtNode), node);
    return true;
}

/// The height of the art as drawn, or 0 for art without dimensions.
double artHeight(const WorldMapTile& tile) {
    // Divides by the texture scale, so a sprite 200 high at scale 2 counts as 100. A node that is
    // absent or is no sprite gives 0, which places the emblem by its offset alone.
    const Ref<scenegraph::SpriteNode> node = WorldTileDelegate::findChild(tile, kArtNode).as<scenegraph::SpriteNode>();
    const Ref<scenegraph::Sprite> sprite = node ? node->getSprite() : nullptr;
    return sprite ? sprite->getDimensions().h / ZRGraphics::getTextureScale() : 0;
}

const StaticData* definitionOf(int id) {
    const StaticClass* sheet = StaticData::FindClass("RuinControlPointData");
    return sheet ? sheet->Get(id) : nullptr;
}

// Returns an empty list when the level has no effects of that kind, so AddEffects is always given
// a list.
Value effectsOf(const Fields& level, bool occupied) {
    const Value effects = level.field(occupied ? "effects_occupied"_k : "effects_unoccupied"_k);
    return effects.isTable() ? effects : Value::list();
}

std::string art(std::string_view key) {
    return SheetConstants::Get("WORLDART", key, "");
}

// Shows whose point this is. A vassal ruin gets the holder's name in a colour for mine, ally or
// enemy; other ruins get an occupation overlay.
void markOwner(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    const bool mine = controller && controller->isOwnedByCurrentPlayer(tile.data);
    const int alliance = PlayerContext::allianceId();
    // An alliance id of 0 means no alliance. Without the first test, two players who both have
    // none would count as allies.
    const bool ally = alliance > 0 && tile.data.alliance_id() == alliance;
    if (tile.data.integer("ruin_type"_k) == RuinTypes::VASSAL.VALUE) {
        WorldTileDelegate::addEmpireName(
            tile, nullptr, mine,
            mine ? settings().COLOR_MY_RUIN_VASSAL
                 : (ally ? settings().COLOR_AC_RUIN_VASSAL : settings().COLOR_ENEMY_RUIN_VASSAL));
        return;
    }
    // The enemy mark is the default, and the tests below run in order of precedence: a foreign
    // enemy comes first, then the player's own point, then allies and alliance group camps. Only
    // the player's own mark changes position.
    std::string mark = "OVERLAY_OCCUPY_ENEMY";
    Vector3f at = TileConstants::kVecOccupyOther;
    if (WorldTileDelegate::isForeignEnemy(tile)) {
        mark = "OVERLAY_OCCUPY_INVADER";
    } else if (mine) {
        mark = "OVERLAY_OCCUPY_YOU";
        at = TileConstants::kVecOccupyYou;
    } else if (ally || WorldUtils::IsAllianceGroupArmyCamp(tile.data)) {
        mark = "OVERLAY_OCCUPY_ALLY";
    }
    WorldTileDelegate::addOverlay(tile, true, art(mark), at, 1);
}

} // namespace

void RuinControlPointDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    if (!tile.isLoaded)
        load(tile);
    // Clears the previous drawing before anything is added. It also cancels the countdown, which
    // RunCountdown starts again below if the event is still there.
    setEmpty(tile);
    _setBaseTerrain(tile);
    const int id = tile.data.integer("ruin_data_id"_k);
    const StaticData* definition = definitionOf(id);
    if (!definition) {
        log::warning("Cannot find ruin with ID %s", id);
        return;
    }
    // A point that is not visible gets at most its dead zone terrain; level, effects, countdown
    // and owner mark are all skipped.
    if (!tile.data.flag("visible"_k)) {
        if (const std::string deadZone = definition->text("dead_zone_image"_k); !deadZone.empty())
            setTerrain(tile, deadZone);
        return;
    }
    // A scale that is missing, zero or negative becomes 1, so the emblem cannot vanish or flip;
    // 1.5 is kept as it is.
    const EmblemPlacement placement{.x = definition->number("offset_x"_k),
                                    .y = definition->number("offset_y"_k),
                                    .scale = definition->number("scale"_k) > 0 ? definition->number("scale"_k) : 1};
    // A record without a level uses the data of level 1 for art and effects, while addLevelText
    // below still receives the record's own number.
    const int recordLevel = tile.data.integer("ruin_level"_k);
    const Fields level = definition->levelData(recordLevel > 0 ? recordLevel : 1);
    const std::string image = ServerArtName(level.text("image_name"_k));
    const double contested = level.number("contested_duration"_k);
    // Captures copies only and takes the tile as a parameter, because it can run after this method
    // and its locals are gone. drawArt must run first, since artHeight measures the node it
    // registers.
    const auto loader = [image, contested, placement](WorldMapTile& shown) {
        if (drawArt(shown, image) && settings().SHOW_ALLIANCE_SYMBOL)
            addAllianceSymbol(shown, artHeight(shown), contested, placement);
    };
    tile.setLoadAssetCallback("ruin", loader);
    _checkBorders(tile, province);
    const bool vassal = tile.data.integer("ruin_type"_k) == RuinTypes::VASSAL.VALUE;
    addLevelText(tile, recordLevel, settings().CONTROL_POINT_LEVEL_TEXT_OFFSET_X,
                 settings().CONTROL_POINT_LEVEL_TEXT_OFFSET_Y,
                 vassal ? std::optional(settings().COLOR_RUIN_VASSAL_LEVEL_PLACARD) : std::nullopt);
    // Any state above idle counts as occupied and selects the other set of effects.
    AddEffects(tile, effectsOf(level, tile.data.integer("ruin_control_point_state"_k) > RuinControlPointState::IDLE));
    if (tile.data.integer("event_id"_k) != 0) {
        // The bar is set up before RunCountdown, which looks for its frame and gives up when there
        // is none.
        setupHealthBar(tile, TileConstants::kVecRuinTimerNodeOffset, TileConstants::kVecRuinTimerFrameOffset);
        if (const Ref<scenegraph::Node> plate = getNameBackgroundOverlayNode(tile))
            plate->setScale(TileConstants::kVecRuinTimerFrameScale);
        updateHealthBar(tile, 0, TileConstants::kVecRuinTimerFrameScale.x);
        RunCountdown(tile);
    }
    WorldController* controller = tile.getDataSource();
    // This asks whether any player owns the point; whether it is the current one is decided in
    // markOwner.
    if (controller && controller->isOwnedByPlayer(tile.data))
        markOwner(tile);
}

// Draws the remaining time and schedules itself again in a second. Each early return leaves no
// timer running, so the countdown ends by itself once the event is gone from the tile.
void RuinControlPointDelegate::RunCountdown(WorldMapTile& tile) {
    // A call from loadResource may come while a tick is pending; cancelling first keeps a single
    // countdown per tile.
    cancelTimer(tile, kEventTimer);
    const int eventId = tile.data.integer("event_id"_k);
    const double eventEnd = tile.data.number("event_end_time"_k);
    if (eventId == 0 || eventEnd == 0)
        return;
    double remaining = 0;
    if (const Ref<GameEvents> event = GameEvents::Get(std::to_string(eventId))) {
        // Time is rounded down to whole seconds and the result stops at 0: an end of 1000 at time
        // 940.7 gives 60, and an end already passed gives 0 rather than a negative count.
        remaining = std::max(0.0, event->number("end_time"_k) - std::floor(serverTime()));
    } else if (const Ref<City> city = City::current(); city && !city->isInHomeProvince(tile.province_id)) {
        // When the event itself is not known, the end time from the tile's record is used, but
        // only for a player with a city whose home province is a different one.
        remaining = std::max(0.0, eventEnd - std::floor(serverTime()));
    } else {
        return;
    }
    const Ref<scenegraph::Node> frame = findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (!frame)
        return;
    // The count reads at the timer font's own size. The frame keeps its art's width rather than the name plate's, so
    // dividing by the plate's stretch, as for a stretched frame, would squeeze the digits; the frame's own scale is
    // undone instead.
    const Vector3f frameScale = frame->getScale();
    // The blank text is a placeholder that gets its digits just below. A frame scaled by 0.5 gives
    // the text a scale of 2, which cancels out; a zero or negative scale falls back to 1 and
    // avoids a division by zero.
    addTextOverlay(tile, " ", TileConstants::kVecRuinTimerOffset, TileConstants::kColorWhite, "small", frame,
                   std::string(kCountdown), frameScale.x > 0 ? 1 / frameScale.x : 1,
                   frameScale.y > 0 ? 1 / frameScale.y : 1, "timer");
    if (const Ref<scenegraph::TextNode> text = findChild(tile, kCountdown).as<scenegraph::TextNode>())
        text->setText(NumberFormatter::formatTimer(remaining));
    startTimer(tile, std::string(kEventTimer), 1, false, RunCountdown);
}

void RuinControlPointDelegate::setEmpty(WorldMapTile& tile) const {
    // The timer goes before the base class clears the tile, so that no tick looks for a frame on
    // an emptied tile.
    cancelTimer(tile, kEventTimer);
    WorldTileDelegate::setEmpty(tile);
}

void RuinControlPointDelegate::unload(WorldMapTile& tile) const {
    // The same order as in setEmpty, for the same reason.
    cancelTimer(tile, kEventTimer);
    WorldTileDelegate::unload(tile);
}

void RuinControlPointDelegate::addAllianceSymbol(WorldMapTile& tile, double controlPointHeight,
                                                 double contestedDuration, const EmblemPlacement& placement) {
    const std::string image = emblemImage(tile);
    // Without province information or an emblem nothing is drawn, not even the banner behind it.
    if (!Province::getProvinceInfo(tile.province_id) || image.empty())
        return;
    // A duration of 0 means contested for good. Otherwise a contest that started at 1000 with a
    // duration of 300 is still contested at 1299 and no longer at 1300.
    const bool contested =
        contestedDuration == 0 || tile.data.number("contest_start_time"_k) + contestedDuration > serverTime();
    // A composite emblem picks its banner colour through its state, so the separate banner overlay
    // below is not added for it.
    if (image.find(".xml") != std::string::npos) {
        namespace State = TileConstants::ALLIANCE_EMBLEM_COMPOSITE_STATE;
        addCompositeNode(tile, image, std::string(contested ? State::RED_BANNER : State::BLUE_BANNER), {0, 0, 0},
                         getOverlayOverTextNode(tile));
        return;
    }
    namespace Tint = TileConstants::ALLIANCE_EMBLEM_PNG_STATE;
    // Banner and emblem share this height so that they stay level: art 100 high with an offset of
    // 5 gives 55. The horizontal offset and the scale apply to the emblem alone.
    const double y = controlPointHeight / 2 + placement.y;
    addOverlay(tile, true, "wv_icon_banner.png", {-5, y, 0}, 1.0, 1001,
               contested ? Tint::RED_BANNER : Tint::BLUE_BANNER, "ruin_banner");
    addOverlay(tile, true, image, {placement.x, y, 0}, placement.scale, 1002, {}, "ruin_emblem");
}

// Vassal ruins are exempt from the graying, whichever province they stand in.
bool RuinControlPointDelegate::shouldGrayForeignProvince(const WorldMapTile& tile) const {
    return tile.data.integer("ruin_type"_k) != RuinTypes::VASSAL.VALUE;
}

} // namespace veldrane
