#pragma once

#include "framework/engine/audio/SoundEntry.h"
#include "game/scene/QelvaneScene.h"
#include "platform/app/ZRTimer.h"

#include <functional>

namespace veldrane {

class ObjectFactory;
class StageMap;
class Watcher;
namespace scenegraph {
class Layer;
class Node;
} // namespace scenegraph

/// A scene of objects on a stage under a perspective camera. It shows the objects of its table, moves the camera as
/// its camera data say (`position`, `look_at`, `view_angle`), and every frame calls the `on_update` of the camera data
/// and of each object's record with the current time.
class ObjectScene : public QelvaneScene, public CloseOnExitScene {
public:
    ObjectScene(std::string name, Ref<ObjectFactory> factory, Ref<Watcher> objects, Ref<Watcher> cameraData);

    const Ref<ObjectFactory>& getFactory() const { return _factory; }
    const Ref<Watcher>& getObjects() const { return _objects; }

    /// A music file; empty for none.
    void setSceneMusic(std::string music) { _music = std::move(music); }
    SoundEntry getSceneMusic() const override;
    void setMap(Ref<StageMap> map);
    /// Called each time the scene stops being the active one.
    void addEndSceneListener(std::function<void()> listener) { _endListeners.push_back(std::move(listener)); }

    bool onLoad() override;
    void onBeginScene() override;
    void onEndScene() override;
    void onUnload() override;

private:
    void updateCamera();
    void tick();

    Ref<ObjectFactory> _factory;
    Ref<Watcher> _objects;
    Ref<Watcher> _cameraData;
    Ref<StageMap> _map;
    Ref<scenegraph::Layer> _groundLayer;
    Ref<scenegraph::Layer> _layer;
    Ref<scenegraph::Node> _ground;
    Ref<scenegraph::Node> _stage;
    std::string _music;
    std::vector<std::function<void()>> _endListeners;
    ScopedTimer _ticker;
    double _lastTick = 0;
};

} // namespace veldrane
