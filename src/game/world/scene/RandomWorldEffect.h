#pragma once

#include "base/math/Vector.h"
#include "framework/data/StaticData.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace scenegraph {
class Layer;
class Node;
} // namespace scenegraph

class SceneObject;
class WorldMapTile;
class WorldSceneBase;

/// An ambient effect of one terrain kind: a prefab and the driven key that it loops.
class WorldEffectDef final : public StaticRecord<WorldEffectDef> {
public:
    /// Null for a terrain without one.
    static const WorldEffectDef* GetEffectByTerrainType(int terrainKind);

    std::string prefab() const { return text("prefab"_k); }
    std::string driven_key() const { return text("driven_key"_k); }
};

/// Shows an ambient effect at the tile in the middle of the view for a while, then none for a while, and so on.
class RandomWorldEffect final : public Object {
public:
    static constexpr int MIN_RANDOM_INTERVAL = 3;
    static constexpr int MAX_RANDOM_INTERVAL = 30;

    RandomWorldEffect(WorldSceneBase& scene, Ref<scenegraph::Layer> layer);
    ~RandomWorldEffect() override;

    void startTimer();
    void endTimer();
    void shutdown();
    void createRandomFX();
    Ref<SceneObject> createFx(const Ref<scenegraph::Node>& parent, const Vector3f& position,
                              const WorldEffectDef* record);
    void removeFx();
    /// The effect of the tile's land, as the map draws it.
    const WorldEffectDef* chooseEffect(const WorldMapTile& tile) const;
    void fadeOut();
    void fadeIn();

    bool isShowing() const { return bool(_effect); }

private:
    Weak<WorldSceneBase> _scene;
    Ref<scenegraph::Layer> _layer;
    Ref<SceneObject> _effect;
    const WorldEffectDef* _record = nullptr;
    ScopedTimer _timer;
    int _lastDelay = 0;
};

} // namespace veldrane
