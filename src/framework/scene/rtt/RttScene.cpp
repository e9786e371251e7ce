/*
 * Renders an environment prefab, and any others added to it, on one transparent layer. `addPrefab`
 * queues requests, a single task starts them one after another with a pause between, and
 * `finishLoad` puts each arriving node on the layer. Starting does not wait for earlier loads, so
 * several can be in flight at once. `_defaultLayer` doubles as the sign that the scene is loaded:
 * without it, an arriving node is dropped.
 */
#include "framework/scene/rtt/RttScene.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/prefabs/PrefabLoader.h"
#include "framework/scene/rtt/RttLayer.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

namespace veldrane {
namespace {

constexpr double kPauseBetweenLoads = 0.01;
constexpr std::string_view kPrefabExtension = ".qdpf";

struct Created {
    int count = 0;
};

// The count keeps scenes of the same prefab apart: if "room.qdpf" is the first, its scene is
// "room-1", and the next one "room-2".
std::string newSceneName(std::string_view prefabName) {
    if (prefabName.ends_with(kPrefabExtension))
        prefabName.remove_suffix(kPrefabExtension.size());
    return formatText("%s-%d", prefabName, ++Runtime::get<Created>().count);
}

} // namespace

RttScene::RttScene(std::string envPrefabName, LoadedCallback envLoadedCb, bool cachePrefab)
    : SceneBase(newSceneName(envPrefabName)), _envPrefabName(std::move(envPrefabName)),
      _envLoadedCb(std::move(envLoadedCb)), _cachePrefab(cachePrefab) {}

bool RttScene::onLoad() {
    _defaultLayer = addRttLayer(*getZRObj(), "DefaultLayer");
    addPrefab(_envPrefabName, [this](const Ref<scenegraph::Node>& node) { adoptEnvironment(node); });
    setBackgroundColor({0, 0, 0, 0});
    return true;
}

void RttScene::onUnload() {
    _queuedRequests.clear();
    _loadTask = {};
    // The map is emptied before the loop, which walks its own copy, so a change to
    // `_inflightRequests` during a cancellation cannot disturb it.
    for (const auto& [id, request] : std::exchange(_inflightRequests, {}))
        PrefabLoader::CancelPrefabLoad(request->prefabName, id);
    getZRObj()->removeAllLayers();
    _defaultLayer.reset();
    _envNode.reset();
}

void RttScene::adoptEnvironment(const Ref<scenegraph::Node>& node) {
    const Ref<scenegraph::PrefabComponent>& component = node->getPrefabComponent();
    if (!component || !component->setDrivenKey(CAMERA_KEY, 1))
        log::warning("could not set camera driven key: %s", CAMERA_KEY);
    // Set before the callback, so that the callback can already use `getNode`. A camera key that
    // could not be set is only logged; the environment is adopted all the same.
    _envNode = node;
    if (_envLoadedCb)
        _envLoadedCb(node);
}

Ref<scenegraph::Node> RttScene::getNode(std::string_view name, bool recursive) const {
    if (_envNode)
        return _envNode->findNamedSubNode(name, recursive);
    log::warning("no environment loaded");
    return nullptr;
}

void RttScene::removeAllPrefabs() {
    if (!_defaultLayer)
        return;
    // Iterates over a copy, because `removeChild` changes the layer's own list. Requests still
    // queued or in flight are not affected and add their nodes later.
    for (const Ref<scenegraph::Node>& node : std::vector(_defaultLayer->getChildren())) {
        if (node != _envNode)
            _defaultLayer->removeChild(node);
    }
}

void RttScene::addPrefab(std::string prefabName, LoadedCallback onLoaded) {
    if (prefabName.empty()) {
        log::warning("not adding prefab %s at origin, missing params", prefabName);
        return;
    }
    const auto request = make<Request>();
    request->prefabName = std::move(prefabName);
    request->onLoaded = std::move(onLoaded);
    _queuedRequests.push_back(request);
    // A running task picks up the new request by itself, as its loop checks the queue again after
    // each start.
    if (!_loadTask.isActive())
        _loadTask = TaskScheduler::GetInstance().spawn([this] { workQueue(); });
}

void RttScene::workQueue() {
    while (!_queuedRequests.empty()) {
        TaskScheduler::GetInstance().wait(kPauseBetweenLoads);
        // The queue is not checked again after the wait, which is why `onUnload` drops the task
        // along with the queue.
        const Ref<Request> request = _queuedRequests.front();
        _queuedRequests.pop_front();
        Runtime::keepUntilFrameEnd(this);
        startLoad(request);
    }
}

void RttScene::startLoad(const Ref<Request>& request) {
    // Tells whether the load ends inside `LoadPrefab`. If so, `finishLoad` clears the flag and the
    // id is not recorded below; otherwise a finished load would stay in the map and be cancelled
    // at unload.
    request->starting = true;
    const int id =
        PrefabLoader::LoadPrefab(guard([this, request](const LoadedPrefab& loaded) { finishLoad(*request, loaded); }),
                                 request->prefabName, {.saveInCache = _cachePrefab});
    if (std::exchange(request->starting, false))
        _inflightRequests[id] = request;
}

void RttScene::finishLoad(Request& request, const LoadedPrefab& loaded) {
    if (std::exchange(request.starting, false) && _inflightRequests.contains(loaded.requestId))
        log::critical("Prefab %s was loaded synchronously but has queued request", request.prefabName);
    // The request outlives this erase, since the load's callback holds a reference of its own.
    _inflightRequests.erase(loaded.requestId);

    if (!_defaultLayer)
        log::critical("Loading of prefab %s completed after RttScene was unloaded", request.prefabName);
    if (!loaded.node)
        log::warning("not adding prefab %s at origin, could not load prefab", request.prefabName);
    if (!_defaultLayer || !loaded.node)
        return;

    // The node joins the layer before its callback runs, so `adoptEnvironment` sets the camera key
    // on an instance that is already in the scene.
    _defaultLayer->addChild(loaded.node);
    if (request.onLoaded)
        request.onLoaded(loaded.node);
}

} // namespace veldrane
