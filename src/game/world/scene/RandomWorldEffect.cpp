/*
 * Alternates between showing an ambient effect at the view's centre tile and showing none, with a
 * random delay before each change. A timer drives it: each firing removes the effect on show or
 * tries to create one for the tile's terrain, then starts the next delay. _effect holds what is on
 * show, and its being empty is what makes the next firing create.
 */
#include "game/world/scene/RandomWorldEffect.h"

#include "base/Random.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/WorldMapTile.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapTerrain.h"
#include "game/world/scene/WorldSceneBase.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

// The first record that matches wins if several share a terrain kind.
const WorldEffectDef* WorldEffectDef::GetEffectByTerrainType(int terrainKind) {
    for (const WorldEffectDef* effect : GetAll()) {
        if (effect->integer("terrain_type"_k) == terrainKind)
            return effect;
    }
    return nullptr;
}

// The game's dice are left as they are: seeding them here would make every other draw of the run depend on when the
// map was opened.
RandomWorldEffect::RandomWorldEffect(WorldSceneBase& scene, Ref<scenegraph::Layer> layer)
    : _scene(&scene), _layer(std::move(layer)) {}

RandomWorldEffect::~RandomWorldEffect() = default;

// Delays of 5 and then 12 show an effect at 5 and remove it at 17. If nothing could be created,
// the next firing tries again.
void RandomWorldEffect::startTimer() {
    _lastDelay = Random::GetInstance().integer(MIN_RANDOM_INTERVAL, MAX_RANDOM_INTERVAL);
    _timer = make<ZRTimer>(_lastDelay, guard([this] {
                               if (_effect)
                                   removeFx();
                               else
                                   createRandomFX();
                               startTimer();
                           }));
}

void RandomWorldEffect::endTimer() {
    _timer.cancel();
}

// The timer ends first, so that no later firing puts up a new effect after the removal.
void RandomWorldEffect::shutdown() {
    endTimer();
    removeFx();
}

// Call this with no effect on show: replacing _effect does not detach the old one's node from the
// layer.
void RandomWorldEffect::createRandomFX() {
    const Ref<WorldSceneBase> scene = _scene.lock();
    const Ref<WorldMapTile> centre = scene ? scene->getCenterTile() : Ref<WorldMapTile>();
    if (!centre || !_layer)
        return;
    _record = chooseEffect(*centre);
    _effect = createFx(_layer, centre->getWorldPosition(), _record);
}

// Returns the effect without storing it, so the caller must keep the reference for removal; null
// when the terrain has no record.
Ref<SceneObject> RandomWorldEffect::createFx(const Ref<scenegraph::Node>& parent, const Vector3f& position,
                                             const WorldEffectDef* record) {
    if (!record)
        return {};
    const auto effect = make<SceneObject>(SceneObjectData{.mesh = record->prefab(), .position = position});
    effect->playOnce({record->driven_key()});
    if (effect->getNode() && parent)
        parent->addChild(effect->getNode());
    return effect;
}

void RandomWorldEffect::removeFx() {
    if (_effect && _effect->getNode())
        _effect->getNode()->removeFromParent();
    _effect.reset();
}

const WorldEffectDef* RandomWorldEffect::chooseEffect(const WorldMapTile& tile) const {
    // The land is the one the map draws for the tile, which its controller takes from the kingdom where it has it.
    WorldController* source = tile.getDataSource();
    const int kind = source ? source->getTileTerrain(tile.locationId).kind : WorldMapTerrain::Get(tile.data).kind;
    return WorldEffectDef::GetEffectByTerrainType(kind);
}

void RandomWorldEffect::fadeOut() {
    if (_effect)
        _effect->playOnce({"fade_out"});
}

// Starts the record's own key again after the fade, the same one createFx began with.
void RandomWorldEffect::fadeIn() {
    if (!_effect)
        return;
    _effect->playOnce({"fade_in"});
    if (_record)
        _effect->playOnce({_record->driven_key()});
}

} // namespace veldrane
