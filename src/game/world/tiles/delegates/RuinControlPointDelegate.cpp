#include "game/world/tiles/delegates/RuinControlPointDelegate.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/events/GameEvents.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/RuinTypes.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

namespace veldrane {

namespace {

using namespace RuinControlPointDelegateVariant;

constexpr std::string_view kEventTimer = "event_timer";
constexpr std::string_view kCountdown = "despawn_timer_text";

const StaticData* definitionOf(int id) {
    const StaticClass* sheet = StaticData::FindClass("RuinControlPointData");
    return sheet ? sheet->Get(id) : nullptr;
}

Value effectsOf(const Fields& level, bool occupied) {
    const Value effects = level.field(occupied ? "effects_occupied"_k : "effects_unoccupied"_k);
    return effects.isTable() ? effects : Value::list();
}

std::string art(std::string_view key) {
    return SheetConstants::Get("WORLDART", key, "");
}

void markOwner(WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    const bool mine = controller && controller->isOwnedByCurrentPlayer(tile.data);
    const int alliance = AllianceController::GetInstance().getAllianceId();
    const bool ally = alliance > 0 && tile.data.alliance_id() == alliance;
    if (tile.data.integer("ruin_type"_k) == RuinTypes::VASSAL.VALUE) {
        WorldTileDelegate::addEmpireName(
            tile, nullptr, mine, mine ? COLOR_MY_RUIN_VASSAL : (ally ? COLOR_AC_RUIN_VASSAL : COLOR_ENEMY_RUIN_VASSAL));
        return;
    }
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
    setEmpty(tile);
    _setBaseTerrain(tile);
    const int id = tile.data.integer("ruin_data_id"_k);
    const StaticData* definition = definitionOf(id);
    if (!definition) {
        log::warning("Cannot find ruin with ID %s", id);
        return;
    }
    if (!tile.data.flag("visible"_k)) {
        if (const std::string deadZone = definition->text("dead_zone_image"_k); !deadZone.empty())
            setTerrain(tile, deadZone);
        return;
    }
    const int recordLevel = tile.data.integer("ruin_level"_k);
    const Fields level = definition->levelData(recordLevel > 0 ? recordLevel : 1);
    const std::string image = ServerArtName(level.text("image_name"_k));
    tile.setLoadAssetCallback("ruin", [image](WorldMapTile& shown) {
        const Ref<scenegraph::SpriteNode> node = addOverlay(shown, false, image, {}, 1);
        if (node && image.ends_with(".png")) {
            const Ref<scenegraph::Sprite> sprite = node->getSprite();
            const double height = sprite ? sprite->getDimensions().h : 0;
            node->setPosition({0, height / 2 + CONTROL_POINT_OFFSET_Y, 0});
        }
    });
    _checkBorders(tile, province);
    const bool vassal = tile.data.integer("ruin_type"_k) == RuinTypes::VASSAL.VALUE;
    addLevelText(tile, recordLevel, CONTROL_POINT_LEVEL_TEXT_OFFSET_X, CONTROL_POINT_LEVEL_TEXT_OFFSET_Y,
                 vassal ? std::optional(COLOR_RUIN_VASSAL_LEVEL_PLACARD) : std::nullopt);
    AddEffects(tile, effectsOf(level, tile.data.integer("ruin_control_point_state"_k) > RuinControlPointState::IDLE));
    if (tile.data.integer("event_id"_k) != 0) {
        setupHealthBar(tile, TileConstants::kVecRuinTimerNodeOffset, TileConstants::kVecRuinTimerFrameOffset);
        if (const Ref<scenegraph::Node> plate = getNameBackgroundOverlayNode(tile))
            plate->setScale(TileConstants::kVecRuinTimerFrameScale);
        updateHealthBar(tile, 0, TileConstants::kVecRuinTimerFrameScale.x);
        RunCountdown(tile);
    }
    WorldController* controller = tile.getDataSource();
    if (controller && controller->isOwnedByPlayer(tile.data))
        markOwner(tile);
}

void RuinControlPointDelegate::RunCountdown(WorldMapTile& tile) {
    cancelTimer(tile, kEventTimer);
    const int eventId = tile.data.integer("event_id"_k);
    const double eventEnd = tile.data.number("event_end_time"_k);
    if (eventId == 0 || eventEnd == 0)
        return;
    double remaining = 0;
    if (const Ref<GameEvents> event = GameEvents::Get(std::to_string(eventId))) {
        remaining = std::max(0.0, event->number("end_time"_k) - std::floor(serverTime()));
    } else if (const Ref<City> city = City::current(); city && !city->isInHomeProvince(tile.province_id)) {
        remaining = std::max(0.0, eventEnd - std::floor(serverTime()));
    } else {
        return;
    }
    const Ref<scenegraph::Node> frame = findChild(tile, TileConstants::kHealthFrameOverlayName);
    if (!frame)
        return;
    const Ref<scenegraph::Node> plate = getNameBackgroundOverlayNode(tile);
    const double plateScale = plate ? plate->getScale().x : TileConstants::kVecRuinTimerFrameScale.x;
    addTextOverlay(tile, " ", TileConstants::kVecRuinTimerOffset, TileConstants::kColorWhite, "small", frame,
                   std::string(kCountdown), 0.5 / (2 * plateScale), 0.5, "timer");
    if (const Ref<scenegraph::TextNode> text = findChild(tile, kCountdown).as<scenegraph::TextNode>())
        text->setText(NumberFormatter::formatTimer(remaining));
    startTimer(tile, std::string(kEventTimer), 1, false, RunCountdown);
}

void RuinControlPointDelegate::setEmpty(WorldMapTile& tile) const {
    cancelTimer(tile, kEventTimer);
    WorldTileDelegate::setEmpty(tile);
}

void RuinControlPointDelegate::unload(WorldMapTile& tile) const {
    cancelTimer(tile, kEventTimer);
    WorldTileDelegate::unload(tile);
}

bool RuinControlPointDelegate::shouldGrayForeignProvince(const WorldMapTile& tile) const {
    return tile.data.integer("ruin_type"_k) != RuinTypes::VASSAL.VALUE;
}

} // namespace veldrane
