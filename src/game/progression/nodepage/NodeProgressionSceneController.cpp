/*
 * Runs one node page from opening to closing through a state machine whose entry actions call
 * _opening, _opened, _paused and _closed. Requests from outside, such as open, back presses and
 * notifications, become events in _triggerEvent, and the machine picks the action. The longer
 * building work goes through _processTask and can give up control midway, so it checks after each
 * yield whether the page has closed. A registry keyed by scene id holds strong references that
 * keep open pages alive until _cleanup takes them out. init must run before open has any effect,
 * and _cleanup drops the machine again.
 */
#include "game/progression/nodepage/NodeProgressionSceneController.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/camera/SceneOcclusionUtils.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/scene/HudHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/flow/ResumeController.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/AutomationService.h"
#endif
#include "game/progression/nodepage/NodeGroup.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

// The references in the map are strong, so an entry by itself keeps its controller alive; shutdown
// releases them all at once.
struct LiveControllers {
    void shutdown() { byScene.clear(); }

    std::map<std::string, Ref<NodeProgressionSceneController>, std::less<>> byScene;
};

} // namespace

// Hands out the live map by reference: _opening and _opened write this page's entry and _cleanup
// erases it. There is one entry per scene id, so a second controller with the same id replaces the
// first.
std::map<std::string, Ref<NodeProgressionSceneController>, std::less<>>& NodeProgressionSceneController::Instances() {
    return Runtime::get<LiveControllers>().byScene;
}

NodeProgressionSceneController::NodeProgressionSceneController(std::string scene_id) : scene_id(std::move(scene_id)) {}

NodeProgressionSceneController::~NodeProgressionSceneController() = default;

// Until this has run there is no state machine, so getState reports CLOSED and open returns
// nothing. The actions are registered before the machine starts.
void NodeProgressionSceneController::init() {
    state_machine = make<SceneStateMachine>();
    // Adapts a plain entry function to an action. The controller owns the machine and the machine
    // owns the actions, so a strong reference here would form a cycle. The lock keeps the
    // controller alive while the entry runs, and a controller that is gone gives an empty result.
    const auto action = [this](auto entry) {
        return [self = Weak<NodeProgressionSceneController>(this), entry](Arguments arguments) {
            const Ref<NodeProgressionSceneController> controller = self.lock();
            return controller ? entry(*controller, arguments) : std::optional<AnyPromise>();
        };
    };
    // OPENING alone hands back a promise; the other states finish at once and return an empty
    // optional. Its arguments arrive in the order in which open packs them, uid first and then
    // percent.
    state_machine->registerActions({
        {STATE::OPENING, action([](NodeProgressionSceneController& page, Arguments arguments) {
             return page._opening(arguments[0].text(), arguments[1].number());
         })},
        {STATE::OPENED, action([](NodeProgressionSceneController& page, Arguments) {
             page._opened();
             return std::optional<AnyPromise>();
         })},
        {STATE::PAUSED, action([](NodeProgressionSceneController& page, Arguments) {
             page._paused();
             return std::optional<AnyPromise>();
         })},
        {STATE::CLOSED, action([](NodeProgressionSceneController& page, Arguments) {
             page._closed();
             return std::optional<AnyPromise>();
         })},
    });
    state_machine->start();

    trigger_pause = guard([this] {
        // The page view model stops whenever the page is covered, also when the scene has come back under the store
        // and started it again; a page that is paused already is not paused again.
        if (page_view_model)
            page_view_model->stop();
        if (getState() != STATE::PAUSED)
            _triggerEvent(EVENT::ON_PAUSE);
    });
    // Leaves a page alone while its scene is active, so a memory warning does not close what the
    // player is looking at. A page covered by another scene, or one that has no replayable_scene
    // yet, is closed.
    trigger_cleanup = guard([this] {
        if (!(replayable_scene && replayable_scene->isActive()))
            _triggerEvent(EVENT::ON_CLOSE);
    });
    const Weak<NodeProgressionSceneController> self(this);
    // The callback is stored in the controller itself, so it holds a weak reference; a strong one
    // would keep the page alive for good.
    update_occlusion = makeNodeUpdateCallback([self](const Ref<NodeViewModel>& view_model) {
        if (const Ref<NodeProgressionSceneController> page = self.lock())
            page->updateOcclusion(view_model, std::nullopt);
    });
}

NodeProgressionSceneController::STATE NodeProgressionSceneController::getState() const {
    return state_machine ? state_machine->getState() : STATE::CLOSED;
}

// Returns false when the page already holds a different model: the page is closed and the new
// model is not stored. Passing null while a model is set counts as different too. With no model
// yet, or the same one again, the model is stored and the result is true.
bool NodeProgressionSceneController::updatePageViewModel(const Ref<NodePageViewModel>& model) {
    if (page_view_model && page_view_model != model) {
        _triggerEvent(EVENT::ON_CLOSE);
        return false;
    }
    page_view_model = model;
    return true;
}

std::optional<FsmState::Transition> NodeProgressionSceneController::open(const std::string& uid, double percent) {
    if (!state_machine)
        return std::nullopt;
    // An empty page_uid equals no string, so a first call sends ON_OPEN. With page_uid "a",
    // open("a", 40) sends ON_RESUME and open("b", 40) sends ON_OPEN.
    const EVENT event = page_uid == uid ? EVENT::ON_RESUME : EVENT::ON_OPEN;
    return _triggerEvent(event, {uid, percent});
}

std::optional<FsmState::Transition> NodeProgressionSceneController::_triggerEvent(EVENT event,
                                                                                  std::vector<Value> arguments) {
    // The page may close, and leave the registry, inside the call.
    const Ref<NodeProgressionSceneController> self = this;
    // Held locally because _cleanup empties the state_machine member while trigger may still be
    // running on this machine.
    const Ref<SceneStateMachine> machine = state_machine;
    if (!machine)
        return std::nullopt;
    return machine->trigger(0, event, std::move(arguments));
}

// Takes one document off the stack per press and closes the page once none is left.
// hasDocumentInStack is false without a replayable_scene, which makes the call on it valid here.
void NodeProgressionSceneController::onBackPressed() {
    if (hasDocumentInStack())
        replayable_scene->popDocument();
    else
        _triggerEvent(EVENT::ON_CLOSE);
}

bool NodeProgressionSceneController::hasDocumentInStack() const {
    return replayable_scene && !replayable_scene->getDocumentStack().empty();
}

// Unlike onBackPressed, this closes the page whatever is on the document stack, after emptying
// that stack.
void NodeProgressionSceneController::forceClose() {
    if (replayable_scene)
        replayable_scene->closeAllDocuments();
    _triggerEvent(EVENT::ON_CLOSE);
}

// Returns the promise that openingWork settles later: fulfilled with this controller, or rejected
// with "user_close". If no category can be built for the uid, it is rejected with "data_error" and
// no work starts.
std::optional<AnyPromise> NodeProgressionSceneController::_opening(const std::string& uid, double percent) {
    log::info("node page %s opening %s", page_view_model ? page_view_model->getId() : std::string(), uid);
    const Promise<> opening;
    Instances()[scene_id] = this;
    tryAddPauseObserver();
    tryAddCleanupObserver();
    if (renderer)
        renderer->setPaused(false);
    page_uid = uid;
    percent_completed = percent;
    const std::optional<NodePageCategory> category = _buildNodeCategory(uid);
    if (!category)
        return opening.reject("data_error");
    const Weak<NodeProgressionSceneController> self(this);
    scope.set("scrollToElement"_k, Value::function([self](Arguments arguments) {
                  if (const Ref<NodeProgressionSceneController> page = self.lock())
                      page->scrollToElement(arguments[0].text());
              }));
    // The task can outlive this call, so category and the promise are captured by copy. Without
    // async the work runs right here, and the promise may be settled before it is returned.
    _processTask([this, category = *category, opening] { openingWork(category, opening); });
    return opening;
}

// Builds the page in steps with a yield between them. The page can close during a yield and
// _cleanup then resets the members used here, so each yield must be followed by its check before
// anything else is touched.
void NodeProgressionSceneController::openingWork(const NodePageCategory& category, Promise<> opening) {
    // The page's own scene begins only below, so a page of the alliance's research names the context itself; without
    // that it would read the scene it was opened from and show the member's own research. What another page named,
    // one still open below this one, is not this page's context, so it is read afresh.
    AllianceUtils::setStoredAllianceResearchContext(std::nullopt);
    alliance_research_context = _showsAllianceResearch();
    AllianceUtils::setStoredAllianceResearchContext(alliance_research_context);
    content_loader = _buildContentLoader();
    if (page_view_model) {
        page_view_model->freezeAction();
        // Remembers that the freeze came from here, so that unfreezeActions undoes it once and
        // _closed can undo it if the task is cancelled.
        _frozeActions = true;
    }
    _prepareMinimalScene(category);
    _startBackgroundRender(category);
    _startSpinner();
    _prepareMainContent(category);
    // Yields, and if the page has closed rejects the promise and returns true, upon which the
    // caller must return at once.
    const auto closedMeanwhile = [&] {
        if (!_yieldPlayerControlCheckClose())
            return false;
        opening.reject("user_close");
        return true;
    };
    if (closedMeanwhile())
        return;
    _initTimers();
    _prepareAnchoredDocument();
    if (closedMeanwhile())
        return;
    _populateViewModelData();
    if (_showUnlockEffect()) {
        _prepareUnlockEffect();
        if (closedMeanwhile())
            return;
    }
    _startDeferredMainContentRender();
    if (closedMeanwhile())
        return;
    _stopSpinner();
    _startInitialAnimation();
    opening.fulfill(Value(this));

    // The page can be used from here on; what follows fills it in.
    if (!page_view_model)
        return;
    unfreezeActions();
    _prepareOverlayDocument(category);
    _fullPopulateViewModelData();
    // Checked again because _cleanup resets the model if the page closes during the steps above.
    if (!page_view_model)
        return;
    _initVIPUI();
    registerVipCallback();
    _prepareOcclusion();
}

// Entered both after a first opening and when the page returns. The first part is repeatable and
// runs in both cases; the part after the isActive check rebuilds a page whose scene had stopped
// being active.
void NodeProgressionSceneController::_opened() {
    log::info("node page %s opened", scene_id);
    // A page that comes back over another one takes its own context back.
    AllianceUtils::setStoredAllianceResearchContext(alliance_research_context);
    if (!renderer || !renderer->getScroller())
        return;
    // After a pause the pause observers are gone while the cleanup observers are still in place;
    // both calls do nothing for a set that is already registered.
    tryAddPauseObserver();
    tryAddCleanupObserver();
    if (page_view_model)
        page_view_model->start();
    renderer->setPaused(false);
    overlayDocumentOnShow();
    if (replayable_scene)
        replayable_scene->closeAllDocuments();
#if !VELDRANE_STORE_BUILD
    if (!_goToNodeRegistered) {
        _goToNodeRegistered = true;
        _goToNodeCommand = AutomationService::GetInstance().addCommandHandler(
            kGoToNodeCommand,
            guard([this](const Value& data, AutomationService::Result&) { _automationGoToNode(data); }));
    }
#endif
    Instances()[scene_id] = this;
    if (!replayable_scene || replayable_scene->isActive())
        return;
    // Another scene was shown over the page: it comes back where it was, rebuilt.
    replayable_scene->beginScene();
    // The old timers and VIP UI go first so that there are not two sets. Timers restart here,
    // while the VIP UI comes back in resumeWork.
    _removeTimers();
    _removeVIPUI();
    _initTimers();
    if (last_camera_center && renderer->getScroller())
        renderer->getScroller()->scrollTo(*last_camera_center);
    if (last_occluded_target)
        _occludeTarget(*last_occluded_target);
    _processTask([this] { resumeWork(); });
}

// The shorter counterpart of openingWork for a returning page: there is no promise to settle and
// no actions to freeze. Without a page_uid, or without a category for it, the overlay document is
// skipped and the rest still runs.
void NodeProgressionSceneController::resumeWork() {
    const std::optional<NodePageCategory> category = page_uid ? _buildNodeCategory(*page_uid) : std::nullopt;
    _fullPopulateViewModelData(true);
    if (!page_view_model)
        return;
    _initVIPUI();
    registerVipCallback();
    if (_showUnlockEffect()) {
        _prepareUnlockEffect();
        if (_yieldPlayerControlCheckClose())
            return;
    }
    if (category)
        _prepareOverlayDocument(*category);
    _prepareOcclusion();
}

bool NodeProgressionSceneController::_showsAllianceResearch() const {
    return AllianceUtils::isAllianceResearchScene(scene_id) || AllianceUtils::isAllianceResearchContext();
}

// Drops just the pause observers. The cleanup observers stay, so a paused page can still be closed
// by a memory warning or by the app going inactive.
void NodeProgressionSceneController::_paused() {
    log::info("node page %s paused", scene_id);
    tryRemovePauseObserver();
    if (renderer)
        renderer->setPaused(true);
}

void NodeProgressionSceneController::_closed() {
    log::info("node page %s closed %s", scene_id, page_view_model ? page_view_model->getId() : std::string());
    // The registry may hold the last other reference, and _cleanup erases it.
    const Ref<NodeProgressionSceneController> self = this;
    // A cancelled task does not reach its own unfreezeActions. For example, a page closed while
    // the spinner is still showing would otherwise leave the model's actions frozen.
    if (process_task.isActive()) {
        process_task.cancel();
        unfreezeActions();
    }
    process_task = {};
    AllianceUtils::setStoredAllianceResearchContext(std::nullopt);
    // The bar goes back to letting the scene below show, unless the pages' own scene, whose bar is solid, is back.
    if (SceneManager::GetInstance().getActiveSceneName() != UINavScene::GetName())
        HudHooks::GetInstance().enableSolidBg(false);
    tryRemovePauseObserver();
    tryRemoveCleanupObserver();
    overlayDocumentOnHide();
    if (page_view_model) {
        page_view_model->close();
        page_view_model->cleanup();
    }
    _cleanup();
}

// Takes apart what opening and resuming built. Callbacks are unregistered while page_view_model is
// still set, so that reset has to stay below them. std::exchange empties a member before its old
// value is cleaned up, so code called back from that cleanup finds null instead of a half-released
// object.
void NodeProgressionSceneController::_cleanup() {
    _removeTimers();
    _removeVIPUI();
    if (initVIPUICallback)
        _unregisterPageViewModelCallbacks(std::exchange(initVIPUICallback, nullptr));
    if (occlusion_utils) {
        if (occlusion_update)
            _unregisterPageViewModelCallbacks(std::exchange(occlusion_update, nullptr));
        std::exchange(occlusion_utils, nullptr)->cleanup();
    }
    if (unlock_effect_update)
        _unregisterPageViewModelCallbacks(std::exchange(unlock_effect_update, nullptr));
    if (content_loader)
        std::exchange(content_loader, nullptr)->unload();
    node_groups.clear();
    contents.reset();
    _stopSpinner();
    anchored_rml_renderables.clear();
    sprite_nodes.clear();
    last_camera_center.reset();
    bg_center.reset();
    page_uid.reset();
    scope = Value::map();
    page_view_model.reset();
    // The scene ends as the renderer goes, and this page must not hear of it any more.
    if (const Ref<MixedScene> scene = replayable_scene ? replayable_scene->getScene() : nullptr)
        scene->removeAllListeners();
    _backClicked.disconnect();
    // An empty renderer is also what _yieldPlayerControlCheckClose reads as a closed page, which
    // stops work that is still in progress.
    if (const Ref<MixedRenderer> released = std::exchange(renderer, nullptr)) {
        released->setPaused(true);
        released->cleanup();
    }
    replayable_scene.reset();
    notch_task.cancel();
    if (sprite_factory)
        std::exchange(sprite_factory, nullptr)->cleanup();
    if (spritelink_factory)
        std::exchange(spritelink_factory, nullptr)->cleanup();
    camera_bottom_y.reset();
    auto& live = Instances();
    // The entry is compared with this controller because another one may have taken the same scene
    // id since; erasing by id alone would drop that page.
    if (const auto entry = live.find(scene_id); entry != live.end() && entry->second.get() == this) {
        // Closed from its own callbacks, it must outlive them.
        Runtime::keepUntilFrameEnd(Ref<const Object>(this));
        live.erase(entry);
    }
    // From here on getState reports CLOSED and further events are ignored. A _triggerEvent call
    // still in progress has its own reference to the machine.
    if (const Ref<SceneStateMachine> machine = std::exchange(state_machine, nullptr))
        machine->cleanup();
    // Disconnected and cleared together, since _opened adds the handler only while the flag is
    // false.
    _goToNodeCommand.disconnect();
    _goToNodeRegistered = false;
}

// Runs the work inline when async is off. Otherwise the new task replaces the previous one, so
// opening and resuming work do not run side by side.
void NodeProgressionSceneController::_processTask(std::function<void()> work) {
    if (!async)
        return work();
    process_task.cancel();
    process_task = TaskScheduler::GetInstance().spawn(guard(std::move(work)));
}

// True means the page has closed and the caller must stop. The local reference keeps the renderer
// alive across the yield, during which _cleanup may release the member.
bool NodeProgressionSceneController::_yieldPlayerControlCheckClose() {
    const Ref<MixedRenderer> current = renderer;
    if (!current)
        return true;
    return current->yieldControl();
}

void NodeProgressionSceneController::tryAddPauseObserver() {
    // Sets the flag and tests its old value in one step: the first call sees false and registers,
    // a second sees true and returns. This lets _opening and _opened both call it without doubling
    // the notifications.
    if (std::exchange(pause_observer, true))
        return;
    auto& center = ZRNotificationCenter::GetInstance();
    for (const std::string_view name : {kChatLoadingNotification, kStoreShowNotification})
        _pauseObservers += center.addObserver(name, guard([this] { trigger_pause(); }));
}

// The flag must be reset along with the subscriptions, or the next tryAddPauseObserver would
// return early and the page would no longer pause.
void NodeProgressionSceneController::tryRemovePauseObserver() {
    pause_observer = false;
    _pauseObservers.clear();
}

void NodeProgressionSceneController::tryAddCleanupObserver() {
    if (std::exchange(cleanup_observer, true))
        return;
    _cleanupObservers += ZRNotificationCenter::GetInstance().addObserver(
        platform::notifications::kApplicationMemoryWarning, guard([this] { trigger_cleanup(); }));
    // Going inactive and going to the background share the handler of the memory warning, so they
    // too leave a page with an active scene open.
    for (const auto kind : {ResumeController::kInActiveNotif, ResumeController::kBackgroundNotif})
        _cleanupObservers += ResumeController::GetInstance().registerFor(kind, guard([this] { trigger_cleanup(); }));
}

void NodeProgressionSceneController::tryRemoveCleanupObserver() {
    cleanup_observer = false;
    _cleanupObservers.clear();
}

void NodeProgressionSceneController::unfreezeActions() {
    // Only what the opening froze: a task cancelled before it began has frozen nothing.
    if (std::exchange(_frozeActions, false) && page_view_model)
        page_view_model->unfreezeAction();
}

void NodeProgressionSceneController::registerVipCallback() {
    // Created once and kept, because _cleanup must unregister the same object that was registered.
    // Opening and each resume pass this one callback again rather than a new one.
    if (!initVIPUICallback)
        initVIPUICallback = makePageUpdateCallback(guard([this] { _initVIPUI(); }));
    _registerPageViewModelCallbacks(initVIPUICallback);
}

} // namespace veldrane
