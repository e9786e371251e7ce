/*
 * Draws a march on the zoomed-out world map as a badge for one level of detail and, at the middle
 * level, a line from its start to its destination. CreateIcon checks the scene before it builds an
 * icon; later level changes from the layer manager reach onChangeLod, which shows or hides the
 * badge and lets the subclass follow through onVisibilityChanged. onUpdate moves only what is
 * visible. March and manager are held weakly and locked before use, and release cuts the
 * listeners, which capture a bare this.
 */
#include "game/military/marches/map/ZoomArmy.h"

#include "base/Random.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/world/WorldScene.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/icons/MapIconObject.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"

#include <algorithm>

namespace veldrane {

namespace {

IconLayerManager* managerOf(const WorldMapArmy& army) {
    const Ref<WorldSceneBase> scene = army.scene.lock();
    const auto* world = dynamic_cast<const WorldScene*>(scene.get());
    return world ? world->iconLayerManager() : nullptr;
}

Vector3f toVector(const Value& list) {
    return {list.at(0).number(), list.at(1).number(), list.at(2).number()};
}

/// Where a march on the map stands among the icons, which move with the map's background.
Vector3f iconPlace(const WorldMapArmy& army) {
    const Ref<WorldSceneBase> scene = army.scene.lock();
    const Vector3f shift = scene && scene->prefabBackgroundNode
                               ? scene->prefabBackgroundNode->getPosition() - WorldSceneBase::provinceCentre()
                               : Vector3f();
    // With the background 30 further along x than the province centre, the icon stands 30 further
    // along x than the march itself; without a scene or background the shift is zero.
    return army.position() + shift;
}

} // namespace

// The badge.

WorldMapHeroIcon::WorldMapHeroIcon(WorldMapArmy& army, IconLayerManager::LodLevel level, double iconScale)
    : _army(&army), _key("army_badge_" + std::to_string(static_cast<int>(level)) + "_" + army.key) {
    const std::string image = army.isSelf()             ? "wm_march_own.svg"
                              : army.isIncomingAttack() ? "wm_march_enemy.svg"
                                                        : "wm_march_other.svg";
    // The key carries the level as well as the march's key, so one march can have a badge at each
    // level without the two sharing a layer entry.
    _object = make<MapIconObject>(MapIconObject::Setup{.key = _key,
                                                       .mesh = image,
                                                       .position = iconPlace(army),
                                                       .original_scale = Vector3f(iconScale, iconScale, 1),
                                                       .always_visible = true,
                                                       .object_type = WorldMapTileObject::kObjectArmy});
}

void WorldMapHeroIcon::onUpdate() {
    const Ref<WorldMapArmy> army = _army.lock();
    if (army && _object)
        _object->setPosition(iconPlace(*army));
}

void WorldMapHeroIcon::setVisible(bool visible) {
    if (_object && _object->getNode())
        _object->getNode()->setVisible(visible);
}

void WorldMapHeroIcon::free() {
    _object = {};
}

// The icons.

BaseZoomArmy::BaseZoomArmy(WorldMapArmy& owner, IconLayerManager::LodLevel level, double iconScale,
                           IconLayerManager& manager)
    : lod_level(level), army(&owner), icon_layer_mgr(&manager) {
    hero_badge = make<WorldMapHeroIcon>(owner, level, iconScale);
    _lodListener = manager.addChangeLodListener([this](IconLayerManager::LodLevel changed) { onChangeLod(changed); });
}

void BaseZoomArmy::onUpdate() {
    if (hero_badge && visible)
        hero_badge->onUpdate();
}

void BaseZoomArmy::onChangeLod(IconLayerManager::LodLevel level) {
    visible = level == lod_level;
    const Ref<IconLayerManager> manager = icon_layer_mgr.lock();
    if (visible && hero_badge && hero_badge->getSceneObject()) {
        hero_badge->setVisible(true);
        // onUpdate skips a hidden badge, so its position may be stale; it is refreshed before the
        // badge goes into the layer.
        hero_badge->onUpdate();
        if (manager)
            manager->addObjectToLayer(hero_badge->key(), hero_badge->getSceneObject(), lod_level);
    } else if (hero_badge) {
        hero_badge->setVisible(false);
    }
    onVisibilityChanged();
}

void BaseZoomArmy::release() {
    // Cut first, so that no level change reaches an icon whose badge is gone. A second call finds
    // no badge and does nothing more.
    _lodListener = {};
    if (hero_badge) {
        // The key must be the one onChangeLod used, and it is read from the badge, so this comes
        // before the badge is dropped.
        if (const Ref<IconLayerManager> manager = icon_layer_mgr.lock())
            manager->addObjectToLayer(hero_badge->key(), nullptr, lod_level);
        hero_badge->free();
        hero_badge = {};
    }
}

Ref<HighZoomArmy> HighZoomArmy::CreateIcon(WorldMapArmy& army) {
    IconLayerManager* manager = managerOf(army);
    if (!manager || !(army.isSelf() || army.isIncomingAttack()))
        return {};
    return make<HighZoomArmy>(army, *manager);
}

HighZoomArmy::HighZoomArmy(WorldMapArmy& army, IconLayerManager& manager)
    : BaseZoomArmy(army, IconLayerManager::LodLevel::HIGH, ICON_SCALE, manager) {}

Ref<MidZoomArmy> MidZoomArmy::CreateIcon(WorldMapArmy& army) {
    IconLayerManager* manager = managerOf(army);
    return manager ? make<MidZoomArmy>(army, *manager) : Ref<MidZoomArmy>();
}

MidZoomArmy::MidZoomArmy(WorldMapArmy& army, IconLayerManager& manager)
    : BaseZoomArmy(army, IconLayerManager::LodLevel::MID, ICON_SCALE, manager) {}

// Builds the line hidden and with unshifted ends. Texture, scroll speed and colours are read from
// the march once, while onUpdate later renews only the points.
void MidZoomArmy::init() {
    const Ref<WorldMapArmy> owner = army.lock();
    if (!owner)
        return;
    scale_factor = 1;
    if (hero_badge && hero_badge->getSceneObject())
        _scaleListener =
            hero_badge->getSceneObject()->data->addListener("scale"_k, [this](const Watcher::Change& change) {
                // The first value may have no table before it; the zero vector then makes
                // onChangeScale take a factor of 1.
                onChangeScale(toVector(change.value), change.old.isTable() ? toVector(change.old) : Vector3f());
            });
    _line = make<scenegraph::LineStripNode>(std::vector<Vector3f>{owner->srcPos, owner->dstPos});
    _line->setTextureScale(LINE_TEXTURE_SCALE);
    _line->setWidth(LINE_ZOOM_WIDTH);
    // Lines that cross are drawn in an order drawn by lot for each line.
    _line->setSortOrder(Random::GetInstance().integer(1, 100));
    _line->setTexture(owner->getLineAsset());
    _line->setTextureScroll(owner->speed());
    _line->setBlendColors(owner->flagColor(), owner->flagColor());
    _line->setBillboardAxis({0, 0, 1});
    _line->setVisible(false);
    if (const Ref<WorldSceneBase> scene = owner->scene.lock()) {
        if (const Ref<scenegraph::Layer> layer = scene->getLayerByName("MegaZoomIcons"))
            layer->addChild(_line);
    }
}

void MidZoomArmy::onUpdate() {
    BaseZoomArmy::onUpdate();
    const Ref<WorldMapArmy> owner = army.lock();
    if (!visible || !_line || !owner)
        return;
    // Taking the march's own position off again leaves the bare background shift, which both ends
    // of the line need to stay in step with the badge.
    const Vector3f shift = iconPlace(*owner) - owner->position();
    _line->setPoints({owner->srcPos + shift, owner->dstPos + shift});
}

void MidZoomArmy::onVisibilityChanged() {
    if (_line)
        _line->setVisible(visible);
}

void MidZoomArmy::onChangeScale(const Vector3f& current, const Vector3f& previous) {
    if (!_line)
        return;
    // Each change multiplies the last factor: a badge scale going from 0.15 to 0.3 raises it from
    // 1 to 2 and the width from 5 to 10. The floor of 1 keeps the line from getting thinner than
    // LINE_ZOOM_WIDTH.
    const double factor = previous.x > 0 ? current.x / previous.x : 1;
    scale_factor = std::max(1.0, scale_factor * factor);
    _line->setWidth(LINE_ZOOM_WIDTH * scale_factor);
}

void MidZoomArmy::release() {
    _scaleListener = {};
    BaseZoomArmy::release();
    if (_line) {
        _line->removeFromParent();
        _line = {};
    }
}

} // namespace veldrane
