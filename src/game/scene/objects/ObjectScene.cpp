/*
 * Runs a stage of objects from a repeating timer that starts at load and stops at unload. Each
 * tick lets the camera data and the object records update themselves, then applies the results to
 * the camera, the map and the objects. The factory puts its objects on the stage node built here,
 * while the map attaches to a ground node in the layer below.
 */
#include "game/scene/objects/ObjectScene.h"

#include "framework/data/Watcher.h"
#include "game/scene/MonsterScene.h"
#include "game/scene/objects/ObjectFactory.h"
#include "game/scene/objects/StageMap.h"
#include "game/scene/objects/StageObject.h"
#include "game/scene/objects/Vector3Updater.h"
#include "platform/app/SystemTime.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

namespace {

constexpr double kNearPlane = 1;
constexpr double kFarPlane = 20000;

// A field that cannot be read as a vector gives a default one.
Vector3f vectorOf(const Value& field) {
    const std::optional<Vector3Updater::Vector> read = Vector3Updater::Read(field);
    return read ? Vector3f((*read)[0], (*read)[1], (*read)[2]) : Vector3f();
}

void callUpdate(const Ref<Watcher>& record, double now) {
    const Value update = record->get("on_update"_k);
    if (update.isFunction())
        update(now);
}

} // namespace

ObjectScene::ObjectScene(std::string name, Ref<ObjectFactory> factory, Ref<Watcher> objects, Ref<Watcher> cameraData)
    : QelvaneScene(std::move(name)), _factory(std::move(factory)), _objects(std::move(objects)),
      _cameraData(std::move(cameraData)) {
    showNavBar = false;
}

SoundEntry ObjectScene::getSceneMusic() const {
    if (_music.empty())
        return {};
    return SoundDefinition{.file = _music, .group = AUDIOGROUP::MUSIC};
}

// Works before or after loading: without a ground yet the map is just kept, and onLoad attaches
// it.
void ObjectScene::setMap(Ref<StageMap> map) {
    _map = std::move(map);
    if (_map && _ground)
        _map->attach(_ground);
}

bool ObjectScene::onLoad() {
    if (!QelvaneScene::onLoad())
        return false;
    // The grounds lie in a layer of their own beneath the characters, which stand on them.
    _groundLayer = make<scenegraph::Layer>(scenegraph::LayerOptions{.name = "ground", .order = 0});
    addLayer(_groundLayer);
    _layer = make<scenegraph::Layer>(scenegraph::LayerOptions{.name = "objects", .order = 1});
    addLayer(_layer);
    _stage = make<scenegraph::Node>("stage");
    _layer->addChild(_stage);
    _ground = make<scenegraph::Node>("ground");
    _groundLayer->addChild(_ground);
    if (_factory)
        _factory->setStage(_stage);
    if (_map)
        _map->attach(_ground);
    updateCamera();
    // Started last, so that the first tick finds the layers, the stage and the camera in place.
    _ticker = make<ZRTimer>(0.0, true, guard([this] { tick(); }));
    return true;
}

void ObjectScene::onUnload() {
    // The timer goes first, so no tick runs while the base unloads the scene.
    _ticker = {};
    QelvaneScene::onUnload();
}

void ObjectScene::onBeginScene() {
    QelvaneScene::onBeginScene();
    updateCamera();
}

void ObjectScene::onEndScene() {
    QelvaneScene::onEndScene();
    // Walks a copy, because a listener may add another and so move the vector's storage. One added
    // meanwhile waits for the next end.
    const std::vector<std::function<void()>> listeners = _endListeners;
    for (const std::function<void()>& listener : listeners)
        listener();
}

void ObjectScene::updateCamera() {
    if (!_cameraData)
        return;
    const SizeF screen = getScreenSize();
    // A screen without height would divide by zero, so the aspect falls back to 1.
    const double aspect = screen.h > 0 ? screen.w / screen.h : 1;
    getCamera()->setPerspective(_cameraData->get("view_angle"_k).number(45), aspect, kNearPlane, kFarPlane);
    getCamera()->lookAt(vectorOf(_cameraData->get("position"_k)), vectorOf(_cameraData->get("look_at"_k)));
}

// Runs on a timer rather than in the scene's update, so that the stage goes on while another scene is in front.
void ObjectScene::tick() {
    const double now = systemTime();
    // The first tick has nothing to measure from and passes 0; ticks at 100.0 and 100.5 give 0.5.
    const double dt = _lastTick > 0 ? now - _lastTick : 0;
    _lastTick = now;
    // Holds the scene until the tick is over, even if a callback drops the last other reference.
    const Ref<ObjectScene> keep(this);
    // The camera data update before the camera reads them, so a change shows in the same tick.
    if (_cameraData)
        callUpdate(_cameraData, now);
    updateCamera();
    if (_map)
        _map->update(dt);
    if (!_objects)
        return;
    // Collected before any callback runs, as an `on_update` may change the table during the walk.
    // Entries that are not stage objects are passed over.
    std::vector<Ref<StageObject>> shown;
    for (const auto& [key, object] : _objects->fields()) {
        if (const Ref<StageObject> stageObject = object.as<StageObject>())
            shown.push_back(stageObject);
    }
    for (const Ref<StageObject>& object : shown) {
        if (const Ref<Watcher> record = object->data())
            callUpdate(record, now);
        object->update(now);
    }
}

} // namespace veldrane
