/*
 * Turns a target key into one place on the world map, then points at that place, taps it or
 * measures it. A key is a bare value or a table with a target, a type and a range; findTarget
 * reads it and the other methods work from the location it returns. highlightTarget stores the
 * highlight and moves the camera, arriveAtTarget then shows the arrow, and onTargetTapped or
 * cancelTargetHighlight ends it. All four share _targetHighlight, which holds one highlight at a
 * time.
 */
#include "base/Json.h"
#include "base/Strings.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/model/WorldMapObjects.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <algorithm>
#include <limits>

namespace veldrane {
namespace {

using WorldMapLocation::Id;

/// A chunk or tile number of a key is one of the location's 16-bit parts, and never 0.
constexpr int kMaxPart = 0xffff;

/// What a key asks for, read once.
struct TargetQuery {
    Value target;
    std::string type;
    std::optional<double> range;
};

TargetQuery readKey(const Value& key) {
    // A bare key has no type and no range, so it accepts a tile of whatever kind at whatever
    // distance.
    if (!key.isTable())
        return {.target = key};
    return {.target = key["target"_k], .type = key["type"_k].text(), .range = key["range"_k].optionalNumber()};
}

// An empty type or "tile" accepts every record, and a type not listed here accepts none. A ruin is
// told by its overlay, the other kinds by the tile's type.
bool isOfKind(const WorldMapTileData& record, std::string_view type) {
    using Type = WorldMapTileData::Type;
    const Type kind = WorldMapTileData::GetTileType(record);
    if (type.empty() || type == "tile")
        return true;
    if (type == "city")
        return kind == Type::City;
    if (type == "creature")
        return kind == Type::Creature;
    if (type == "pve_city")
        return kind == Type::PveCity;
    if (type == "resource")
        return kind == Type::Resource;
    if (type == "ruin")
        return record.overlay() == WorldMapTileObject::kObjectRuinControlPoint;
    if (type == "empty")
        return kind == Type::None;
    return false;
}

/// Whether what stands on the tile is the object of that uid; "any" takes whatever stands there.
bool holdsObject(const WorldMapTileData& record, std::string_view uid) {
    // A resource tile counts as occupied even when its overlay is none.
    if (uid == "any")
        return record.overlay() != WorldMapTileObject::kObjectNone || WorldMapTileData::IsResourceTile(record);
    const WorldMapObjects* object = WorldMapObjects::Get(record.object_id());
    return object && object->uid() == uid;
}

// Compares keys by content, so two tables built separately for the same target still match.
bool sameKey(const Value& a, const Value& b) {
    return json::encode(a) == json::encode(b);
}

/// Whether the tutorial's step waits for this target with an arrow of its own, which then points in place of the hand.
bool tutorialArrowPoints(const SceneBase& scene, const Value& key) {
    const TutorialManager& tutorial = TutorialManager::getInstance();
    const std::optional<TutorialManager::Target>& target = tutorial.watcher().target;
    // The watcher's target may belong to another scene or to one that has gone; locking the weak
    // reference and comparing the pointer rules out both.
    return target && target->isSceneTarget() && target->scene.lock().get() == &scene && sameKey(target->key, key) &&
           tutorial.currentStep && !tutorial.currentStep->arrowPos().empty();
}

} // namespace

// Tries the forms of a key in order: a number, "chunk:tile" or "province:chunk:tile", a number
// written as text, and last an object's uid or "any". The range limits only that last search; a
// place named outright is checked for its type alone.
std::optional<Id> WorldScene::findTarget(const Value& key) const {
    const TargetQuery query = readKey(key);
    const TileLocation home = controller ? controller->getCurrentPlayerLocation() : TileLocation();
    const auto ofKind = [&](Id at) -> std::optional<Id> {
        // A tile that the scene does not hold yet is taken on trust: the camera's move brings it in.
        const Ref<WorldMapTile> tile = getWorldTile(at);
        if (tile && !isOfKind(tile->data, query.type))
            return std::nullopt;
        return at;
    };

    // Numbers come from the callers that know a place: only a whole location will do.
    if (query.target.isNumber()) {
        const Id at = query.target.integer64();
        return WorldMapLocation::PartsFromId(at).province_id > 0 ? ofKind(at) : std::nullopt;
    }
    const std::string text(strings::trim(query.target.view()));
    if (text.empty())
        return std::nullopt;

    const std::vector<std::string> parts = strings::split(text, ":");
    // "5:12" is chunk 5, tile 12 in the province of the scene's location, and "3:5:12" names
    // province 3 itself. With two or three parts, one bad part ends the lookup: "5:x" is not tried
    // as a uid.
    if (parts.size() == 2 || parts.size() == 3) {
        std::vector<int> numbers;
        for (const std::string& part : parts) {
            const std::optional<int> number = Value(std::string(strings::trim(part))).optionalInteger();
            if (!number || *number <= 0 || *number > kMaxPart)
                return std::nullopt;
            numbers.push_back(*number);
        }
        const int province = numbers.size() == 3 ? numbers[0] : location.province_id;
        return ofKind(WorldMapLocation::IdFromParts(province, numbers[numbers.size() - 2], numbers.back()));
    }
    if (const std::optional<double> number = Value(text).optionalNumber()) {
        const Id at = Value(*number).integer64();
        if (WorldMapLocation::PartsFromId(at).province_id > 0)
            return ofKind(at);
        // Text such as "7" that carries no province is a tile number in the chunk of the player's
        // city, so it needs a known home. The same 7 given as a number was already turned down
        // above.
        if (at <= 0 || at > kMaxPart || home.province_id <= 0)
            return std::nullopt;
        return ofKind(WorldMapLocation::IdFromParts(home.province_id, home.chunk_id, static_cast<int>(at)));
    }

    // A search among the tiles the scene holds, nearest to the player's city first.
    const LocationParts from{home.province_id, home.chunk_id, home.tile_id};
    std::optional<Id> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [at, tile] : world_tiles) {
        if (!isOfKind(tile->data, query.type) || !holdsObject(tile->data, text))
            continue;
        const double distance = WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(at), from);
        // The range is inclusive: with range 5, a tile at distance 5 passes. At equal distance the
        // smaller id wins, so if ids 20 and 15 both lie at 4, the answer is 15 in whichever order
        // they are visited.
        if ((query.range && distance > *query.range) || distance > best ||
            (distance == best && nearest && at > *nearest))
            continue;
        best = distance;
        nearest = at;
    }
    return nearest;
}

// Returns false, leaving an earlier highlight and its arrow as they were, when the key leads
// nowhere. Otherwise the new highlight replaces the old one, whose callbacks are dropped without
// being called.
bool WorldScene::highlightTarget(const Value& target, std::function<void()> onClick,
                                 std::optional<double> cameraDuration, std::optional<bool> zoom,
                                 std::function<void()> onArrive) {
    const std::optional<Id> at = findTarget(target);
    if (!at)
        return false;
    setupArrowForTile({});
    // What a tap opened would stand over the target.
    closeTilePopup();
    WorldRadialMenu::CloseMenu({}, true);
    _targetHighlight =
        TargetHighlight{.key = target, .location = *at, .onClick = std::move(onClick), .onArrive = std::move(onArrive)};
    // The highlight is stored before the move begins, so it is in place when the arrival is
    // handled. Of the duration only the sign counts: none is read as 1 and passes true, 0 passes
    // false.
    const LocationParts parts = WorldMapLocation::PartsFromId(*at);
    moveMapToTile(parts.province_id, parts.chunk_id, parts.tile_id, {}, zoom.value_or(false),
                  cameraDuration.value_or(1) > 0);
    return true;
}

// Needs a highlight to be set, as it reads _targetHighlight without testing it.
void WorldScene::arriveAtTarget() {
    _targetHighlight->arriving = false;
    if (!tutorialArrowPoints(*this, _targetHighlight->key))
        setupArrowForLocation(_targetHighlight->location);
    // The callback may end the highlight, or start another.
    if (const std::function<void()> arrived = _targetHighlight->onArrive)
        arrived();
}

void WorldScene::cancelTargetHighlight(const Value& target) {
    // A cancel for a key that is no longer the current one is ignored, so a late call cannot
    // remove a newer highlight.
    if (!_targetHighlight || !sameKey(_targetHighlight->key, target))
        return;
    _targetHighlight.reset();
    setupArrowForTile({});
}

bool WorldScene::clickTarget(const Value& target) {
    const std::optional<Id> at = findTarget(target);
    // findTarget may return a place whose tile the scene does not hold yet; there is nothing to
    // select there, so the click reports false.
    const Ref<WorldMapTile> tile = at ? getWorldTile(*at) : nullptr;
    if (!tile)
        return false;
    selectTile(tile);
    return true;
}

void WorldScene::onTargetTapped(Id tapped) {
    if (!_targetHighlight || _targetHighlight->location != tapped)
        return;
    // The highlight is taken out and its arrow cleared before onClick runs. If onClick starts
    // another highlight, nothing below wipes it, and the ended key is still at hand for the
    // tutorial.
    const TargetHighlight ended = *std::exchange(_targetHighlight, std::nullopt);
    setupArrowForTile({});
    if (ended.onClick)
        ended.onClick();
    TutorialManager::getInstance().onSceneTargetTapped(*this, ended.key);
}

std::optional<RectF> WorldScene::getTarget2DRect(const Value& target) {
    const std::optional<Id> at = findTarget(target);
    if (!at || !getCamera())
        return std::nullopt;
    // The tile's diamond, from its left and top corners to its right and bottom ones.
    const Vector3f centre = locationToWorld(*at);
    const PointF topLeft =
        getCamera()->worldToWindow(centre + Vector3f(-WorldMapTile::TILE_WIDTH / 2, WorldMapTile::TILE_HEIGHT / 2, 0));
    const PointF bottomRight =
        getCamera()->worldToWindow(centre + Vector3f(WorldMapTile::TILE_WIDTH / 2, -WorldMapTile::TILE_HEIGHT / 2, 0));
    // Taking the minimum and the absolute difference keeps the size positive whichever way the
    // window's axes run. Corners at (300, 200) and (428, 264) give a rectangle at (300, 200), 128
    // wide and 64 high.
    const double left = std::min(topLeft.x, bottomRight.x);
    const double top = std::min(topLeft.y, bottomRight.y);
    return RectF(left, top, std::abs(bottomRight.x - topLeft.x), std::abs(bottomRight.y - topLeft.y));
}

void WorldScene::setupArrowForSlot(int slot, bool on) {
    if (!on) {
        setupArrowForTile({});
        return;
    }
    // The slot goes in as text so that findTarget can read it as a tile of the home chunk; as a
    // number it would have to be a whole location. A slot that resolves to nothing leaves the
    // present arrow alone.
    if (const std::optional<Id> at = findTarget(Value(std::to_string(slot))))
        setupArrowForLocation(*at);
}

} // namespace veldrane
