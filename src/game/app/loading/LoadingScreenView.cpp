/*
 * Plays a loading screen's animations in sequence: the intro once the prefab is there, then the
 * loop, and the end on command. onLoad starts the chain, a poll bridges the wait for the prefab,
 * and the `animateAndClose` command finishes it. Where a prefab or a key is missing the chain
 * moves straight on, so the owner still gets its callbacks.
 */
#include "game/app/loading/LoadingScreenView.h"

#include "framework/scene/rtt/PrefabRTTScene.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"
#include "platform/storage/FileManager.h"

namespace veldrane {
namespace {

// Runs the function from a timer, not inside the current call, so a callback that closes the
// screen does not do so in the middle of the view's own code. A value that is not a function is
// ignored, which makes each callback optional.
void callLater(Value function) {
    if (function.isFunction())
        make<ZRTimer>([function] { function(); });
}

} // namespace

void LoadingScreenView::onLoad(const Value& params) {
    _config = params["config"_k];
    _onLoad = params["onLoadCallback"_k];
    _onIntroComplete = params["onIntroCompleteCallback"_k];
    model().setCommand("animateAndClose"_k, [this](const Value& done) { animateAndClose(done); });
    const std::string prefab = _config["prefab"_k].text();
    const Ref<rml::Element> image = child("prefab").getImpl();
    // Without the image, a prefab name or its file, `_scene` stays null, and waitForPrefab takes
    // that as nothing to wait for.
    if (image && !prefab.empty() && platform::FileManager::GetInstance().findContent(prefab))
        _scene = PrefabRTTScene::createInstance(image, {.mesh = prefab});
    waitForPrefab();
}

void LoadingScreenView::onUnload() {
    _poll.cancel();
    // `_scene` is emptied before the removal, so a repeated unload finds nothing to remove.
    if (const Ref<PrefabRTTScene> scene = std::exchange(_scene, nullptr))
        PrefabRTTScene::removeInstance(scene->getName());
}

Ref<scenegraph::PrefabComponent> LoadingScreenView::prefabComponent() const {
    if (!_scene || !_scene->pfInstance)
        return nullptr;
    const Ref<scenegraph::PrefabComponent>& component = _scene->pfInstance->getPrefabComponent();
    return component && component->isLoaded() ? component : nullptr;
}

void LoadingScreenView::waitForPrefab() {
    if (!_scene || prefabComponent())
        return playIntro();
    _poll = make<ZRTimer>(0.0, true, guard([this] {
                              if (prefabComponent()) {
                                  _poll.cancel();
                                  playIntro();
                              }
                          }));
}

void LoadingScreenView::playIntro() {
    // A second call would replay the intro and repeat the load callback.
    if (std::exchange(_introStarted, true))
        return;
    const Ref<scenegraph::PrefabComponent> component = prefabComponent();
    const std::string intro = _config["driven_key"_k].text(), loop = _config["loop_key"_k].text();
    callLater(_onLoad);
    // The component keeps this callback until its key ends, so it must not keep the component in turn: a loading
    // screen taken down during its intro would leave the two holding each other.
    const auto introOver = guard([this, weak = Weak<scenegraph::PrefabComponent>(component), loop] {
        if (const Ref<scenegraph::PrefabComponent> playing = weak.lock(); playing && !loop.empty())
            playing->playDrivenKey(loop, scenegraph::PlayMode::Loop);
        callLater(_onIntroComplete);
    });
    // A false from playDrivenKey means that the key did not start and will not call back, so
    // introOver is called by hand.
    if (!component || intro.empty() || !component->playDrivenKey(intro, introOver))
        introOver();
}

void LoadingScreenView::animateAndClose(Value done) {
    const Ref<scenegraph::PrefabComponent> component = prefabComponent();
    const std::string end = _config["end_key"_k].text();
    // Holds `done` by value and does not touch the view, so it still works if the view goes before
    // the end animation is over.
    const auto finished = [done] { callLater(done); };
    if (component && !end.empty() && component->playDrivenKey(end, finished))
        return;
    finished();
}

} // namespace veldrane
