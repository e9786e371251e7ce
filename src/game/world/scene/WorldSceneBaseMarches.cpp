#include "game/world/scene/WorldSceneBase.h"

#include "base/Log.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/ZRConfig.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/BackgroundTile.h"
#include "game/world/scene/SpriteTransition.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/delegates/TileDelegates.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

// The marches on the map: their armies drawn and culled, followed by the camera, and tapped.

namespace veldrane {

void WorldSceneBase::addMarchingArmy(const std::string& key, const Value& march) {
    _marches[key] = march;
    const Fields record(march);
    const double end = record.number("dest_time"_k, record.number("start_time"_k));
    const bool home = record.text("state"_k) == Army::State::RETURNING;
    if (const auto old = _deadlineOf.find(key); old != _deadlineOf.end()) {
        const auto [first, last] = _marchDeadlines.equal_range(old->second);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second == key) {
                _marchDeadlines.erase(entry);
                break;
            }
        }
        _deadlineOf.erase(old);
    }
    if (end > 0) {
        const double deadline = end + (home || !controller ? 0 : controller->getCombatAnimDuration());
        _marchDeadlines.emplace(deadline, key);
        _deadlineOf[key] = deadline;
    }
    all_marching_armies_by_user[record.integer64("user_id"_k)][key] = march;
    Ref<WorldMapArmy>& army = _armies[key];
    if (!army)
        army = make<WorldMapArmy>(key, *this);
    army->setRecord(march);
    _culledFor.reset();
}

void WorldSceneBase::removeMarchingArmy(const std::string& key) {
    const auto found = _marches.find(key);
    if (found == _marches.end())
        return;
    all_marching_armies_by_user[Fields(found->second).integer64("user_id"_k)].erase(key);
    _marches.erase(found);
    if (const auto old = _deadlineOf.find(key); old != _deadlineOf.end()) {
        const auto [first, last] = _marchDeadlines.equal_range(old->second);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second == key) {
                _marchDeadlines.erase(entry);
                break;
            }
        }
        _deadlineOf.erase(old);
    }
    if (const auto army = _armies.find(key); army != _armies.end()) {
        army->second->release();
        std::erase(_shownArmies, army->second);
        _armies.erase(army);
    }
    if (follow_army_key == key)
        follow_army_key.clear();
}

std::map<std::string, Value> WorldSceneBase::getArmiesFromUser(std::int64_t user_id) const {
    std::map<std::string, Value> armies;
    for (const auto& [key, march] : _marches) {
        if (Fields(march).integer64("user_id"_k) == user_id)
            armies.emplace(key, march);
    }
    return armies;
}

void WorldSceneBase::updateMarchingArmyOverlay() {
    for (auto& [key, army] : _armies)
        army->setRecord(_marches[key]);
    _culledFor.reset();
}

Ref<WorldMapArmy> WorldSceneBase::getWorldMapArmy(const std::string& key) const {
    const auto found = _armies.find(key);
    return found == _armies.end() ? Ref<WorldMapArmy>() : found->second;
}

MarchObjectFactory& WorldSceneBase::getObjectFactory() {
    if (!_objectFactory)
        _objectFactory = make<MarchObjectFactory>();
    return *_objectFactory;
}

Ref<scenegraph::Layer> WorldSceneBase::getLayerByName(std::string_view name) const {
    if (name == "Marches")
        return marchLayer;
    if (name == "MegaZoomIcons")
        return megaZoomIconsLayer;
    if (name == "HighMegaZoomIcons")
        return highMegaZoomIconsLayer;
    if (name == "TileObjects")
        return _objectLayer;
    return {};
}

void WorldSceneBase::cullArmies() {
    const Ref<scenegraph::Camera> camera = getCamera();
    if (!camera)
        return;
    const Vector3f centre = getCameraPosition();
    const SizeF view = camera->getOrthoSize() * camera->getOrthoZoomFactor();
    // Marches move slowly, so the set in view is found again only once the view has moved by a tile or changed its
    // size, or once a second; the room around the view covers what a tile's move may bring in.
    const double now = serverTime();
    if (_culledFor && std::abs(_culledFor->first.x - centre.x) < WorldMapTile::TILE_WIDTH / 2 &&
        std::abs(_culledFor->first.y - centre.y) < WorldMapTile::TILE_HEIGHT / 2 && _culledFor->second == view &&
        now < _nextCull)
        return;
    _culledFor = std::pair(centre, view);
    _nextCull = now + 1;
    // Close up a march is drawn while its troops may show; zoomed out, while any part of its line may. A tile's
    // width of room lets one walk in whole.
    const double margin = 2 * WorldMapTile::TILE_WIDTH;
    const double left = centre.x - view.w / 2 - margin;
    const double right = centre.x + view.w / 2 + margin;
    const double bottom = centre.y - view.h / 2 - margin;
    const double top = centre.y + view.h / 2 + margin;
    const bool wholeLines = getZoomLevel() <= WorldSceneVariant::kCameraZoomMegaZoomThreshold;
    _shownArmies.clear();
    for (const auto& [key, army] : _armies) {
        std::pair<Vector3f, Vector3f> box = army->lineBounds();
        if (!wholeLines)
            box = {army->position(), army->position()};
        const bool inView =
            box.second.x >= left && box.first.x <= right && box.second.y >= bottom && box.first.y <= top;
        army->setInView(inView);
        if (inView)
            _shownArmies.push_back(army);
    }
}

void WorldSceneBase::updateMarchSprites() {
    // A march that has come home is gone; one whose fight the server has not told of within the combat time is
    // hidden until it does. Only the marches whose time is up are looked at.
    const double now = serverTime();
    while (!_marchDeadlines.empty() && _marchDeadlines.begin()->first < now) {
        const std::string key = _marchDeadlines.begin()->second;
        removeMarchingArmy(key);
    }
    cullArmies();
    for (const Ref<WorldMapArmy>& army : _shownArmies)
        army->update();
}

void WorldSceneBase::followArmy() {
    if (follow_army_key.empty()) {
        _followedSince = {};
        return;
    }
    // A march whose time ran out while the map was not shown has ended: the map stays where the player left it
    // rather than jumping to where that march stopped.
    if (const auto ended = _deadlineOf.find(follow_army_key);
        ended != _deadlineOf.end() && ended->second < serverTime()) {
        follow_army_key.clear();
        return;
    }
    const Ref<WorldMapArmy> army = getWorldMapArmy(follow_army_key);
    if (!army)
        return;
    // The camera goes with a march to where it is going, not back: once it has reached its target and stays there or
    // turns home, the map stays where it is, so that the player's next tap lands where they aimed. A march taken up
    // on its way home is followed home.
    const std::string state = army->data.text("state"_k);
    if (_followedSince.first != follow_army_key)
        _followedSince = {follow_army_key, state};
    const bool arrived = state == Army::State::BUSY ||
                         (state == Army::State::RETURNING && _followedSince.second != Army::State::RETURNING);
    if (arrived && state != _followedSince.second) {
        follow_army_key.clear();
        return;
    }
    const Vector3f at = army->position();
    scroller->scrollTo({at.x, at.y, scroller->getPosition().z});
}

namespace {

/// Whether the march has reached that place and stays there.
bool standsAt(const WorldMapArmy& army, const TileLocation& place) {
    return army.data.text("state"_k) == Army::State::BUSY &&
           army.data.integer("dest_province_id"_k) == place.province_id &&
           army.data.integer("dest_chunk_id"_k) == place.chunk_id &&
           army.data.integer("dest_tile_id"_k) == place.tile_id;
}

} // namespace

bool WorldSceneBase::checkForArmyClick(int overlay, PointF windowPoint, const Ref<WorldMapTile>& tile) {
    for (const Ref<WorldMapArmy>& army : _shownArmies) {
        const Ref<MarchArmy>& drawn = army->march_army;
        if (!drawn || !drawn->node() || !drawn->node()->hitTest(*getCamera(), windowPoint))
            continue;
        // Troops that stand on a tile with something of its own, such as the ruin that they hold, leave the tap to
        // that tile, whose popup is where the player acts on both. An ally's city offers nothing for the troops that
        // stand in it, so a tap on them is theirs.
        if (overlay != 0 && overlay != WorldMapTileObject::kObjectCity && tile &&
            standsAt(*army, tile->data.location()))
            continue;
        army->onClicked();
        return true;
    }
    return false;
}

} // namespace veldrane
