/*
 * Runs the hero's way through the dungeon rooms: the moves, the corridor walls, what a room holds,
 * its exit and the touches that steer it. A move starts in onNavigationSelected and goes through
 * moveToRoom to loadRoom, which draws the new walls on the second of two background layers and
 * asks for the room's data. From there two things run side by side: updateBackground animates the
 * change of layers, and updateRoom takes in the reply. Each adds its flag to room_stat, and
 * whichever comes last lets refreshRoom act on the room. The way to the next floor passes the same
 * gate, and the progress, locks and layer index are shared through Run().
 */
#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/render/sprites/SpriteUtils.h"
#include "framework/ui/documents/RocketAnimate.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "game/modes/dungeon/model/ExplorerDungeonType.h"
#include "game/modes/dungeon/scene/DungeonGeometry.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "platform/input/Events.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

constexpr double MOVING_SPEED = 1;
// Applied once for each call of updateBackground, so a transition gathers speed as it runs: 1,
// 1.3, 1.69 and so on.
constexpr double MOVING_ACCELERATOR = 1.3;
constexpr double MINMAX_ACCELERATOR = 1;
// With MAX_SPEED this bounds the growing speed. The lower bound also gets a speed of zero moving,
// which multiplying alone could not do.
constexpr double DUNGEON_TIME_MIN = 0.05;
constexpr double MAX_SPEED = 20;
constexpr double kWaitingNavigationDelay = 0.05;
// Seconds that a finished transition waits for the reply before the spinner shows, so that a quick
// reply shows none.
constexpr double kWaitingSpinnerDelay = 1.0;
constexpr double kSpinnerSpeed = 3.0;
constexpr double kArrowPulseDuration = 2.5;
// Below 1 so that the two sliding rooms overlap: the entered one starts 96% of a width away and
// covers the last 4% of the one being left.
constexpr double kSlideShare = 0.96;
constexpr std::string_view kNavigationTimer = "navigation_timer";
constexpr std::string_view kSpinnerTimer = "dungeon_spinner_timer";

// Indexed by direction code, with an empty name at 0 for no direction. The names go into image and
// node names, so their order must match the codes.
constexpr std::array<std::string_view, 5> kDirectionNames{"", "east", "west", "south", "north"};

const DungeonGeometry& geometry() {
    return DungeonGeometry::Get();
}

// Turns a place given as a share of the screen into scene units. Only y is moved by pc_center,
// since x is measured from the middle. The index may also be one of the two special north places
// that arrowIndex gives.
PointF arrowPosition(int index) {
    const DungeonSceneVariant::ArrowPlace& place = DungeonSceneVariant::ArrowOffset[index];
    const DungeonGeometry& g = geometry();
    return {place.x * g.screenWidth * g.textureScale, place.y * g.screenHeight * g.textureScale + g.pc_center};
}

/// The north arrow moves aside for a chest or the exit.
int arrowIndex(int direction, bool chestShown, bool exitShown) {
    if (direction != MOVING_STAT_NORTH)
        return direction;
    // A chest comes before the exit when both are shown.
    return chestShown ? MOVING_STAT_NORTH_CHEST : exitShown ? MOVING_STAT_NORTH_EXIT : MOVING_STAT_NORTH;
}

double minimumSwipe() {
    // In window units, compared with the drag along each axis in onCursorUp.
    return DeviceConfig::isTablet() ? 100 : 80;
}

} // namespace

// ---- Direction helpers ----

int DungeonScene::GetOppositeDirection(int direction) {
    switch (direction) {
    case MOVING_STAT_NORTH: return MOVING_STAT_SOUTH;
    case MOVING_STAT_SOUTH: return MOVING_STAT_NORTH;
    case MOVING_STAT_EAST: return MOVING_STAT_WEST;
    case MOVING_STAT_WEST: return MOVING_STAT_EAST;
    // A direction without an opposite, such as a stop, comes back as it is.
    default: return direction;
    }
}

// Reads the first character as a hex digit with one bit for each side: 8 north, 4 south, 2 west, 1
// east. So "a" is 10, or 8 + 2, and opens north and west. Only lowercase letters count; an empty
// text or another character gives a room with no open side.
RoomSides DungeonScene::SetRoomDirectionByString(std::string_view digit) {
    RoomSides sides{};
    if (digit.empty())
        return sides;
    const char c = digit.front();
    const int bits = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
    sides[MOVING_STAT_NORTH] = bits & 8;
    sides[MOVING_STAT_SOUTH] = bits & 4;
    sides[MOVING_STAT_WEST] = bits & 2;
    sides[MOVING_STAT_EAST] = bits & 1;
    return sides;
}

std::string DungeonScene::GetNavigationImageName(int direction) {
    // An empty name answers a code outside 1 to 4, which keeps the lookup below inside the table.
    // Code 1 gives "ed_direction_east.png".
    if (direction < 1 || direction > 4)
        return {};
    return "ed_direction_" + std::string(kDirectionNames[direction]) + ".png";
}

bool DungeonScene::PositionInRect(PointF point, const DungeonRunState::Rect& rect) {
    // The rect's x and y are its lowest corner, and points on the edges count as inside.
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
}

// ---- The room-move protocol ----

void DungeonScene::onNavigationSelected(int direction) {
    // Both swipes and presses on arrows end up here, so these tests guard the two alike.
    if (isInCombat() || PlayerContext::tutorialLeads())
        return;
    // Hiding the arrows leaves canSwipe as it was, so the two have to be tested separately.
    if (!canSwipe || Run().request_lock || !arrowsVisible)
        return;
    // The rooms table is keyed by the direction code as text; without an entry there is no room on
    // that side.
    if (!room_info.rooms[Key(std::to_string(direction))].isPresent())
        return;
    // Closed before the move begins, so that a second swipe can't start another one.
    // updateNavigationUI(true) opens it again once the new room is ready.
    canSwipe = false;
    updateNavigationUI(false);
    moveToRoom(direction);
    startMoveLableUpAnimation();
}

// With alreadyMoved the hero's stored coordinates are taken as those of the room itself, so no
// step is added and the request goes out as a stop.
void DungeonScene::moveToRoom(int direction, bool alreadyMoved) {
    setMovingStat(direction);
    if (direction != MOVING_STAT_STOP)
        AudioEngine::GetInstance().playSound(Sounds::dungeonMovement);
    // The coordinates come from the hero object where there is one, and otherwise from the static
    // ones of DungeonHero.
    PointI target =
        hero ? PointI(hero->room_x, hero->room_y) : PointI(DungeonHero::getRoomX(), DungeonHero::getRoomY());
    if (!alreadyMoved) {
        // Rows are counted southwards: from (2, 3) a move north leads to (2, 2) and a move east to
        // (3, 3).
        switch (direction) {
        case MOVING_STAT_EAST: ++target.x; break;
        case MOVING_STAT_WEST: --target.x; break;
        case MOVING_STAT_SOUTH: ++target.y; break;
        case MOVING_STAT_NORTH: --target.y; break;
        default: break;
        }
    }
    position = target;
    if (mini_map_doc && !mini_map_doc->IsUnloaded())
        callScript(mini_map_doc, "updateHero", true);
    // The room being left already tells which sides its neighbour has, so the new walls can be
    // drawn before the reply comes. This must be read before loadRoom, which may clear room_info.
    const Value digit = room_info.rooms[Key(std::to_string(direction))];
    if (digit.isPresent())
        room_info.dir = SetRoomDirectionByString(digit.text());
    // A hero without moves left asks for no room: loadRoom then takes the reply as given, and
    // refreshRoom goes on to finish the dungeon.
    loadRoom(direction, alreadyMoved, !hasRemainingMoves());
}

void DungeonScene::loadRoom(int direction, bool alreadyMoved, bool alreadyRequested) {
    DungeonRunState& run = Run();
    // While a room update or a request is under way nothing is touched, neither the old room nor
    // its walls.
    if (run.is_updating_room || run.request_lock)
        return;
    leaveRoom();
    if (room_info.dir) {
        // The layers take turns, so that the room left stays drawn on one while the other comes
        // in. A stop has nothing to animate and redraws the current layer.
        if (direction != MOVING_STAT_STOP)
            run.backgroundLayerIndex = run.backgroundLayerIndex == 1 ? 2 : 1;
        createBackground(*room_info.dir, backgroundLayer(run.backgroundLayerIndex));
    }
    // A stop has no transition to wait for, so its flag is set at once and only the reply is
    // outstanding.
    room_stat = direction == MOVING_STAT_STOP ? ROOM_STAT_TRANSITION : ROOM_STAT_IDLE;
    if (alreadyRequested) {
        // The old room's monster, chest and exit must not be met again, so refreshRoom gets an
        // empty room.
        room_info = {};
        room_stat |= ROOM_STAT_RESPONSE;
        if (room_stat == ROOM_STAT_READY)
            refreshRoom();
        return;
    }
    // After a move that is already made the server must not step again, so it is asked about the
    // present room only.
    requestRoomInfo(alreadyMoved ? MOVING_STAT_STOP : direction);
    updateBottomHUDState();
}

bool DungeonScene::updateRoom(const Value& reply) {
    // A reply that comes after the scene has closed is dropped, and the caller learns of it by the
    // false.
    if (!opened)
        return false;
    const Value info = reply["room_info"_k];
    DungeonRoomInfo next;
    if (info["dir"_k].isTable()) {
        RoomSides sides{};
        // The reply lists the sides from 0, while direction codes start at 1: entry 0 belongs to
        // code 1 and entry 3 to code 4.
        for (int code = 1; code <= 4; ++code)
            sides[code] = info["dir"_k].at(code - 1).truthy();
        next.dir = sides;
    }
    next.rooms = info["rooms"_k];
    if (reply["monster"_k].isPresent())
        next.monster = reply["monster"_k];
    // An empty table means no chest, the same as a missing one.
    if (reply["chest"_k].isTable() && !reply["chest"_k].empty())
        next.chest = reply["chest"_k];
    if (reply["exit"_k].isPresent())
        next.exit = reply["exit"_k].text();
    if (reply["is_boss"_k].isPresent())
        next.is_boss = reply["is_boss"_k];
    // The whole record is replaced, so nothing of the former room stays behind in a field that the
    // reply leaves out.
    room_info = std::move(next);
    // A room whose sides were not known when it was loaded gets its walls now.
    const Ref<scenegraph::Layer>& shown = backgroundLayer(Run().backgroundLayerIndex);
    if (room_info.dir && shown && shown->getChildren().empty())
        createBackground(*room_info.dir, shown);
    room_stat |= ROOM_STAT_RESPONSE;
    // Does nothing while the transition still runs; transitionFinished then calls it again.
    refreshRoom();
    return true;
}

bool DungeonScene::hasRemainingMoves() const {
    return hero && hero->movesRemaining > 0;
}

bool DungeonScene::hasNavigationArrow(int direction) const {
    // Unknown sides count as closed, and the range test comes before the lookup.
    return room_info.dir && direction >= 1 && direction <= 4 && (*room_info.dir)[direction];
}

void DungeonScene::updateHero() {
    // Has an effect only if a room is waiting in the READY state; otherwise just the moves and the
    // boosts are brought up to date.
    refreshRoom();
    updateRemainingMoves();
    updateConsumableBoostIcons();
}

void DungeonScene::refreshRoom() {
    // Any caller may try: the room is handled only once both the transition and the reply are in.
    if (room_stat != ROOM_STAT_READY)
        return;
    // Paired with the pop after the branches, so no branch between them may return.
    pushTextureGroup();
    // Spent before the branches, so that one arrival is handled once. It can't be done after them:
    // moveToRoom below sets room_stat anew for the next room, and clearing it then would lose
    // that.
    room_stat = ROOM_STAT_IDLE;
    hideWaitingSpinner();
    const bool hasMonster = room_info.monster.truthy();
    showCombatHud(hasMonster);
    updateRemainingMoves();

    // The order of the cases matters. An exit goes before everything else, then a floor that waits
    // to be entered, and the choice between fighting and finishing comes after those.
    if (room_info.exit) {
        showExit();
        showExitFloorPopup();
    } else if (room_info.next_floor.truthy()) {
        const Value nextFloor = room_info.next_floor;
        loadFloorData(nextFloor);
        // Cleared before the move, so that the refresh of the new floor's first room doesn't load
        // the floor once more.
        room_info.next_floor = Value(false);
        moveToRoom(MOVING_STAT_STOP);
        showMiniMap(true);
    } else if (ExplorerDungeonMove::GlobalDungeonMoveEnabled() && !hasRemainingMoves()) {
        // With global dungeon moves a hero who has run out finishes even if a monster is here.
        // Without them the monster's case below comes first, so the last move can still lead to a
        // fight.
        requestFinishDungeon();
    } else if (hasMonster) {
        AudioEngine::GetInstance().playSound(isInBossRoom() ? Sounds::dungeonBossEncounter
                                                            : Sounds::dungeonMonsterEncounter);
        setMonster(room_info.monster);
        updateAbilityBar();
        // In a boss room the fight starts by itself only if a combat id is already set.
        if (!isInBossRoom() || DungeonHero::getCombatID() != 0)
            startCombat();
        updateAttackBar();
    } else if (!hasRemainingMoves()) {
        requestFinishDungeon();
    } else {
        showMoveUi();
        // Comes after the move controls, since a room with a chest can also be left without
        // opening it.
        if (room_info.chest.truthy())
            showChest(true);
    }
    popTextureGroup();
    updateBottomHUDState();
    checkPendingPetMonsters();
}

void DungeonScene::setMovingStat(int direction) {
    Run().g_moving_stat = direction;
    updateBottomHUDState();
}

void DungeonScene::transitionFinished() {
    // The direction is cleared first, since refreshRoom below may begin another move and set its
    // own.
    setMovingStat(MOVING_STAT_STOP);
    // A defeat that was held back during the transition is completed now, before the room is
    // shown.
    if (defeatPending)
        completePendingDefeat();
    room_stat |= ROOM_STAT_TRANSITION;
    // If the reply came first, the room is shown here. If not, a timer is set for the spinner, and
    // hideWaitingSpinner cancels it when the reply arrives in time.
    if (room_stat == ROOM_STAT_READY)
        refreshRoom();
    else
        createOneShotTimer(oneShotTimerData, std::string(kSpinnerTimer), kWaitingSpinnerDelay,
                           guard([this] { showSpinnerForWaiting(true); }), true);
}

void DungeonScene::leaveRoom() {
    removeMonster();
    // With the boss gone its display goes too, so that a return to its room shows the start controls again.
    updateAttackBar();
    removeExit();
    showCombatHud(false);
    showChest(false);
    updateNavigationUI(false);
}

void DungeonScene::showMoveUi() {
    if (const Ref<rml::Element> start = mainElement("combat_start_hud"))
        start->AddClass(rml::Element::kHideClass);
    // After a move canSwipe is false, so this hides the arrows and the timer below brings them
    // back. When it is still true they show at once and no timer is needed.
    updateNavigationUI(canSwipe);
    if (!canSwipe)
        createOneShotTimer(oneShotTimerData, std::string(kNavigationTimer), kWaitingNavigationDelay, guard([this] {
                               // Tested again when the timer fires, since the scene may have
                               // closed or the moves run out in the meantime.
                               if (opened && hasRemainingMoves())
                                   updateNavigationUI(true);
                           }));
    showMiniMap(true);
    showPotionIcon(true);
}

// ---- Arrows ----

void DungeonScene::buildArrows() {
    const DungeonGeometry& g = geometry();
    const double scale = 0.8 * g.adjusted_scale * g.textureScale;
    for (int direction = 1; direction <= 4; ++direction) {
        const auto sprite = make<scenegraph::Sprite>(GetNavigationImageName(direction));
        sprite->setScale({scale, scale, 1});
        const auto node = make<scenegraph::SpriteNode>(sprite);
        node->setName("arrow_" + std::string(kDirectionNames[direction]));
        // Arrows lie in front of the exit at 1001 and behind the spinner at 1004.
        node->setSortOrder(1002);
        const PointF place = arrowPosition(direction);
        node->setPosition({place.x, place.y, 0});
        hudLayer->addChild(node);
        navigationImages[direction] = node;
    }
    arrowsVisible = true;
    arrowPulseTime = 0;
}

void DungeonScene::placeArrow(int direction, bool visible) {
    const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
    if (!arrow)
        return;
    arrow->setVisible(visible);
    if (!visible)
        return;
    // Worked out at every showing, since a chest or an exit may have come or gone since the last
    // one and the north arrow gives way to both.
    const PointF place = arrowPosition(arrowIndex(direction, bool(chestSceneNode), room_info.exit.has_value()));
    arrow->setPosition({place.x, place.y, 0});
}

void DungeonScene::updateNavigationUI(bool show) {
    if (show) {
        // A monster blocks the way: swipes are shut off and the arrows keep the state they had.
        if (room_info.monster.truthy()) {
            canSwipe = false;
            return;
        }
        canSwipe = true;
    }
    arrowsVisible = show;
    // Puts the pulse back to its start, so that arrows shown again begin at their faintest.
    if (!show)
        arrowPulseTime = 0;
    for (int direction = 1; direction <= 4; ++direction)
        placeArrow(direction, show && hasNavigationArrow(direction));
}

bool DungeonScene::isArrowShown(int direction) const {
    // The direction must be a valid index; arrowScreenPoint tests the range before it asks.
    const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
    return arrow && arrow->isVisible();
}

std::optional<PointF> DungeonScene::arrowScreenPoint(int direction) const {
    if (direction < 1 || direction > 4 || !isArrowShown(direction))
        return std::nullopt;
    return navigationImages[direction]->getScreenPosition(*getCamera());
}

void DungeonScene::updateArrowPulse(double dt) {
    if (!arrowsVisible)
        return;
    // Wraps at the end of each pulse, so the time stays below 2.5 seconds however long the arrows
    // are shown.
    arrowPulseTime = std::fmod(arrowPulseTime + dt, kArrowPulseDuration);
    const double half = kArrowPulseDuration / 2;
    // Rises from 0 to 1 in the first half and falls back in the second. At 0.625 seconds the phase
    // is 0.5 and the alpha 255 * 0.65, about 166; it swings between 102 and 229.5.
    const double phase = arrowPulseTime < half ? arrowPulseTime / half : 1 - (arrowPulseTime - half) / half;
    const double alpha = 255 * (0.9 * phase + 0.4 * (1 - phase));
    for (const Ref<scenegraph::SpriteNode>& arrow : navigationImages)
        if (arrow && arrow->isVisible())
            setSpriteNodeAlpha(arrow, alpha);
}

// ---- Backgrounds and the transition ----

Ref<scenegraph::Layer> DungeonScene::backgroundLayer(int index) const {
    return backgroundLayers[index];
}

// Has to run before createBackground, which takes its four image names from here. An unknown
// dungeon type leaves the names as they were.
void DungeonScene::refreshBackground() {
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(dungeon_uid);
    if (!type)
        return;
    std::string prefix(DungeonSceneVariant::BackgroundPrefix);
    // A type without a background of its own uses the bare prefix, with no extra underscore.
    if (!type->background().empty())
        prefix += type->background() + "_";
    for (int piece = 1; piece <= 4; ++piece)
        Run().backgroundNames[piece] = prefix + std::string(DungeonSceneVariant::BackgroundSuffix[piece]);
    if (top_section && !top_section->IsUnloaded())
        callScript(top_section, "setTopTitle", type->name());
}

void DungeonScene::createBackground(const RoomSides& sides, const Ref<scenegraph::Layer>& layer) {
    if (!layer)
        return;
    pushTextureGroup();
    // The layer is used again for every second room, so the walls of the earlier one go first.
    layer->removeAllChildren();
    const std::array<std::string, 5>& names = Run().backgroundNames;
    struct Piece {
        int image;
        bool mirrored;
    };
    // From left to right: the west wall, the two halves of the front and the east wall. Images 1
    // and 2 are a side wall closed and open, 3 and 4 the front; the right half mirrors the left.
    // The south side lies behind the viewer and has no piece.
    const std::array<Piece, 4> pieces{{{sides[MOVING_STAT_WEST] ? 2 : 1, false},
                                       {sides[MOVING_STAT_NORTH] ? 4 : 3, false},
                                       {sides[MOVING_STAT_NORTH] ? 4 : 3, true},
                                       {sides[MOVING_STAT_EAST] ? 2 : 1, true}}};
    const DungeonGeometry& g = geometry();
    std::vector<Ref<scenegraph::Sprite>> sprites;
    std::vector<SizeF> sizes;
    for (const Piece& piece : pieces) {
        const auto sprite = SpriteUtils::PrepareSprite({}, {.texture = names[piece.image], .flipX = piece.mirrored});
        sizes.push_back(sprite->getDimensions());
        sprites.push_back(sprite);
    }
    const int index = layer == backgroundLayers[1] ? 1 : 2;
    // The centres and the scale are kept for each layer, because ResizeBackgroundNodes computes
    // every step from these resting values and not from the last step.
    std::vector<double>& xs = backgroundPieceX[index];
    xs.clear();
    backgroundPieceScale[index] = 1;
    if (DungeonSceneVariant::BackgroundStitch) {
        const SizeF strip = SpriteUtils::GetMaxBoundingBox(sizes);
        // The walls cover the corridor's whole width and height.
        const double scale =
            SpriteUtils::ScaleToTargetDimension(strip, {g.pc_width, g.pc_height}, SpriteUtils::SCALE_MODE::COVER);
        actual_dimension = {strip.w * scale, strip.h * scale};
        backgroundPieceScale[index] = scale;
        // Pieces are set edge to edge from the strip's left end. With a strip of 600 and scaled
        // widths of 100, 200, 200 and 100, left starts at -300 and the centres are -250, -100, 100
        // and 250.
        double left = -actual_dimension.w / 2;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const double width = sizes[i].w * scale;
            xs.push_back(left + width / 2);
            const auto node = SpriteUtils::PrepareSpriteNode(
                {}, sprites[i], {.name = std::to_string(pieces[i].image), .position = {xs.back(), g.pc_center, 0}});
            node->setScale({scale, scale, 1});
            layer->addChild(node);
            left += width;
        }
    } else {
        // Without stitching each piece gets a quarter of the height as its width. At a height of
        // 800 that is 200, with centres at -300, -100, 100 and 300.
        const double width = g.pc_height / 4;
        const std::array<double, 4> offsets{-1.5, -0.5, 0.5, 1.5};
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setDimensions({width, g.pc_height});
            xs.push_back(offsets[i] * width);
            layer->addChild(SpriteUtils::PrepareSpriteNode(
                {}, sprites[i], {.name = std::to_string(pieces[i].image), .position = {xs.back(), g.pc_center, 0}}));
        }
        // A width of zero tells repositionBackgroundNodes to slide by the corridor's width
        // instead.
        actual_dimension = {};
    }
    // The layer may still be shifted and faded from the last time it was left.
    layer->setPosition({0, 0, 0});
    layer->setVisible(true);
    for (const Ref<scenegraph::Node>& piece : layer->getChildren())
        setSpriteNodeAlpha(piece, 255);
    // The start of a transition: the progress runs from 1 to 2.
    Run().g_reposition = 1;
    popTextureGroup();
}

void DungeonScene::ResizeBackgroundNodes(const Ref<scenegraph::Layer>& layer, const std::vector<double>& pieceX,
                                         double pieceScale, double scale, double alpha, std::optional<ColorB> tint) {
    if (!layer)
        return;
    const DungeonGeometry& g = geometry();
    // A slide moves the layer itself, while zooming moves the pieces, so any shift left from a
    // slide is taken back.
    layer->setPosition({0, 0, 0});
    // The children must be sprite nodes in the order of pieceX, as createBackground adds them.
    const std::vector<Ref<scenegraph::Node>>& pieces = layer->getChildren();
    for (std::size_t i = 0; i < pieces.size() && i < pieceX.size(); ++i) {
        // Centres and sizes grow by the same factor, so the pieces stay joined at their edges. The
        // height shifts as well: at scale 0.5 and a pc_center of 100 a piece sits at 125, and at
        // scale 1 it is back at 100.
        const Ref<scenegraph::SpriteNode> piece = pieces[i].as<scenegraph::SpriteNode>();
        // Each piece keeps its place across in proportion to the scale.
        piece->setPosition({pieceX[i] * scale, g.pc_center + (1 - scale) * 0.5 * g.pc_center, 0});
        piece->setScale({pieceScale * scale, pieceScale * scale, 1});
        if (tint)
            if (const Ref<scenegraph::Sprite> sprite = piece->getSprite().as<scenegraph::Sprite>())
                sprite->setTint(*tint);
        setSpriteNodeAlpha(piece, alpha);
    }
}

void DungeonScene::updateBackground(double dt) {
    DungeonRunState& run = Run();
    run.g_deltaTime = std::min(std::max(run.g_deltaTime * MOVING_ACCELERATOR, DUNGEON_TIME_MIN), MAX_SPEED);
    // Capped at 2, so the last step lands exactly on the final scales and offsets however long the
    // frame was.
    run.g_reposition = std::min(run.g_reposition + dt * MOVING_SPEED * run.g_deltaTime, 2.0);
    const double progress = run.g_reposition;
    const int entered = run.backgroundLayerIndex;
    const int left = entered == 1 ? 2 : 1;
    const Ref<scenegraph::Layer>& leftLayer = backgroundLayers[left];
    const Ref<scenegraph::Layer>& enteredLayer = backgroundLayers[entered];
    const int direction = run.g_moving_stat;

    if (direction == MOVING_STAT_NORTH || direction == MOVING_STAT_SOUTH) {
        // The room being left lies in front and fades out, which uncovers the entered one behind
        // it.
        if (leftLayer)
            leftLayer->setSortOrder(-1);
        if (enteredLayer)
            enteredLayer->setSortOrder(-2);
        const bool north = direction == MOVING_STAT_NORTH;
        // Going north, the left room grows from 1 to 2 while the entered one grows from a half to
        // full size. Going south both shrink, from 1 to a half and from 2 to 1. Halfway, at 1.5,
        // north gives 1.5 and 0.75, and south gives 0.75 and 1.5.
        const double leftScale = north ? progress : (3 - progress) / 2;
        const double enteredScale = north ? progress / 2 : 3 - progress;
        ResizeBackgroundNodes(leftLayer, backgroundPieceX[left], backgroundPieceScale[left], leftScale,
                              255 * (2 - progress));
        ResizeBackgroundNodes(enteredLayer, backgroundPieceX[entered], backgroundPieceScale[entered], enteredScale,
                              std::min(255 * (progress + 0.5), 255.0));
    } else if (direction != MOVING_STAT_STOP) {
        repositionBackgroundNodes(progress);
    }
    if (progress >= 2) {
        // The speed has grown during the run, so it is put back for the next transition to start
        // slowly.
        run.g_deltaTime = MINMAX_ACCELERATOR;
        if (leftLayer)
            for (const Ref<scenegraph::Node>& piece : leftLayer->getChildren())
                setSpriteNodeAlpha(piece, 0);
        // Whatever the kind of transition, the entered room ends at rest in the middle, at full
        // size and opaque.
        if (enteredLayer) {
            enteredLayer->setPosition({0, 0, 0});
            ResizeBackgroundNodes(enteredLayer, backgroundPieceX[entered], backgroundPieceScale[entered], 1, 255);
        }
        // Comes last, since it may refresh the room and so start the next move, which draws on
        // these layers again.
        transitionFinished();
    }
}

/// Sideways and down both layers slide: the room left goes out as the room entered comes in.
void DungeonScene::repositionBackgroundNodes(double progress) {
    const DungeonRunState& run = Run();
    const int entered = run.backgroundLayerIndex;
    const int left = entered == 1 ? 2 : 1;
    const Ref<scenegraph::Layer>& leftLayer = backgroundLayers[left];
    const Ref<scenegraph::Layer>& enteredLayer = backgroundLayers[entered];
    const int direction = run.g_moving_stat;
    const DungeonGeometry& g = geometry();
    // The sign is the side that the entered room comes from: right for east, left for west, below
    // for a floor down. With a width of 1000 going east the distance is 960, and at progress 1.5
    // the left room is at -480 and the entered one at 480.
    const double distance = direction == MOVING_STAT_DOWN
                                ? -g.pc_height
                                : kSlideShare * (actual_dimension.w > 0 ? actual_dimension.w : g.pc_width) *
                                      (direction == MOVING_STAT_WEST ? -1 : 1);
    // The left layer is given 1 - progress, from 0 to -1, and the entered one 2 - progress, from 1
    // to 0, so they stay one distance apart.
    const auto offset = [&](double unit) {
        return direction == MOVING_STAT_DOWN ? Vector3f{0, distance * unit, 0} : Vector3f{distance * unit, 0, 0};
    };
    if (leftLayer)
        leftLayer->setPosition(offset(1 - progress));
    if (enteredLayer)
        enteredLayer->setPosition(offset(2 - progress));
}

// ---- Next floor ----

void DungeonScene::goNextFloor() {
    updateNavigationUI(false);
    showWaitingSpinner();
    // Both flags are dropped along with the old room, so nothing can refresh it while the request
    // is out.
    room_stat = ROOM_STAT_IDLE;
    room_info = {};
    room_info.next_floor = Value(false);
    requestGoNextFloor();
}

void DungeonScene::prepareToGoNextFloor() {
    DungeonRunState& run = Run();
    run.g_reposition = 1;
    // Between two floors the hero is in no room; moveToRoom sets the position again on the new
    // floor.
    position.reset();
    if (mini_map_doc && !mini_map_doc->IsUnloaded())
        callScript(mini_map_doc, "uninitializeMiniMap");
    showMiniMap(false);
    updateNavigationUI(false);
    // Read before leaveRoom and put back after it, so that both outlast the clearing of the old
    // room. refreshRoom needs the floor data once the slide has ended.
    const Value nextFloor = room_info.next_floor;
    const std::optional<RoomSides> sides = room_info.dir;
    leaveRoom();
    room_info.next_floor = nextFloor;
    room_info.dir = sides;
    // The new floor's data is already here, so only the end of the slide is still awaited.
    // transitionFinished then leads refreshRoom to its next floor case.
    room_stat |= ROOM_STAT_RESPONSE;
    setMovingStat(MOVING_STAT_DOWN);
    run.backgroundLayerIndex = run.backgroundLayerIndex == 1 ? 2 : 1;
    if (sides)
        createBackground(*sides, backgroundLayer(run.backgroundLayerIndex));
}

// ---- The exit ----

void DungeonScene::showExit() {
    // Takes away an exit that is still shown, so that calling this twice leaves just one.
    removeExit();
    const DungeonGeometry& g = geometry();
    // The exit stands elsewhere, and at another size, when the north arrow needs its place.
    // onCursorPress chooses by the same test, so the touch area fits the picture.
    const DungeonSceneVariant::ExitPlace& place = hasNavigationArrow(MOVING_STAT_NORTH)
                                                      ? DungeonSceneVariant::Exit.with_up
                                                      : DungeonSceneVariant::Exit.defaultPlace;
    const auto sprite = make<scenegraph::Sprite>(DungeonSceneVariant::Exit.file);
    const double scale = place.scale * g.adjusted_scale * g.textureScale;
    const auto spriteNode = make<scenegraph::SpriteNode>(sprite);
    // onCursorPress finds the sprite by this name.
    spriteNode->setName("exit");
    spriteNode->setScale({scale, scale, 1});
    exitSceneNode = make<scenegraph::Node>();
    exitSceneNode->setSortOrder(1001);
    exitSceneNode->addChild(spriteNode);
    const double height = sprite->getDimensions().h * scale;
    // A node is placed by its centre, so half the height sets its foot on the floor before the
    // offset is added. With a floor at -300, a height of 200 and an offset of 100 the centre is at
    // -100.
    exitSceneNode->setPosition({0, g.floorY() + height / 2 + g.pc_height * place.y, 0});
    hudLayer->addChild(exitSceneNode);
}

void DungeonScene::removeExit() {
    if (exitSceneNode)
        exitSceneNode->removeFromParent();
    exitSceneNode.reset();
}

void DungeonScene::showExitFloorPopup() {
    DungeonRunState& run = Run();
    // The lock keeps a second popup from opening over the first. It is taken here and not given
    // back here, so whatever closes the popup has to leave the lock open for the next exit.
    if (run.exit_floor_popup_lock || !room_info.exit)
        return;
    run.exit_floor_popup_lock = true;
    updateNavigationUI(false);
    const std::string& exit = *room_info.exit;
    // Both of these open the checkpoint popup, and only "finish" marks it as finished. Any other
    // exit leads to the next floor popup.
    if (exit == "finish" || exit == "way_point")
        Popup::LoadModal("checkpoint_floor_popup.rml", Value{{"dungeon", Value(this)}, {"finished", exit == "finish"}});
    else
        Popup::LoadModal("nextfloor_popup.rml", Value{{"dungeon", Value(this)}});
}

// ---- The waiting spinner ----

void DungeonScene::showSpinnerForWaiting(bool show) {
    if (show)
        showWaitingSpinner();
    else
        hideWaitingSpinner();
}

void DungeonScene::showWaitingSpinner() {
    // One spinner at a time: a second call keeps the one that is turning, along with its angle.
    if (spinnerSceneNode)
        return;
    const double scale = geometry().textureScale;
    const auto sprite = make<scenegraph::Sprite>("loading_spinner.png");
    const auto node = make<scenegraph::SpriteNode>(sprite);
    node->setName("spinner");
    node->setScale({scale, scale, 1});
    spinnerSceneNode = make<scenegraph::Node>();
    spinnerSceneNode->setSortOrder(1004);
    spinnerSceneNode->addChild(node);
    spinnerSceneNode->setPosition({0, geometry().pc_center, 0});
    hudLayer->addChild(spinnerSceneNode);
    Run().spinnerAngle = 0;
}

void DungeonScene::hideWaitingSpinner() {
    // The timer must go too, or the spinner would still appear after the wait is over.
    if (oneShotTimerData.has(kSpinnerTimer))
        cleanupOneShotTimer(oneShotTimerData, kSpinnerTimer);
    if (spinnerSceneNode)
        spinnerSceneNode->removeFromParent();
    spinnerSceneNode.reset();
}

void DungeonScene::updateSpinner(double dt) {
    if (!spinnerSceneNode)
        return;
    double& angle = Run().spinnerAngle;
    // The angle is kept as a running sum and set whole, so the turn follows the time passed and
    // not the number of frames.
    angle -= dt * kSpinnerSpeed;
    spinnerSceneNode->setRotation(Quaternion({0, 0, 1}, angle));
}

// ---- Remaining moves and the floor label ----

void DungeonScene::updateRemainingMoves() {
    // Without a hero the label shows a blank in place of a number.
    const std::string moves = hero ? std::to_string(static_cast<long long>(hero->movesRemaining)) : " ";
    const Ref<rml::Element> label = getMovesRemainingLabel();
    const Ref<rml::Element> labelText = getMovesRemainingLabelText();
    if (label || labelText) {
        const double red = SheetConstants::GetNumber("DUNGEON", "RED_REMAINING_MOVE", 0);
        // The limit itself already counts as red: with a limit of 3, a hero with 3 moves left gets
        // the red text.
        const std::string color = hero && hero->movesRemaining <= red ? "red_text" : "white_text";
        for (const Ref<rml::Element>& element : {label, labelText})
            if (element) {
                // The last colour is remembered in move_label_color, since it has to be taken off
                // before the new one goes on.
                element->RemoveClass(move_label_color);
                element->AddClass(color);
            }
        move_label_color = color;
        if (label)
            label->SetInnerText(moves);
    }
    if (const Ref<rml::Element> combatLabel = mainElement("moves_remaining_label"))
        combatLabel->SetInnerText(moves);
}

// Lifts the label by 5% and lets it back down, a quarter of a second each way. A given colour
// class replaces the label's own from the top of the bounce until its end; without one only the
// label moves.
void DungeonScene::startMoveLableUpAnimation(std::string_view colorClass) {
    const Ref<rml::Element> label = getMovesRemainingLabel();
    if (!label)
        return;
    const std::string swap(colorClass);
    RocketAnimate::Animate(label, "bounce_move_text", "top:-5%", 0.25, "ease-out", guard([this, swap](rml::Event&) {
                               // Looked up again at each step, since the document may have changed
                               // while the animation ran.
                               const Ref<rml::Element> up = getMovesRemainingLabel();
                               if (!up)
                                   return;
                               if (!swap.empty())
                                   up->SwitchClass(move_label_color, swap);
                               RocketAnimate::Animate(up, "bounce_move_text", "top:0%", 0.25, "ease-out",
                                                      guard([this, swap](rml::Event&) {
                                                          if (const Ref<rml::Element> down = getMovesRemainingLabel();
                                                              down && !swap.empty())
                                                              down->SwitchClass(swap, move_label_color);
                                                      }));
                           }));
}

void DungeonScene::updateFloorNumber() {
    const Ref<rml::Element> label = getFloorNumberLabel();
    if (!label)
        return;
    const ExplorerDungeonType* type = ExplorerDungeonType::GetByUID(dungeon_uid);
    // The label keeps its old text when the type is unknown.
    if (!type) {
        log::warning("Dungeon Type not found for %s", dungeon_uid);
        return;
    }
    label->SetInnerText(type->getFloorDisplayText(Value(floor_id)));
}

// ---- Touch input ----

bool DungeonScene::onClaimCursor(const input::Cursor&) {
    return true;
}

void DungeonScene::onCursorDown(const input::Cursor& cursor) {
    lastCursorPos = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // Lets onCursorUp tell a swipe from a plain press, which onCursorPress handles.
    movingCursor = false;
}

void DungeonScene::onCursorMove(const input::Cursor& cursor) {
    movingCursor = true;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // A move without a known start takes this point as its start, so the map doesn't jump.
    if (!lastCursorPos) {
        lastCursorPos = at;
        return;
    }
    // With the map closed, lastCursorPos stays where the touch began, so onCursorUp measures the
    // whole drag. With it open the point follows the finger, and each move adds just its own step.
    if (!isFullMapShown() || !mapSceneNode)
        return;
    const double scale = geometry().textureScale;
    const Vector3f& from = mapSceneNode->getTransform().getTranslation();
    mapSceneNode->setPosition(
        {from.x + (at.x - lastCursorPos->x) * scale, from.y + (at.y - lastCursorPos->y) * scale, from.z});
    lastCursorPos = at;
}

void DungeonScene::onCursorUp(const input::Cursor& cursor) {
    if (!lastCursorPos)
        return;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    const double dx = at.x - lastCursorPos->x;
    const double dy = at.y - lastCursorPos->y;
    // Cleared before the tests below, so that a touch which ends in no swipe leaves no start point
    // behind.
    lastCursorPos.reset();
    if (isFullMapShown() || !movingCursor)
        return;
    // One axis reaching the minimum is enough. On a device that isn't a tablet, a drag of -120
    // across and 30 up counts and goes east; one of 60 and 60 does nothing.
    if (std::abs(dx) < minimumSwipe() && std::abs(dy) < minimumSwipe())
        return;
    // The player drags the corridor: a drag to the right looks west.
    if (std::abs(dx) > std::abs(dy))
        onNavigationSelected(dx > 0 ? MOVING_STAT_WEST : MOVING_STAT_EAST);
    else
        onNavigationSelected(dy > 0 ? MOVING_STAT_SOUTH : MOVING_STAT_NORTH);
}

void DungeonScene::onCursorPress(const input::Cursor& cursor) {
    // Tested before the request lock, so the map can be closed while a request is out.
    if (isFullMapShown()) {
        hideFullMap();
        return;
    }
    if (Run().request_lock)
        return;
    const PointF at = ZRGraphics::deviceToWindow(cursor.changedLocation);
    // The chest is tested before the arrows and the exit, so where their areas overlap the press
    // opens the chest.
    if (chestSceneNode && PositionInRect(at, Run().chestRect)) {
        showChestAnimation();
        requestOpenChest();
        return;
    }
    for (int direction = 1; direction <= 4; ++direction) {
        const Ref<scenegraph::SpriteNode>& arrow = navigationImages[direction];
        if (!arrow || !arrow->isVisible())
            continue;
        // Chosen just as placeArrow does, so the touch area belongs to the place where the north
        // arrow now stands.
        const DungeonSceneVariant::ArrowPlace& place =
            DungeonSceneVariant::ArrowOffset[arrowIndex(direction, bool(chestSceneNode), room_info.exit.has_value())];
        const DungeonGeometry& g = geometry();
        if (touchedInRect(arrow, at, g.pc_width * place.width / g.textureScale,
                          g.pc_height * place.height / g.textureScale)) {
            onNavigationSelected(direction);
            return;
        }
    }
    // The exit answers only while swipes are allowed, so a press during a transition doesn't open
    // its popup.
    if (exitSceneNode && canSwipe) {
        const DungeonSceneVariant::ExitPlace& place = hasNavigationArrow(MOVING_STAT_NORTH)
                                                          ? DungeonSceneVariant::Exit.with_up
                                                          : DungeonSceneVariant::Exit.defaultPlace;
        const double scale = geometry().textureScale;
        if (touchedInRect(exitSceneNode->getChildByName("exit"), at, place.width * scale, place.height * scale))
            showExitFloorPopup();
    }
}

bool DungeonScene::touchedInRect(const Ref<scenegraph::Node>& node, PointF location, double width,
                                 double height) const {
    if (!node)
        return false;
    // The node's centre is taken through the camera, so the location and the size must be in
    // screen units as well. Points on the edge count as hits.
    const PointF center = node->getScreenPosition(*getCamera());
    return location.x >= center.x - width / 2 && location.x <= center.x + width / 2 &&
           location.y >= center.y - height / 2 && location.y <= center.y + height / 2;
}

bool DungeonScene::touchedInRadius(const Ref<scenegraph::Node>& node, PointF location, double radius) const {
    if (!node)
        return false;
    const PointF center = node->getScreenPosition(*getCamera());
    return std::hypot(location.x - center.x, location.y - center.y) <= radius;
}

} // namespace veldrane
