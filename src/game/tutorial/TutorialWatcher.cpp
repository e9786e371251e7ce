/*
 * Finds a step's target by repeated attempts, then holds the callbacks that finish the step until
 * they are run. An element search goes from watchElement() to setUIWatcher(), which fills a chain
 * through prepareUIChain(); executeUIChainCallback() later runs that chain. A scene target
 * bypasses the chains: setSceneTarget() stores it, waitForSceneReady() polls its scene and
 * onSceneTargetTapped() fires its callback. Both kinds of wait share the failure count, the limit
 * and the retry timer, so one wait at a time can be pending.
 */
#include "game/tutorial/TutorialWatcher.h"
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

// Both chains exist from the start and are later swapped or replaced but never null, which is why
// they are dereferenced without a check.
TutorialWatcher::TutorialWatcher(TutorialManager& manager)
    : _manager(manager), currCallbackChain(std::make_shared<CallbackChain>()),
      nextCallbackChain(std::make_shared<CallbackChain>()) {}

void TutorialWatcher::linkCallbackChainToElement(const std::string& id, const std::string& location, bool highlight,
                                                 std::function<void(const Ref<rml::Element>&)> callback,
                                                 bool hideSpinner, std::function<void()> targetCallback) {
    // The failures count on across a new watch, so that a search that is started again still gives up in time.
    watchElement(id, location, highlight, std::move(callback), hideSpinner, std::move(targetCallback), false);
}

// Makes one attempt and, when it fails, books the next through the timer with `retry` set. That
// flag matters when no slice is left: an earlier attempt has put up the loading screen, which must
// then come down.
void TutorialWatcher::watchElement(const std::string& id, const std::string& location, bool highlight,
                                   std::function<void(const Ref<rml::Element>&)> callback, bool hideSpinner,
                                   std::function<void()> targetCallback, bool retry) {
    target = Target{id, location, highlight, targetCallback};
    if (!_manager.currentSlice) {
        if (retry)
            LoadingScreenManager::HideLoadingScreen();
        tutorial_log("TutorialManager is not active");
        return;
    }
    const std::optional<std::string> failure = setUIWatcher(id, location, highlight);
    if (failure) {
        // With the limit at 160, failures counted from 0 to 159 each book a retry, and the next
        // failing search gives up after about 160 x 0.1 s = 16 s. The count is copied for the
        // message and reset before the error shows, so a later search starts from 0.
        if (failCountOnSetUIWatcher >= _maxFailCount) {
            tutorial_log("Reason: " + *failure);
            const int failures = failCountOnSetUIWatcher;
            failCountOnSetUIWatcher = 0;
            LoadingScreenManager::HideLoadingScreen();
            _manager.showError(fmt::format("Cannot find element {} in current UI Stack at location {} after {} retries",
                                           id, location, failures));
            return;
        }
        ++failCountOnSetUIWatcher;
        // Taken now and compared when the timer fires, so that a retry can't go on searching on
        // behalf of an ended slice.
        const std::uint64_t generation = _manager.generation();
        timerForWatchUI = make<platform::ZRTimer>(
            kSetUIWatcherInterval,
            _lifetime.guard([this, id, location, highlight, callback, hideSpinner, targetCallback, generation] {
                if (generation != _manager.generation()) {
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
    // With a callback, the found element is handed over in the next frame and pushMessageRML() is
    // not called here. The weak reference lets the element go in between, in which case the
    // callback is skipped.
    if (callback && watcherData && watcherData->element) {
        const Weak<rml::Element> element = watcherData->element;
        platform::Application::GetInstance().callNextFrame(_lifetime.guard([callback, element] {
            if (const Ref<rml::Element> found = element.lock())
                callback(found);
        }));
        return;
    }
    _manager.pushMessageRML();
}

// Returns nothing on success and the reason on failure. The chain is filled after both checks have
// passed, so failed attempts add no duplicate callbacks.
std::optional<std::string> TutorialWatcher::setUIWatcher(const std::string& id, const std::string& location,
                                                         bool highlight) {
    _manager.presentation().shouldHighlight = highlight;
    const std::optional<TutorialHighlighter::SearchResult> found =
        TutorialHighlighter::SearchAllLocations(id, location);
    if (!found)
        return "No element found";
    // Stored before the element is checked, so a hit without an element still replaces the old
    // data and counts for hasWatcherData(). A search with no hit leaves the old data in place.
    watcherData = WatcherData{found->element, found->document};
    if (!found->element)
        return "watcher data missing";
    if (highlight)
        _manager.presentation().highlightElement = found->element;
    prepareUIChain();
    const RectF box = found->element->GetRenderedBounds();
    tutorial_log(formatText("setUIWatcher %s:%s(L:%d,R:%d,T:%d,B:%d, disabled:%s)",
                            found->document ? found->document->GetSourceURL() : std::string(), id,
                            static_cast<int>(box.left()), static_cast<int>(box.right()), static_cast<int>(box.top()),
                            static_cast<int>(box.bottom()), "false"));
    return std::nullopt;
}

// While a chain runs, new callbacks go to the other one. Otherwise the clearing that follows the
// run would drop what the next step has just added.
CallbackChain& TutorialWatcher::getCallbackChainToPopulate() {
    return currentCallbackActive ? *nextCallbackChain : *currCallbackChain;
}

bool TutorialWatcher::prepareUIChain() {
    CallbackChain& chain = getCallbackChainToPopulate();
    chain.addCallback(_lifetime.guard([this] { _manager.clearHighlightElement(); }), true, "Clear Step Data");
    // The map scene is the one current when the chain is filled, not when it runs; it is held
    // weakly, so waiting for the click doesn't keep it alive.
    chain.addCallback(_lifetime.guard([this, scene = Weak<MapScene>(CitySceneContext::current())] {
        _manager.unlockAndAdvanceSlice(false, std::nullopt, scene.lock());
    }),
                      true, "Advance Slice Callback");
    chain.addCallback([] { AudioEngine::GetInstance().playSound(Sounds::tutorialAdvance); }, true, "Play sound effect");
    return true;
}

void TutorialWatcher::executeUIChainCallback() {
    // Scene targets are finished by onSceneTargetTapped() instead.
    if (target && target->isSceneTarget())
        return;
    if (watcherData && countValue) {
        // A wrong number leaves `countValue` and the chain as they are, so the player can correct
        // it and try again. Once it is right the value is dropped, so that it can't hold up a
        // later step.
        if (!isCountSatisfied()) {
            Popup::LoadModal("error_popup.rml", {{"title", "Error"},
                                                 {"description", "Please follow the directions and enter the correct "
                                                                 "number"}});
            return;
        }
        countValue.reset();
    }
    // Switched off before the chain runs, so that the end of the timer doesn't run a chain again
    // through onSpeedupComplete().
    if (watcherData && watcherData->document && watcherData->document->GetSourceURL() == Timer::kDocument)
        onSpeedupAdvance = false;
    const UIContext ui = SceneManager::GetInstance().getUIContext();
    ui.setInputEnabled(false);
    // Remembered to notice a renewCallbacks() during the run: if the pointer has changed, the
    // chains are new and are not swapped. Otherwise callbacks gathered in the next chain move up,
    // and the emptied chain takes its place for the step after.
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

std::optional<std::string> TutorialWatcher::flushUIChainCallback() {
    // The chain may be emptied or replaced while it runs, by the end of the tutorial.
    const std::shared_ptr<CallbackChain> chain = currCallbackChain;
    std::optional<std::string> errors = chain->executeAll();
    // A finished chain is emptied, so a second click doesn't repeat its callbacks.
    chain->clearAll();
    return errors;
}

// Empties the chains in place, including one that is running now, whereas renewCallbacks() leaves
// the running one its contents.
void TutorialWatcher::resetCallbacks() {
    currCallbackChain->clearAll();
    nextCallbackChain->clearAll();
}

void TutorialWatcher::renewCallbacks() {
    currCallbackChain = std::make_shared<CallbackChain>();
    nextCallbackChain = std::make_shared<CallbackChain>();
}

// Anything missing, be it the count, the document or its script, counts as satisfied; a refusal
// can come from the document's script alone.
bool TutorialWatcher::isCountSatisfied() const {
    if (!countValue || !watcherData || !watcherData->document || !hasScript(watcherData->document, "getTutorialCount"))
        return true;
    return callScript(watcherData->document, "getTutorialCount", *countValue).truthy();
}

// The highlight is cleared whichever element is watched, but the chain runs only for the watched
// element and with the speed-up switch on.
void TutorialWatcher::onSpeedupComplete(std::string_view elementId) {
    if (!_manager.currentSlice)
        return;
    _manager.clearHighlightElement(elementId);
    if (!watcherData || !watcherData->element)
        return;
    if (watcherData->element->GetId() == elementId && onSpeedupAdvance)
        executeUIChainCallback();
}

// `target_backup` stays, so waitForSceneReady() can bring a scene target back after this.
void TutorialWatcher::clearWatcherData() {
    target.reset();
    watcherData.reset();
}

void TutorialWatcher::setSceneTarget(const Ref<SceneBase>& scene, const Value& key, std::function<void()> callback) {
    target = Target{.id = key.isText() ? key.text() : json::encode(key),
                    .location = std::string(kSceneLocation),
                    .highlight = true,
                    .callback = std::move(callback),
                    .key = key,
                    .scene = scene};
    target_backup = target;
}

// Keys are compared by their JSON text. The callback is moved out before it is called, so a second
// tap finds none, and the callback may itself set or clear `target`.
void TutorialWatcher::onSceneTargetTapped(const SceneBase& scene, const Value& key) {
    if (!target || !target->isSceneTarget() || target->scene.lock().get() != &scene ||
        json::encode(target->key) != json::encode(key))
        return;
    const std::function<void()> callback = std::exchange(target->callback, {});
    if (callback)
        callback();
}

// Needs setSceneTarget() first, as `target` is overwritten from the backup on each pass. An empty
// `ready` counts as ready.
void TutorialWatcher::waitForSceneReady(const Ref<SceneBase>& scene, std::function<bool()> ready,
                                        std::function<void()> callback) {
    // The end of the step before may have dropped the target meanwhile.
    target = target_backup;
    if (!scene)
        return;
    if (ready && !ready()) {
        if (failCountOnSetUIWatcher >= _maxFailCount) {
            _manager.showError(
                fmt::format("Cannot find target {} in current scene", target ? target->id : std::string()));
            failCountOnSetUIWatcher = 0;
            LoadingScreenManager::HideLoadingScreen();
            target_backup.reset();
            return;
        }
        ++failCountOnSetUIWatcher;
        timerForWatchUI = make<platform::ZRTimer>(
            kSetUIWatcherInterval, _lifetime.guard([this, weak = Weak<SceneBase>(scene), ready, callback] {
                waitForSceneReady(weak.lock(), ready, callback);
            }));
        LoadingScreenManager::ShowLoadingScreen();
        return;
    }
    LoadingScreenManager::HideLoadingScreen();
    failCountOnSetUIWatcher = 0;
    // The backup has done its work; `target` itself stays, because the coming tap is matched
    // against it.
    target_backup.reset();
    timerForWatchUI = make<platform::ZRTimer>(_lifetime.guard([callback] {
        if (callback)
            callback();
    }));
}

void TutorialWatcher::setTimeout(double seconds) {
    // Adding 0.5 rounds to the nearest count: 0.3 / 0.1 comes out just below 3 in floating point
    // and would be cut to 2, but with 0.5 added it gives 3.
    _maxFailCount = static_cast<int>(seconds / kSetUIWatcherInterval + 0.5);
}

Ref<rml::Element> TutorialWatcher::watchedElement() const {
    return watcherData ? watcherData->element : nullptr;
}

Ref<rml::Document> TutorialWatcher::watchedDocument() const {
    return watcherData ? watcherData->document : nullptr;
}

} // namespace veldrane
