#include "base/Json.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/SceneBase.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/timers/Timer.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "platform/app/Application.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

void TutorialManager::linkCallbackChainToElement(const std::string& id, const std::string& location, bool highlight,
                                                 std::function<void(const Ref<rml::Element>&)> callback,
                                                 bool hideSpinner, std::function<void()> targetCallback) {
    // The failures count on across a new watch, so that a search that is started again still gives up in time.
    watchElement(id, location, highlight, std::move(callback), hideSpinner, std::move(targetCallback), false);
}

void TutorialManager::watchElement(const std::string& id, const std::string& location, bool highlight,
                                   std::function<void(const Ref<rml::Element>&)> callback, bool hideSpinner,
                                   std::function<void()> targetCallback, bool retry) {
    target = Target{id, location, highlight, targetCallback};
    if (!currentSlice) {
        if (retry)
            LoadingScreenManager::HideLoadingScreen();
        tutorial_log("TutorialManager is not active");
        return;
    }
    const std::optional<std::string> failure = setUIWatcher(id, location, highlight);
    if (failure) {
        if (failCountOnSetUIWatcher >= maxFailCountOnSetUIWatcher) {
            tutorial_log("Reason: " + *failure);
            const int failures = failCountOnSetUIWatcher;
            failCountOnSetUIWatcher = 0;
            LoadingScreenManager::HideLoadingScreen();
            showError(fmt::format("Cannot find element {} in current UI Stack at location {} after {} retries", id,
                                  location, failures));
            return;
        }
        ++failCountOnSetUIWatcher;
        const std::uint64_t generation = _generation;
        timerForWatchUI = make<platform::ZRTimer>(
            kSetUIWatcherInterval,
            guard([this, id, location, highlight, callback, hideSpinner, targetCallback, generation] {
                if (generation != _generation) {
                    // The slice that waited has ended: its search ends with it.
                    failCountOnSetUIWatcher = 0;
                    LoadingScreenManager::HideLoadingScreen();
                    return;
                }
                watchElement(id, location, highlight, callback, hideSpinner, targetCallback, true);
            }));
        LoadingScreenManager::ShowLoadingScreen({.opacity = 0.0, .hide_spinner = hideSpinner});
        return;
    }
    tutorial_print("Successful linkCallbackChainToElement with data %s location %s", id, location);
    LoadingScreenManager::HideLoadingScreen();
    failCountOnSetUIWatcher = 0;
    if (callback && watcherData && watcherData->element) {
        const Weak<rml::Element> element = watcherData->element;
        platform::Application::GetInstance().callNextFrame(guard([callback, element] {
            if (const Ref<rml::Element> found = element.lock())
                callback(found);
        }));
        return;
    }
    pushMessageRML();
}

std::optional<std::string> TutorialManager::setUIWatcher(const std::string& id, const std::string& location,
                                                         bool highlight) {
    shouldHighlight = highlight;
    const std::optional<TutorialHighlighter::SearchResult> found =
        TutorialHighlighter::SearchAllLocations(id, location);
    if (!found)
        return "No element found";
    watcherData = WatcherData{found->element, found->document};
    if (!found->element)
        return "watcher data missing";
    if (highlight)
        highlightElement = found->element;
    prepareUIChain();
    const RectF box = found->element->GetRenderedBounds();
    tutorial_log(formatText("setUIWatcher %s:%s(L:%d,R:%d,T:%d,B:%d, disabled:%s)",
                            found->document ? found->document->GetSourceURL() : std::string(), id,
                            static_cast<int>(box.left()), static_cast<int>(box.right()), static_cast<int>(box.top()),
                            static_cast<int>(box.bottom()), "false"));
    return std::nullopt;
}

CallbackChain& TutorialManager::getCallbackChainToPopulate() {
    return currentCallbackActive ? *nextCallbackChain : *currCallbackChain;
}

bool TutorialManager::prepareUIChain() {
    CallbackChain& chain = getCallbackChainToPopulate();
    chain.addCallback(guard([this] { clearHighlightElement(); }), true, "Clear Step Data");
    chain.addCallback(guard([this, scene = Weak<MapScene>(CitySceneContext::current())] {
                          unlockAndAdvanceSlice(false, std::nullopt, scene.lock());
                      }),
                      true, "Advance Slice Callback");
    chain.addCallback([] { AudioEngine::GetInstance().playSound(Sounds::tutorialAdvance); }, true, "Play sound effect");
    return true;
}

void TutorialManager::executeUIChainCallback() {
    if (target && target->isSceneTarget())
        return;
    if (watcherData && countValue) {
        if (!isCountSatisfied()) {
            Popup::LoadModal("error_popup.rml", {{"title", "Error"},
                                                 {"description", "Please follow the directions and enter the correct "
                                                                 "number"}});
            return;
        }
        countValue.reset();
    }
    if (watcherData && watcherData->document && watcherData->document->GetSourceURL() == Timer::kDocument)
        onSpeedupAdvance = false;
    const UIContext ui = SceneManager::GetInstance().getUIContext();
    ui.setInputEnabled(false);
    const std::shared_ptr<CallbackChain> running = currCallbackChain;
    currentCallbackActive = true;
    const std::optional<std::string> errors = flushUIChainCallback();
    currentCallbackActive = false;
    if (running == currCallbackChain && nextCallbackChain->getNumCallbacks() > 0) {
        tutorial_print("Tutorial: Swap Callback Chains");
        std::swap(currCallbackChain, nextCallbackChain);
    }
    ui.setInputEnabled(true);
    if (errors)
        log::critical("%s", *errors);
}

std::optional<std::string> TutorialManager::flushUIChainCallback() {
    // The chain may be emptied or replaced while it runs, by the end of the tutorial.
    const std::shared_ptr<CallbackChain> chain = currCallbackChain;
    std::optional<std::string> errors = chain->executeAll();
    chain->clearAll();
    return errors;
}

void TutorialManager::resetCallbacks() {
    currCallbackChain->clearAll();
    nextCallbackChain->clearAll();
}

bool TutorialManager::isCountSatisfied() const {
    if (!countValue || !watcherData || !watcherData->document || !hasScript(watcherData->document, "getTutorialCount"))
        return true;
    return callScript(watcherData->document, "getTutorialCount", *countValue).truthy();
}

void TutorialManager::onSpeedupComplete(std::string_view elementId) {
    if (!currentSlice)
        return;
    clearHighlightElement(elementId);
    if (!watcherData || !watcherData->element)
        return;
    if (watcherData->element->GetId() == elementId && onSpeedupAdvance)
        executeUIChainCallback();
}

void TutorialManager::clearWatcherData() {
    target.reset();
    watcherData.reset();
}

void TutorialManager::setSceneTarget(const Ref<SceneBase>& scene, const Value& key, std::function<void()> callback) {
    target = Target{.id = key.isText() ? key.text() : json::encode(key),
                    .location = std::string(kSceneLocation),
                    .highlight = true,
                    .callback = std::move(callback),
                    .key = key,
                    .scene = scene};
    target_backup = target;
}

void TutorialManager::onSceneTargetTapped(const SceneBase& scene, const Value& key) {
    if (!target || !target->isSceneTarget() || target->scene.lock().get() != &scene ||
        json::encode(target->key) != json::encode(key))
        return;
    const std::function<void()> callback = std::exchange(target->callback, {});
    if (callback)
        callback();
}

void TutorialManager::waitForSceneReady(const Ref<SceneBase>& scene, std::function<bool()> ready,
                                        std::function<void()> callback) {
    // The end of the step before may have dropped the target meanwhile.
    target = target_backup;
    if (!scene)
        return;
    if (ready && !ready()) {
        if (failCountOnSetUIWatcher >= maxFailCountOnSetUIWatcher) {
            showError(fmt::format("Cannot find target {} in current scene", target ? target->id : std::string()));
            failCountOnSetUIWatcher = 0;
            LoadingScreenManager::HideLoadingScreen();
            target_backup.reset();
            return;
        }
        ++failCountOnSetUIWatcher;
        timerForWatchUI = make<platform::ZRTimer>(kSetUIWatcherInterval,
                                                  guard([this, weak = Weak<SceneBase>(scene), ready, callback] {
                                                      waitForSceneReady(weak.lock(), ready, callback);
                                                  }));
        LoadingScreenManager::ShowLoadingScreen();
        return;
    }
    LoadingScreenManager::HideLoadingScreen();
    failCountOnSetUIWatcher = 0;
    target_backup.reset();
    timerForWatchUI = make<platform::ZRTimer>(guard([callback] {
        if (callback)
            callback();
    }));
}

void TutorialManager::SetUIWatcherTimeout(double seconds) {
    GetInstance().maxFailCountOnSetUIWatcher = static_cast<int>(seconds / kSetUIWatcherInterval + 0.5);
}

Ref<rml::Document> TutorialManager::GetCurrentUIWatcherDocument() {
    return TutorialHighlighter::GetCurrentUIWatcherDocument();
}

Ref<rml::Element> TutorialManager::watchedElement() const {
    return watcherData ? watcherData->element : nullptr;
}

} // namespace veldrane
