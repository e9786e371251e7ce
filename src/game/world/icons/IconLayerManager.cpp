/*
 * Fills the world map's mid and high icon layers and fits them to the camera's zoom. Tile records
 * run from an icon model through tileInfoToObject into a data sink that holds the level's icons; a
 * filter on the zoom stage and a grow or shrink transition then lead to a render sink, whose
 * contents the object layer uses. onLoad builds both chains and onUnload takes them down; between
 * the two, repeated onUpdate calls move, scale and filter the icons and ask for new chunks. The
 * filter and transition callbacks read the stage and scale that onUpdate keeps.
 */
#include "game/world/icons/IconLayerManager.h"

#include "base/math/Vector.h"
#include "framework/data/streams/Sink.h"
#include "framework/data/streams/Source.h"
#include "framework/net/RTE.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/icons/MapIconModels.h"
#include "game/world/icons/MapIconObject.h"
#include "game/world/icons/ObjectLayer.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>
#include <unordered_set>

namespace veldrane {

namespace {

using namespace WorldMapTileObject;

// Lets the sinks and the transition match a removal that carries just a key with the icon it
// stands for. A value that is no MapIconObject yields an empty key.
Value keyOf(const Value& object) {
    const Ref<MapIconObject> icon = object.as<MapIconObject>();
    return icon ? icon->key() : Value();
}

Ref<MapIconObject> iconOf(const Value& object) {
    return object.as<MapIconObject>();
}

double distance2d(const Vector3f& a, const Vector3f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool noTransition(int objectType) {
    return objectType == kObjectWonder;
}

} // namespace

IconLayerManager::IconLayerManager(Ref<scenegraph::Layer> midLayer, Ref<scenegraph::Layer> highLayer, WorldScene& owner)
    : mid_layer(std::move(midLayer)), high_layer(std::move(highLayer)), scene(&owner) {
    last_zoom = owner.getZoomLevel();
    // Zoom must be above zero. Zoom 1 gives 2 and zoom 0.25 gives 4, so a quarter of the zoom only
    // doubles an icon's world scale.
    scale_factor = 2 / std::sqrt(last_zoom);
    last_req_zoom = last_zoom;
}

IconLayerManager::~IconLayerManager() = default;

BaseMapIconModel* IconLayerManager::highModel() const {
    return _high.model.get();
}

// Usable between onLoad and onUnload, while renderSink exists. LOW has no sink of its own and gets
// the mid one.
const Ref<Watcher>& IconLayerManager::shownIcons(LodLevel level) const {
    return (level == LodLevel::HIGH ? _high : _mid).renderSink->getStorage();
}

// Builds the level in two halves joined by dataSink. The first keeps icons whatever the zoom; the
// second watches that storage and lets through what the current stage shows. A stage change can
// therefore refilter by resending renderSource, without going back to the model.
void IconLayerManager::buildLevel(Level& level, Ref<BaseMapIconModel> model, const Ref<scenegraph::Layer>& layer,
                                  bool mid) {
    level.model = std::move(model);
    level.dataSink =
        level.model->stream()
            ->connect(make<Pipe>([this](const Value& info, bool remove) { return tileInfoToObject(info, remove); }))
            ->connect(make<KeySink>(keyOf));
    level.renderSource = make<WatcherSource>(level.dataSink->getStorage());
    level.transition = make<StreamTransition>(
        [this](const Value& datum, const Value& existing, bool remove) { return processIcon(datum, existing, remove); },
        [this](const Value& object) { return growIcon(object); },
        [this](const Value& object) { return shrinkIcon(object); }, keyOf, TRANSITION_UPDATE_GROUP_SIZE);
    level.renderSink =
        level.renderSource
            ->connect(make<Filter>([this, mid](const Value& object) { return passesStage(object, mid); }, true))
            ->connect(level.transition)
            ->connect(make<KeySink>(keyOf));
    level.model->sendAll();
    level.objectLayer = make<ObjectLayer>(ObjectLayer::Recycle(), layer, level.renderSink->getStorage());
    level.objectLayer->onLoad();
}

bool IconLayerManager::onLoad() {
    const Ref<WorldScene> owner = scene.lock();
    if (!owner)
        return false;
    buildLevel(_mid, make<MidZoomMapIconModel>(owner->controller.get()), mid_layer, true);
    buildLevel(_high, make<HighZoomMapIconModel>(owner->controller.get()), high_layer, false);
    // Added last because onMacroChunkRTE dereferences both models, which exist only after the two
    // buildLevel calls.
    _macroChunkObserver =
        RTE::addObserver(std::string(MACRO_CHUNK_UPDATE_EVENT),
                         [this](const std::string&, const Value& payload) { onMacroChunkRTE(payload); });
    return true;
}

// The object layers unload first, while the sinks they were built on are intact; the callbacks run
// next, with models and sinks still in place; only then are the chains and models dropped. The
// null checks allow for levels that were not built or are already cleared.
bool IconLayerManager::onUnload() {
    for (Level* level : {&_mid, &_high}) {
        if (level->objectLayer)
            level->objectLayer->onUnload();
    }
    // std::exchange empties unload_cbs before the first call, so a second unload does not repeat
    // them, and a callback that registers another does not alter the list being walked.
    for (const auto& callback : std::exchange(unload_cbs, {}))
        callback();
    for (Level* level : {&_mid, &_high}) {
        if (level->dataSink)
            level->dataSink->destroyChainUp();
        if (level->renderSink)
            level->renderSink->destroyChainUp();
        if (level->model)
            level->model->shutdown();
        *level = {};
    }
    _macroChunkObserver.disconnect();
    return true;
}

void IconLayerManager::shutdown() {
    mid_layer.reset();
    high_layer.reset();
}

// Puts an icon straight into the level's data sink, past the model, so the stage filter and the
// transition still apply to it. LOW is ignored, as is a call before onLoad. Removing an unknown
// key does nothing.
void IconLayerManager::addObjectToLayer(const Value& key, Ref<MapIconObject> object, LodLevel level) {
    if (level != LodLevel::HIGH && level != LodLevel::MID)
        return;
    Level& target = level == LodLevel::HIGH ? _high : _mid;
    if (!target.dataSink)
        return;
    if (object)
        target.dataSink->add(object);
    else if (const Value existing = target.dataSink->getStorage()->get(key.text()); existing.isPresent())
        target.dataSink->remove(existing);
}

int IconLayerManager::ZoomStageIndex(double zoom) {
    const auto& stages = WorldSceneVariant::ZOOM_STAGES;
    int index = static_cast<int>(stages.size()) + 1;
    for (int position = static_cast<int>(stages.size()); position >= 1; --position) {
        if (stages[static_cast<std::size_t>(position) - 1] < zoom)
            break;
        index = position;
    }
    return index;
}

// Does nothing until onLoad has built the models. The reference taken here holds the scene for the
// whole update; transitIcons, initMidZoomData and requestData count on that, as they lock the
// scene again without testing it.
void IconLayerManager::onUpdate(double dt) {
    const Ref<WorldScene> owner = scene.lock();
    if (!owner || !_mid.model)
        return;
    // The first sight of the background only records where it is; later ones give a shift, for
    // example (2, 0) when it goes from (10, 0) to (12, 0).
    std::optional<Vector3f> moved;
    if (owner->prefabBackgroundNode) {
        const Vector3f position = owner->prefabBackgroundNode->getPosition();
        if (!bg_pos)
            bg_pos = position;
        else if (*bg_pos != position) {
            moved = position - *bg_pos;
            bg_pos = position;
        }
    }
    const double zoom = owner->getZoomLevel();
    bool scaleChanged = false;
    if (zoom != last_zoom) {
        scale_factor = 2 / std::sqrt(zoom);
        scaleChanged = true;
    }
    _mid.model->onUpdate(dt);
    _high.model->onUpdate(dt);
    // Compares the new zoom with the previous one to tell the camera's direction, so last_zoom may
    // change only after it.
    transitIcons(zoom, last_zoom);
    last_zoom = zoom;
    // zoom_stage_index starts at 0 and ZoomStageIndex returns at least 1, so the first update
    // always enters this block and sets the level.
    if (const int stage = ZoomStageIndex(zoom); stage != zoom_stage_index) {
        zoom_stage_index = stage;
        const LodLevel before = lod_level;
        if (zoom <= WorldSceneVariant::kCameraUltraZoomThreshold) {
            initHighZoomData();
            lod_level = LodLevel::HIGH;
        } else if (zoom <= WorldSceneVariant::kCameraZoomMegaZoomThreshold) {
            initMidZoomData();
            lod_level = LodLevel::MID;
        } else {
            lod_level = LodLevel::LOW;
        }
        if (lod_level != before)
            change_lod_event(lod_level);
        // passesStage reads zoom_stage_index, so the icons are sent again to be tested against the
        // new stage, even when lod_level stays the same.
        _mid.renderSource->sendAll();
        _high.renderSource->sendAll();
    }
    // Every icon held moves with the map, shown or not, so that one that is shown again stands where it belongs.
    // An icon that is shrinking out is shown though no longer held; each moves once, wherever it is kept.
    if (moved || scaleChanged) {
        std::unordered_set<const MapIconObject*> done;
        for (const Level* level : {&_mid, &_high}) {
            for (const Ref<KeySink>& sink : {level->dataSink, level->renderSink}) {
                for (const auto& [key, object] : sink->getStorage()->fields()) {
                    const Ref<MapIconObject> icon = iconOf(object);
                    if (!icon || !done.insert(icon.get()).second)
                        continue;
                    if (moved)
                        icon->setPosition(icon->position() + *moved);
                    // trans_scale is the size without the zoom factor, so zooming while an icon
                    // grows keeps its progress. An icon that has not been through processIcon may
                    // have none yet.
                    if (scaleChanged && icon->trans_scale)
                        icon->setScale(*icon->trans_scale * scale_factor);
                }
            }
        }
    }
    _mid.transition->onUpdate();
    _high.transition->onUpdate();
    requestData();
}

// A stage that has no filter for a level shows none of its icons. requestData tests the same mid
// filter before it asks for mid data.
bool IconLayerManager::passesStage(const Value& object, bool mid) const {
    const WorldSceneVariant::IconFilter filter = mid ? WorldSceneVariant::MID_ZOOM_FILTER(zoom_stage_index)
                                                     : WorldSceneVariant::HIGH_ZOOM_FILTER(zoom_stage_index);
    const Ref<MapIconObject> icon = iconOf(object);
    return filter && icon && filter(*icon->data);
}

// The tenth power confines the overlays' shrinking to a narrow band of zoom: 0.95 of the threshold
// gives about 0.6, 0.9 gives about 0.35, and below about 0.74 s is under HIDE_LAYER_THRESHOLD and
// the close layer is hidden.
void IconLayerManager::transitIcons(double zoom, double lastZoom) {
    const Ref<WorldScene> owner = scene.lock();
    const double s = std::pow(zoom / WorldSceneVariant::kCameraZoomMegaZoomThreshold, CAM_ZOOM_TO_TILE_SCALE_FACTOR);
    // Tiles are drawn at full size, so the overlays need a walk only while the scale moves, and once when it returns.
    const auto scaleOverlays = [&](double scale) {
        if (scale == overlay_scale && owner->getWorldTiles().size() == scaled_tiles)
            return;
        overlay_scale = scale;
        scaled_tiles = owner->getWorldTiles().size();
        for (const auto& [id, tile] : owner->getWorldTiles()) {
            if (tile->tile_overlay && !noTransition(tile->data.overlay()))
                tile->tile_overlay->setScale({scale, scale, scale});
        }
    };
    if (s > 1) {
        setCloseLayerVisible(true);
        scaleOverlays(1);
    } else if (s > HIDE_LAYER_THRESHOLD) {
        setCloseLayerVisible(true);
        scaleOverlays(s);
        // Without an active cursor the camera is not left to rest inside the band. A zoom under
        // way keeps at least the default speed: a factor of 0.99 becomes 59/60, while 0.95 stays.
        // A still camera goes outward when s is below 0.5, otherwise inward.
        if (!owner->hasActiveCursor() && owner->scroller) {
            double factor = lastZoom > 0 ? zoom / lastZoom : 1;
            if (factor < 1)
                factor = std::min(DEFAULT_TRANSIT_OUT_SPEED, factor);
            else if (factor > 1)
                factor = std::max(DEFAULT_TRANSIT_IN_SPEED, factor);
            else
                factor = s < 0.5 ? DEFAULT_TRANSIT_OUT_SPEED : DEFAULT_TRANSIT_IN_SPEED;
            owner->scroller->zoomTo(zoom * factor, false);
        }
    } else {
        setCloseLayerVisible(false);
    }
}

void IconLayerManager::setCloseLayerVisible(bool visible) {
    if (visible == close_layer_visible)
        return;
    close_layer_visible = visible;
    if (const Ref<WorldScene> owner = scene.lock()) {
        owner->setLayerVisibilityForMegaZoom(visible);
        owner->setMegaZoomMode(!visible);
    }
}

// Seeds the mid model from tiles the scene already has, without waiting for an answer to
// requestData. Macro chunks already held are skipped, because a record built here covers only
// nearby loaded tiles and would replace a fuller one.
void IconLayerManager::initMidZoomData() {
    const Ref<WorldScene> owner = scene.lock();
    Vector3f centre = owner->getCameraPosition();
    centre.z = 0;
    const double radius = owner->virtual_map_size.h / owner->getZoomLevel();
    const int mip = _mid.model->mip_level();
    Value batch = Value::map();
    for (const auto& [id, tile] : owner->getWorldTiles()) {
        if (distance2d(tile->getWorldPosition(), centre) >= radius)
            continue;
        const LocationParts parts = WorldMapLocation::PartsFromId(id);
        const WorldUtils::XY chunk = WorldUtils::getChunkCoords(parts.chunk_id);
        // Integer division rounds down to the macro chunk's corner: with a mip level of 8, chunk
        // (13, 21) belongs to (8, 16).
        const int macroId = WorldUtils::getChunkID(chunk.x / mip * mip, chunk.y / mip * mip);
        if (_mid.model->hasMacroChunkId(macroId))
            continue;
        const std::string macroKey = std::to_string(macroId);
        Value macro = batch[macroKey];
        if (!macro.isTable()) {
            macro = {{"province_id", parts.province_id}, {"macro_chunk_id", macroId}, {"chunks", Value::map()}};
            batch.set(macroKey, macro);
        }
        const std::string chunkKey = std::to_string(parts.chunk_id);
        Value chunkRecord = macro["chunks"][chunkKey];
        if (!chunkRecord.isTable()) {
            chunkRecord = {{"cities", Value::map()},
                           {"pves", Value::map()},
                           {"resources", Value::map()},
                           {"wonder", Value::map()}};
            Value chunks = macro["chunks"];
            chunks.set(chunkKey, chunkRecord);
        }
        const int overlay = tile->data.overlay();
        // A tile that fits no category is left out, though its chunk record stays. A tile without
        // an object counts as a resource only when r_level is above zero.
        std::optional<Key> category;
        if (overlay == kObjectCity)
            category = "cities";
        else if (overlay == kObjectCreature || overlay == kObjectPveCity)
            category = "pves";
        else if (overlay == kObjectCustomResource || (overlay == kObjectNone && tile->data.number("r_level"_k) > 0))
            category = "resources";
        else if (overlay == kObjectWonder)
            category = "wonder";
        if (category) {
            Value filed = chunkRecord[*category];
            filed.set(std::to_string(parts.tile_id), tile->data.values());
        }
    }
    // Stored in one go after the loop: storing on the way would make hasMacroChunkId true after a
    // macro chunk's first tile, and its other tiles would be skipped.
    _mid.model->setMacroChunks(batch);
}

// Regroups what the mid model holds into the high model's larger macro chunks, so it yields
// nothing while the mid model is empty. With a mip level of 128, (8, 16) and (40, 24) both go to
// (0, 0). Resources are not copied, as the high model gives them no icon.
void IconLayerManager::initHighZoomData() {
    const int mip = _high.model->mip_level();
    Value batch = Value::map();
    for (const auto& [key, macro] : _mid.model->macroChunks()->fields()) {
        const WorldUtils::XY at = WorldUtils::getChunkCoords(macro["macro_chunk_id"].integer());
        const int highId = WorldUtils::getChunkID(at.x / mip * mip, at.y / mip * mip);
        if (_high.model->hasMacroChunkId(highId))
            continue;
        const std::string highKey = std::to_string(highId);
        Value high = batch[highKey];
        if (!high.isTable()) {
            high = {{"province_id", macro["province_id"]}, {"macro_chunk_id", highId}, {"chunks", Value::map()}};
            batch.set(highKey, high);
        }
        Value chunks = high["chunks"];
        for (const auto& [chunkKey, chunk] : macro["chunks"].fields())
            chunks.set(chunkKey, {{"cities", chunk["cities"]}, {"wonder", chunk["wonder"]}, {"pves", chunk["pves"]}});
    }
    _high.model->setMacroChunks(batch);
}

// A removal needs only an object with the key, since the sinks match by key. Without a scene or
// background node there is no position to work out, and the result is empty.
Value IconLayerManager::tileInfoToObject(const Value& info, bool isRemove) {
    if (isRemove)
        return make<MapIconObject>(info["key"]);
    const Ref<WorldScene> owner = scene.lock();
    if (!owner || !owner->prefabBackgroundNode)
        return {};
    const Fields record(info);
    // The background node carries the map, so an icon stands on its tile wherever the node has moved.
    const Vector3f background = owner->prefabBackgroundNode->getPosition();
    bg_pos = background;
    const Vector3f position =
        owner->locationToWorld(WorldMapLocation::IdFromParts(
            record.integer("province_id"_k), record.integer("chunk_id"_k), record.integer("tile_id"_k))) +
        (background - WorldSceneBase::provinceCentre());
    const bool container = record.has("container"_k);
    std::optional<Vector3f> scale;
    if (record.has("scale"_k)) {
        const double s = record.number("scale"_k);
        scale = Vector3f(s, s, s);
    }
    // For a container, mesh names the prefab and the scale goes to the picture inside it, through
    // the callback below. Giving it to original_scale as well would scale that picture twice.
    MapIconObject::Setup setup{.key = info["key"],
                               .mesh = container ? record.text("container"_k) : record.text("icon"_k),
                               .isContainer = container,
                               .position = position,
                               .original_scale = container ? std::nullopt : scale,
                               .no_transition = noTransition(record.integer("object_type"_k)),
                               .always_visible = record.flag("always_visible"_k),
                               .object_type = record.integer("object_type"_k),
                               .tile_info = info};
    if (container) {
        // Holds its own info and scale, as it may run after this method has returned. Each named
        // node is tested, so a prefab without the level text still gets its picture.
        setup.loaded_callback = [info, scale](const Ref<scenegraph::Node>& prefab) {
            const Fields fields(info);
            if (const Ref<scenegraph::SpriteNode> icon =
                    prefab->findNamedSubNode(fields.text("icon_node_name"_k)).as<scenegraph::SpriteNode>()) {
                icon->setSprite(make<scenegraph::Sprite>(fields.text("icon"_k)));
                if (scale)
                    icon->setScale(*scale);
            }
            if (const Ref<scenegraph::TextNode> level =
                    prefab->findNamedSubNode(fields.text("level_node_name"_k)).as<scenegraph::TextNode>())
                level->setText(std::to_string(fields.integer("level"_k)));
        };
    }
    return make<MapIconObject>(std::move(setup));
}

// Chooses the size an icon starts from. Off screen or without a transition, that is full size; an
// icon that replaces another takes over the size reached so far, so an update does not restart the
// growth; a new one starts at zero. Off screen is measured from cam_target_pos, the camera's place
// at the last data request.
StreamTransition::Processed IconLayerManager::processIcon(const Value& datum, const Value& existing,
                                                          bool isRemove) const {
    if (isRemove)
        return {existing};
    const Ref<MapIconObject> icon = iconOf(datum);
    const Ref<WorldScene> owner = scene.lock();
    if (!icon || !owner)
        return {};
    const bool offScreen = distance2d(icon->position(), cam_target_pos) > owner->virtual_map_size.h / last_zoom;
    icon->target_scale = icon->original_scale.value_or(Vector3f(1, 1, 1));
    icon->step_scale = icon->target_scale * (1.0 / TRANSITION_FRAMES);
    if (offScreen || icon->no_transition)
        icon->trans_scale = icon->target_scale;
    else if (const Ref<MapIconObject> earlier = iconOf(existing); earlier && earlier->trans_scale)
        icon->trans_scale = earlier->trans_scale;
    else
        icon->trans_scale = Vector3f(0, 0, 0);
    icon->setScale(*icon->trans_scale * scale_factor);
    return {datum, offScreen};
}

// Adds one step and returns true until the target is reached. A target of 1 over 5 frames makes
// steps of 0.2, so the size runs 0, 0.2, 0.4 and on to 1, and the following call returns false.
bool IconLayerManager::growIcon(const Value& object) const {
    const Ref<MapIconObject> icon = iconOf(object);
    if (!icon)
        return false;
    if (!icon->trans_scale || icon->trans_scale->x >= icon->target_scale.x) {
        icon->trans_scale = icon->target_scale;
        return false;
    }
    icon->trans_scale = *icon->trans_scale + icon->step_scale;
    icon->setScale(*icon->trans_scale * scale_factor);
    return true;
}

// Ends at about one step, not at zero, which keeps the scale from turning negative: from 1 it runs
// 0.8, 0.6, 0.4, 0.2 and then returns false. Icons without a transition end at once.
bool IconLayerManager::shrinkIcon(const Value& object) const {
    const Ref<MapIconObject> icon = iconOf(object);
    if (!icon || icon->no_transition || !icon->trans_scale || icon->trans_scale->x <= icon->step_scale.x)
        return false;
    icon->trans_scale = *icon->trans_scale - icon->step_scale;
    icon->setScale(*icon->trans_scale * scale_factor);
    return true;
}

void IconLayerManager::requestData() {
    const double now = platform::Clock::GetInstance().getSystemTime();
    if (now - last_icon_req_ts < ICON_REQ_RATE)
        return;
    last_icon_req_ts = now;
    const Ref<WorldScene> owner = scene.lock();
    const Vector3f position = owner->getCameraPosition();
    const double zoom = owner->getZoomLevel();
    const double ratio = last_req_zoom > 0 ? zoom / last_req_zoom : 1;
    // A level's first call always goes; after it a still camera asks nothing. The middle level counts only where this
    // zoom shows it.
    const bool midShown = static_cast<bool>(WorldSceneVariant::MID_ZOOM_FILTER(zoom_stage_index));
    const bool eachAsked = (!midShown || _mid.model->incremental()) && _high.model->incremental();
    // Both values are compared with the last request, not the last update, so slow drift adds up
    // until it counts. After a request at zoom 0.4, a camera that only zooms asks again at 0.2 or
    // below, or at 0.8 or above.
    if (distance2d(position, last_cam_pos) < WorldUtils::CHUNK_WIDTH && ratio > 0.5 && ratio < 2 && eachAsked)
        return;
    const WorldMapLocation::Id location = owner->gridToLocation(owner->convertWorldPosToLocation(position));
    const int radius = static_cast<int>(std::ceil(1 / zoom));
    const Ref<City> city = City::current();
    const int province = city ? city->province_id() : owner->location.province_id;
    if (midShown)
        _mid.model->requestData(province, location, radius);
    _high.model->requestData(province, location, radius);
    last_req_zoom = zoom;
    last_cam_pos = position;
    cam_target_pos = {position.x, position.y, 0};
}

// Wraps the single macro chunk in a map keyed by its id, a shape setMacroChunks takes, and picks
// the model by mip level. An update whose level matches neither model is dropped.
void IconLayerManager::onMacroChunkRTE(const Value& payload) {
    if (!payload.isTable())
        return;
    Value wrapped = Value::map();
    wrapped.set(payload["macro_chunk_id"].text(), payload);
    const int mip = payload["mip_level"].integer();
    if (mip == _mid.model->mip_level())
        _mid.model->setMacroChunks(wrapped);
    else if (mip == _high.model->mip_level())
        _high.model->setMacroChunks(wrapped);
}

} // namespace veldrane
