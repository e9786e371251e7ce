/*
 * Places one march on the world map and manages what is drawn for it. setRecord turns the server's
 * record into two end points and two times, and position interpolates between them by server time,
 * so movement needs no stored progress. setInView builds or frees the troops and the two zoom
 * icons, and update moves them only while in view. The scene is held weakly, so work that needs
 * the map first locks it and stops if it is gone.
 */
#include "game/military/marches/WorldMapArmy.h"

#include "base/Strings.h"
#include "base/Value.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/map/ArmyRadialMenuRenderer.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/ZoomArmy.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/scene/WorldSceneBase.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

using namespace WorldMapArmyGlobals;

constexpr ColorB kOwnColour{59, 196, 90};
constexpr ColorB kAllyColour{74, 134, 201};
constexpr ColorB kEnemyColour{224, 90, 71};
constexpr ColorB kOtherColour{230, 230, 230};

} // namespace

// Keys.

std::string WorldMapArmy::generateKey(std::int64_t user_id, int empire_id, int city_id, int army_id) {
    return std::to_string(user_id) + "." + std::to_string(empire_id) + "." + std::to_string(city_id) + "." +
           std::to_string(army_id);
}

WorldMapArmy::KeyParts WorldMapArmy::splitKey(std::string_view key) {
    const std::vector<std::string> parts = strings::split(key, ".");
    // An index past the end gives an empty value, which reads as 0, so "12.1.3" yields army_id 0
    // instead of reading outside the list.
    const auto part = [&](std::size_t index) { return index < parts.size() ? Value(parts[index]) : Value(); };
    return {part(0).integer64(), part(1).integer(), part(2).integer(), part(3).integer()};
}

std::string WorldMapArmy::getKey(const Fields& march) {
    // Records name the army's number in one of two ways; army_id wins where both exist, because id
    // is read only in its absence.
    const int army = march.has("army_id"_k) ? march.integer("army_id"_k) : march.integer("id"_k);
    return generateKey(march.integer64("user_id"_k), march.integer("empire_id"_k), march.integer("city_id"_k), army);
}

bool WorldMapArmy::IsInCombatType(std::string_view marchType) {
    for (const std::string_view fighting :
         {type::IN_COMBAT, type::IN_WAR_COMBAT, type::HERO_IN_COMBAT, type::HERO_MARKET_COMBAT, type::IN_AC_WAR_COMBAT,
          type::IN_MISSILE_COMBAT}) {
        if (marchType == fighting)
            return true;
    }
    return false;
}

// The march on the map.

WorldMapArmy::WorldMapArmy(std::string marchKey, WorldSceneBase& owner) : key(std::move(marchKey)), scene(&owner) {}

WorldMapArmy::~WorldMapArmy() = default;

// The order matters: the type, times and end points are stored first, because rebuilding the
// drawing reads them through this object.
void WorldMapArmy::setRecord(const Value& march) {
    data = Fields(march);
    type = data.text("type"_k);
    anim_attrib = data.text("anim_attrib"_k);
    is_invader = data.flag("is_invader"_k) && data.number("is_invader"_k, 1) != 0;
    _start = data.number("start_time"_k);
    // The end is never earlier than the start, so the span cannot be negative. A record without
    // dest_time gets a span of 0, which getProgress treats as already arrived.
    _end = std::max(_start, data.number("dest_time"_k, _start));
    if (const Ref<WorldSceneBase> map = scene.lock()) {
        const auto place = [&](std::string_view side) {
            const std::string prefix(side);
            return map->locationToWorld(WorldMapLocation::IdFromParts(data.integer(Key(prefix + "_province_id")),
                                                                      data.integer(Key(prefix + "_chunk_id")),
                                                                      data.integer(Key(prefix + "_tile_id"))));
        };
        // The ends are swapped on the way home, so srcPos is where the present leg begins and
        // progress always runs from srcPos to dstPos. If the scene is gone, the earlier points are
        // kept.
        srcPos = isReturning() ? place("dest") : place("from");
        dstPos = isReturning() ? place("from") : place("dest");
    }
    const Vector3f way = dstPos - srcPos;
    // The angle is 0 for a march towards negative y and grows towards positive x: a way of (1, 0)
    // gives a quarter turn, about 1.57 radians.
    _heading = std::atan2(way.x, -way.y);
    // A march whose record changed is drawn afresh; its objects come back from the pool.
    if (_inView) {
        freeDrawing();
        buildDrawing();
    }
    update();
}

bool WorldMapArmy::isReturning() const {
    return data.text("state"_k) == Army::State::RETURNING;
}

bool WorldMapArmy::isHeroArmy() const {
    return Army::HasHero(type);
}

bool WorldMapArmy::isSelf() const {
    const Ref<Empire> empire = Empire::current();
    return empire && data.integer64("user_id"_k) == empire->user_id();
}

bool WorldMapArmy::isIncomingAttack() const {
    // Own marches and both kinds of reinforcement are ruled out before the tile is compared, so
    // help sent to the city is not shown as an attack.
    if (isSelf() || !Army::isOffensiveType(type) || type == type::REINFORCE || type == type::LINEUP_REINFORCE)
        return false;
    const Ref<City> city = City::current();
    const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
    // All three parts of the destination must equal the current city's tile. A returning march
    // does not count, since its dest fields still name the tile it has left.
    return home && !isReturning() &&
           TileLocation{data.integer("dest_province_id"_k), data.integer("dest_chunk_id"_k),
                        data.integer("dest_tile_id"_k)} == *home;
}

// The order of the tests decides the colour: own marches first, then attacks on the current city,
// and only then the alliance. An alliance id of 0 means none and is not compared, so such a march
// gets the neutral colour.
ColorB WorldMapArmy::flagColor() const {
    if (isSelf())
        return kOwnColour;
    if (isIncomingAttack())
        return kEnemyColour;
    const int alliance = data.integer("alliance_id"_k);
    return alliance != 0 && WorldUtils::SameAlliance(alliance) ? kAllyColour : kOtherColour;
}

std::string WorldMapArmy::getFromNameForDisplay() const {
    // Other players' names are their own text; a text node shows them as it stands.
    return data.nonEmptyText("from_name"_k).value_or(data.text("empire_name"_k));
}

double WorldMapArmy::getProgress() const {
    const double span = _end - _start;
    // With a start of 1000 and an end of 1200, a server time of 1050 gives 0.25. Times outside the
    // leg are held to 0 or 1, and a leg of no length counts as finished, which also avoids
    // dividing by zero.
    return span > 0 ? std::clamp((serverTime() - _start) / span, 0.0, 1.0) : 1.0;
}

double WorldMapArmy::speed() const {
    const double span = _end - _start;
    if (span <= 0)
        return 0;
    // World distance over seconds, divided by 64 to give tiles: 640 units covered in 10 seconds is
    // 1 tile a second. Height is ignored.
    return std::hypot(dstPos.x - srcPos.x, dstPos.y - srcPos.y) / span / 64;
}

std::string WorldMapArmy::getLineAsset() const {
    return "wm_march_line.svg";
}

Vector3f WorldMapArmy::position() const {
    // Because progress is clamped, a march past its arrival time rests at dstPos until a new
    // record comes or it is released.
    return srcPos + (dstPos - srcPos) * getProgress();
}

std::pair<Vector3f, Vector3f> WorldMapArmy::lineBounds() const {
    // A march may run in any direction, so the smaller and larger coordinates are picked per axis:
    // from (5, 1) to (2, 8) gives corners (2, 1) and (5, 8).
    return {{std::min(srcPos.x, dstPos.x), std::min(srcPos.y, dstPos.y), 0},
            {std::max(srcPos.x, dstPos.x), std::max(srcPos.y, dstPos.y), 0}};
}

void WorldMapArmy::update() {
    if (!_inView)
        return;
    // The drawing may be absent even in view, since buildDrawing drops an empty one; the icons are
    // updated independently of it.
    if (march_army && march_army->node()) {
        march_army->node()->setPosition(position());
        march_army->keepInfoInPlace();
    }
    if (mid_zoom)
        mid_zoom->onUpdate();
    if (high_zoom)
        high_zoom->onUpdate();
}

void WorldMapArmy::setInView(bool inView) {
    // Repeated calls with the same value do nothing, so the drawing is not built twice over
    // objects that were never freed.
    if (inView == _inView)
        return;
    _inView = inView;
    if (inView)
        buildDrawing();
    else
        freeDrawing();
    // Puts a new drawing in its place at once instead of leaving it until the next regular update;
    // after leaving the view this returns immediately.
    update();
}

void WorldMapArmy::buildDrawing() {
    const Ref<WorldSceneBase> map = scene.lock();
    if (!map || !_inView)
        return;
    march_army = make<MarchArmy>("march_" + key, *this);
    // A march with nothing to draw keeps no object, so the later null tests are enough. The layer,
    // direction and node calls below run only for a real drawing.
    if (march_army->isEmpty()) {
        march_army = {};
    } else {
        march_army->addToLayer(*map->marchLayer);
        march_army->setDirection(_heading);
        march_army->node()->setAutomationId("worldmap.march." + key);
        // The sort order is the negated y, so a march at y 100 gets -100 and sorts before one at y
        // 50, which gets -50.
        march_army->node()->setSortOrder(-position().y);
    }
    mid_zoom = MidZoomArmy::CreateIcon(*this);
    high_zoom = HighZoomArmy::CreateIcon(*this);
    // An icon waits for the next change of level; the map's present level is given to it at once.
    if (const auto* world = dynamic_cast<const WorldScene*>(map.get()); world && world->iconLayerManager()) {
        const IconLayerManager::LodLevel level = world->iconLayerManager()->lod_level;
        if (mid_zoom)
            mid_zoom->onChangeLod(level);
        if (high_zoom)
            high_zoom->onChangeLod(level);
    }
}

void WorldMapArmy::freeDrawing() {
    // The objects are told to free or release themselves before the references are dropped.
    // Clearing the references makes a second call harmless, as when release follows
    // setInView(false).
    if (march_army)
        march_army->free();
    march_army = {};
    if (mid_zoom)
        mid_zoom->release();
    if (high_zoom)
        high_zoom->release();
    mid_zoom = {};
    high_zoom = {};
}

void WorldMapArmy::release() {
    // The flag is cleared first, so a later update or setRecord on this object neither moves nor
    // rebuilds anything.
    _inView = false;
    freeDrawing();
}

void WorldMapArmy::onClicked() {
    const Ref<WorldSceneBase> map = scene.lock();
    if (!map)
        return;
    // The menu hangs from a new node at the present position and not from the march's own node,
    // which a new record may free and rebuild while the menu is open.
    const auto parent = make<scenegraph::Node>();
    parent->setPosition(position());
    map->menuLayer()->addChild(parent);
    const Ref<WorldMapArmy> self(this);
    WorldRadialMenu::Show(make<ArmyRadialMenuRenderer>(self, ArmyRadialMenuRenderer::ItemsForArmy(self), parent));
}

} // namespace veldrane
