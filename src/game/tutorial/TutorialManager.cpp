/*
 * Runs tutorial slices from the server's configuration to their last report. Configuration decodes
 * the completion bits, builds the slice list, offers the slices to their handlers and fills a
 * queue of positions in that list. A start takes the first queued slice that may trigger, shows
 * its first step and tells the server; an advance ends the step, then shows the next one, moves to
 * the next queued slice or ends the tutorial. The current slice, step and one-based step index are
 * shared by nearly all of this, and a generation counter tells late server answers from current
 * ones. Completion bits must be loaded before the queue is filled, since finished types are not
 * queued.
 */
#include "game/tutorial/TutorialManager.h"

#include "base/Strings.h"
#include "framework/core/events/EventManager.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/GameFlowController.h"
#include "game/app/flow/ResumeController.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialUtils.h"
#include "game/tutorial/slices/BuildingLevelSliceHandler.h"
#include "game/tutorial/slices/ClickSliceHandler.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/world/WorldScene.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <cmath>

namespace veldrane {
namespace {

// Whole milliseconds, as the reports carry them: a system time of 12.3456 seconds becomes 12345.
double clientTime() {
    return std::floor(systemTime() * 1000);
}

/// The completion bits from their hexadecimal text; empty when the text holds anything else.
std::string bytesFromHex(std::string_view hex) {
    // Two digits make one byte, and bit n of byte b stands for slice type 8 * b + n. "0A81" gives
    // the bytes 0x0A and 0x81, so types 1, 3, 8 and 15 are done.
    std::string bytes;
    for (const char c : hex) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F'))
            return {};
    }
    // The bound asks for a full pair, so a single digit left at the end adds no byte.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)));
    return bytes;
}

} // namespace

void TutorialManager::init() {
    // This must come before first-time mode is set below, because the reset puts isFTE back to 0.
    resetData();
    // A popup's closing is offered to the conditions that wait for it before the frame holds the triggers for it,
    // which would keep any of them from starting: the handler that offers it listens first, whoever asks for the
    // manager first.
    LuaSliceHandler::GetInstance();
    _frame.registerObservers();
    // A player counts as new until the server says otherwise.
    isFTE = ZRConfig::isOn("disableTutorials"_k) ? 0 : 1;
}

Ref<rml::Document> TutorialManager::GetCurrentUIWatcherDocument() {
    return TutorialHighlighter::GetCurrentUIWatcherDocument();
}

void TutorialManager::resetData() {
    // A start request remembers the generation it was sent in. Raising it here makes an answer
    // still under way for the old slices return without touching the new state.
    ++_generation;
    slices.clear();
    tutorialsCompleted.clear();
    queuedSlices.clear();
    currentSlice = nullptr;
    currentStep = nullptr;
    currentStepIndex = 0;
    isFTE = 0;
    locked = false;
    sliceTime = 0;
    stepTime = 0;
    startingSlice = {};
    waitForPrepopulate = false;
    _deferredAdvance.reset();
    _watcher.renewCallbacks();
}

// Configuration and the slice list

void TutorialManager::configure(const Value& data) {
    if (ZRConfig::isOn("disableTutorials"_k))
        return log::info("TUTORIAL: tutorials are switched off");
    if (!data.isTable() || data["no_tutorial"_k].truthy()) {
        // A player without a tutorial is no new player: first-time mode would keep the flow and its quick triggers.
        setFTE(0);
        return onAdvancePastTutorial();
    }
    // The bits have to be in place before the slices load: refreshSlices queues by type and passes
    // over the completed ones. Text that is not valid leaves no bits, so that no type counts as
    // done.
    tutorialsCompleted = bytesFromHex(data["completed"_k].text());
    sequence_id = data["sequence_id"_k];
    arrow_str = data["arrow"_k].text();
    arrow_col = data["arrow_col"_k];
    arrow_glow = data["arrow_glow"_k];
    button_class = data["button_class"_k].text();
    setFTE(data["isFTE"_k].number());
    eventSlice = data["eventSlice"_k];
    _disableFteSale = data["disable_fte_sale"_k].number();
    skip_tutorial = !ZREnv::IsProduction() && ZRConfig::isOn("debug_commands"_k);
    // Listeners get the raw records before the manager has built its own list from them.
    EventManager::Post(EventManager::Event::SlicesDownloaded, {data["slices"_k]});
    loadTutorialData(data["slices"_k]);
    // This has to follow the loading, which is what fills the queue that it asks about; isNewUser
    // is then taken from the final mode.
    if (kTutorialGlobals.FTE_OVERRIDE && hasQueuedSlices())
        setFTE(1);
    GameFlowController::getInstance().isNewUser = isActiveFTE();
}

void TutorialManager::loadTutorialData(const Value& records) {
    if (!records.isTable())
        return;
    setSlices(records);
    refreshSlices();
}

void TutorialManager::setSlices(const Value& records) {
    if (!records.isTable())
        return;
    slices.clear();
    // The queue points into the list by position: a new list starts a new queue.
    queuedSlices.clear();
    for (const Value& record : records.items())
        addSlice(record);
}

void TutorialManager::addSlice(const Value& record) {
    if (!record.isTable())
        return;
    // The same slice object goes into the list and to four handlers, so dynamic data cleared
    // through one is cleared for all. Appending keeps the positions held by queue entries valid;
    // inserting or removing in the middle of the list would make them point at other slices.
    const Ref<TutorialSlice> slice = make<TutorialSlice>(record);
    if (IsVerbose())
        tutorial_print("loaded slice %s (%s)", slice->name(), slice->slice_id().value_or(0));
    slices.push_back(slice);
    BuildingLevelSliceHandler::GetInstance().tryToAdd(slice);
    ClickSliceHandler::GetInstance().tryToAdd(slice);
    RmlSliceHandler::GetInstance().tryToAdd(slice);
    LuaSliceHandler::GetInstance().tryToAdd(slice);
}

void TutorialManager::refreshSlices() {
    // The loop runs over a copy of the list, so a change to the list while slices are being queued
    // cannot invalidate it.
    for (const Ref<TutorialSlice>& slice : std::vector(slices)) {
        if (slice->isFte())
            addSliceToQueue(slice->slice_type());
    }
}

// Queries

bool TutorialManager::isSliceCompletedByType(std::optional<int> type) const {
    if (!type)
        return false;
    // Type 10 is looked up in byte 1, bit 2. The string may be shorter than the highest type: a
    // type beyond its end is simply not completed.
    const std::size_t byte = static_cast<std::size_t>(*type) / 8;
    if (byte >= tutorialsCompleted.size())
        return false;
    return (static_cast<unsigned char>(tutorialsCompleted[byte]) >> (*type % 8)) & 1;
}

bool TutorialManager::isLastFTESlice(std::optional<double> sliceId) const {
    // The id is tested first because two absent optionals compare equal; without the test a slice
    // with no id would count as the last one whenever no event slice is configured.
    return sliceId && eventSlice.optionalNumber() == sliceId;
}

int TutorialManager::findSliceIndex(std::optional<int> type) const {
    // An absent type is turned away here, or it would match the first slice that has no type. A
    // completed type gives -1 even when its slice is still in the list, and of several slices with
    // one type the first is found.
    if (!type || isSliceCompletedByType(type))
        return -1;
    for (std::size_t index = 0; index < slices.size(); ++index) {
        if (slices[index]->slice_type() == type)
            return static_cast<int>(index);
    }
    return -1;
}

Ref<TutorialSlice> TutorialManager::findSliceBySliceId(std::optional<double> sliceId) const {
    if (!sliceId)
        return nullptr;
    for (const Ref<TutorialSlice>& slice : slices) {
        if (slice->slice_id() == sliceId)
            return slice;
    }
    return nullptr;
}

Ref<TutorialSlice> TutorialManager::findSliceInAllPlacesById(std::optional<double> sliceId) const {
    // The manager's own list comes first, then the handlers: a slice started by force is never put
    // into the list, so a handler may be the only one to know it.
    if (Ref<TutorialSlice> found = findSliceBySliceId(sliceId))
        return found;
    if (Ref<TutorialSlice> found = LuaSliceHandler::GetInstance().findSliceBySliceId(sliceId))
        return found;
    if (Ref<TutorialSlice> found = TapSliceHandler::GetInstance().findSliceBySliceId(sliceId))
        return found;
    if (Ref<TutorialSlice> found = RmlSliceHandler::GetInstance().findSliceBySliceId(sliceId))
        return found;
    if (Ref<TutorialSlice> found = ClickSliceHandler::GetInstance().findSliceBySliceId(sliceId))
        return found;
    return BuildingLevelSliceHandler::GetInstance().findSliceBySliceId(sliceId);
}

bool TutorialManager::isSliceSkippable() const {
    return currentSlice && currentSlice->skippable();
}

bool TutorialManager::hasNextStep() const {
    // The index is one-based. With three steps, index 2 still has a next step and index 3 has
    // none; index 0, as nextSlice leaves it, means that even the first step is still to come.
    return currentSlice && currentStepIndex < currentSlice->numSteps();
}

double TutorialManager::getSliceTimeTaken() const {
    // Milliseconds since the slice's start was signalled. The lower bound keeps the result from
    // going negative should the system time be set back meanwhile.
    return std::max(0.0, std::floor((systemTime() - sliceTime) * 1000));
}

double TutorialManager::getStepTimeTaken() const {
    return std::max(0.0, std::floor((systemTime() - stepTime) * 1000));
}

void TutorialManager::OnFeatureGateChange() {
    GetInstance().kTutorialGlobals.SKIP_ALL_OPTION = GameFeatureProvince::isActive("SkipTutorialFeature");
}

void TutorialManager::onAdvancePastTutorial() const {
    if (_advancePastTutorial)
        _advancePastTutorial();
}

// The queue

void TutorialManager::addSliceToQueue(std::optional<int> type) {
    // Completed types, types without a slice and slices already waiting are dropped silently, so
    // callers may ask again without checking. The entry keeps the type beside the position because
    // setQueuedSlicesComplete reads it from there.
    if (isSliceCompletedByType(type))
        return;
    const int index = findSliceIndex(type);
    if (index < 0 || isSliceIndexInQueue(index))
        return;
    queuedSlices.push_back({index, type});
}

bool TutorialManager::isSliceIndexInQueue(int index) const {
    for (const QueueEntry& entry : queuedSlices) {
        if (entry.index == index)
            return true;
    }
    return false;
}

int TutorialManager::getNextSliceQueueIndex() const {
    // Gives a position in the queue, not in the slice list. Entries that may not trigger now are
    // passed over but stay: if the first of three cannot trigger and the second can, the result is
    // 1 and the first keeps its place for a later call.
    for (std::size_t position = 0; position < queuedSlices.size(); ++position) {
        const QueueEntry& entry = queuedSlices[position];
        if (entry.index < 0 || entry.index >= static_cast<int>(slices.size()))
            continue;
        if (LuaSliceHandler::GetInstance().canTrigger(slices[static_cast<std::size_t>(entry.index)]))
            return static_cast<int>(position);
    }
    return -1;
}

Ref<TutorialSlice> TutorialManager::popQueuedSlicebyIndex(int position) {
    // Takes the -1 of getNextSliceQueueIndex as well, and answers it with null.
    if (position < 0 || position >= static_cast<int>(queuedSlices.size()))
        return nullptr;
    const QueueEntry entry = queuedSlices[static_cast<std::size_t>(position)];
    if (entry.index < 0 || entry.index >= static_cast<int>(slices.size()))
        return nullptr;
    Ref<TutorialSlice> slice = slices[static_cast<std::size_t>(entry.index)];
    // A loopable slice keeps its entry, so it can be chosen again as soon as it may trigger; other
    // slices leave the queue the moment they are taken, not when they end.
    if (!slice->loopable())
        queuedSlices.erase(queuedSlices.begin() + position);
    return slice;
}

Ref<TutorialSlice> TutorialManager::popQueuedSlice() {
    return popQueuedSlicebyIndex(getNextSliceQueueIndex());
}

// Starting

bool TutorialManager::startQueuedTutorials() {
    if (slices.empty() || isShowingErrorPopup())
        return false;
    const Ref<TutorialSlice> slice = popQueuedSlice();
    // With nothing to start, the data of the slice before is cleared, which also drops a deferred
    // advance and a pending requirement.
    if (!slice) {
        clearCurrentSliceData();
        return false;
    }
    // The begin comes first because it resets the lock and the input for the steps to come. The
    // true below says that a slice was taken from the queue, not that it still runs: startSlice
    // may already have ended it.
    onTutorialBegin();
    currentSlice = slice;
    startSlice(false);
    return true;
}

bool TutorialManager::startTutorial() {
    if (ZRConfig::isOn("disableTutorials"_k)) {
        log::info("TUTORIAL: tutorials are switched off");
        return false;
    }
    // An empty list is not yet the end of it, since the Lua handler may have something of its own
    // to trigger. Anything but a plain true from it counts as nothing started.
    if (slices.empty() && LuaSliceHandler::GetInstance().tryToTrigger() != true) {
        onAdvancePastTutorial();
        return false;
    }
    if (isActive())
        return false;
    // The queue goes before the Lua handler. The callback for going past the tutorial runs when
    // neither starts anything; the return above, for a tutorial that is already active, leaves it
    // alone.
    if (!startQueuedTutorials() && LuaSliceHandler::GetInstance().tryToTrigger() != true) {
        onAdvancePastTutorial();
        return false;
    }
    return true;
}

bool TutorialManager::startContextual() {
    if (isActive() || slices.empty() || ResumeController::GetInstance().isPaused() || isShowingErrorPopup())
        return false;
    if (startQueuedTutorials())
        return true;
    // The order is the queue, the quest bar, then the Lua handler. Quest bar parameters end the
    // call even though it answers false: a highlight was asked for, no slice was started, and the
    // Lua handler is not tried this time.
    if (const Value params = TutorialUtils::QuestBarTriggerParams(); params.isPresent()) {
        TapSliceHandler::GetInstance().tryToHighLight(params);
        return false;
    }
    return LuaSliceHandler::GetInstance().tryToTrigger() == true;
}

void TutorialManager::startSlice(bool forced) {
    if (!currentSlice)
        return;
    // Expects currentSlice to be set already. The local reference keeps the slice alive and serves
    // the comparisons below, since signalling, changing the scene or showing a step may end the
    // slice or put another in its place.
    const Ref<TutorialSlice> slice = currentSlice;
    // The following slice is queued now so that it is waiting when this one ends: nextSlice looks
    // in the queue, and signalEndSlice keeps the overlay open while the queue holds something.
    if (const Ref<TutorialSlice> next = findSliceBySliceId(slice->next_slice_id()))
        addSliceToQueue(next->slice_type());
    if (slice->numSteps() <= 0 || slice->steps().empty()) {
        // A slice without a step has nothing to play: nothing is shown of it and nothing is told of it, not even its
        // start. Nothing would ever end it either, so it ends here, not counted done, and is dropped for this run.
        tutorial_print("slice %s has no steps; ending it", slice->name());
        RemoveSliceFromHandler(slice);
        slice->clearDynamicData();
        onTutorialEnd(true);
        return;
    }
    signalStartSlice(forced);
    if (slice->isForceCityScene() && kTutorialGlobals.FTE_SET_SCENE) {
        ShowScene(slice->scene_name());
        Popup::CloseAll();
    }
    if (currentSlice != slice)
        return;
    // Steps count from 1. The index is set before the step is shown and before signalBeginStep,
    // which sends it to the server.
    currentStepIndex = 1;
    popupStep(1);
    // A step that fails can abort the slice from within popupStep. Going on would block the
    // interface and report a step for a slice that is no longer current.
    if (currentSlice != slice)
        return;
    _presentation.blockUiBesideTutorial();
    signalBeginStep();
    ZRNotificationCenter::GetInstance().post(kNotificationTutorialStarted);
}

// Starts a slice straight from a record, past the list, the queue and the completion bits. One
// that is an RML slice is only handed to its handler, with the interface left as it is; for others
// the interface is collapsed and the start follows from a timer.
void TutorialManager::forceStartSlice(const Value& record) {
    const Ref<TutorialSlice> slice = make<TutorialSlice>(record);
    slice->forced = true;
    if (!isActive())
        onTutorialBegin();
    if (slice->isRmlSlice()) {
        RmlSliceHandler::GetInstance().tryToAdd(slice);
        return;
    }
    collapseInterface();
    _forcedStartTimer = make<platform::ZRTimer>(guard([this, slice] {
        if (const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene())
            scene->onBackPressed();
        currentSlice = slice;
        // True makes the start go out as "start_slice_debug" in place of "start_slice".
        startSlice(true);
    }));
}

bool TutorialManager::nextSlice() {
    // An empty queue returns before anything is cleared, so the slice that just ended is still
    // current for the caller. When entries wait but none may trigger, the current slice has been
    // cleared and the answer is false all the same.
    if (queuedSlices.empty() || isShowingErrorPopup())
        return false;
    clearCurrentSliceData();
    const Ref<TutorialSlice> slice = popQueuedSlice();
    if (!slice)
        return false;
    currentSlice = slice;
    if (kTutorialGlobals.FTE_SET_SCENE)
        ShowScene(slice->scene_name());
    // Unlike startSlice, this shows no step. Index 0 leaves that to the caller:
    // processAdvanceSlice calls itself again, finds a next step and moves to step 1.
    currentStepIndex = 0;
    signalStartSlice(false);
    return true;
}

void TutorialManager::onTutorialBegin() {
    // Common preparation before a slice plays, for a queued start as for a forced one: error
    // popups are held back, the lock of an earlier step is lifted and input is allowed.
    _endings.logRecorder().start();
    // The slice is not current yet when a handler begins a tutorial; the queue's slices force their scene.
    if (currentSlice && currentSlice->isForceCityScene())
        collapseInterface(currentSlice->scene_name());
    Popup::SetAllowErrorPopups(false);
    locked = false;
    toggleInputAllowed(true);
    preloadImages();
}

void TutorialManager::preloadImages() {
    const std::vector<std::string>& images = kTutorialGlobals.IMAGES_TO_PRELOAD;
    if (images.empty())
        return;
    const Ref<rml::Document> holder = SceneManager::GetInstance().getUIContext().loadDocument("load_images.rml");
    if (!holder)
        return;
    // The images need a shown document to load in, so it is shown without taking the focus and
    // pushed behind the others, and each image is given no size.
    holder->Show(rml::FocusStyle::None);
    holder->PushToBack();
    for (const std::string& source : images) {
        const Ref<rml::Element> image = holder->CreateElement("img");
        image->SetAttribute("src", source);
        image->SetAttribute("style", "width: 0pt; height: 0pt;");
        holder->AppendChild(image);
    }
    // The callback holds its own reference to the document, which stays valid for the second until
    // it runs. The context may have unloaded the document by then, so it is closed only if that
    // has not happened.
    make<platform::ZRTimer>(1.0, [holder] {
        if (!holder->IsUnloaded())
            holder->Close();
    });
}

void TutorialManager::collapseInterface(std::optional<std::string> sceneName) {
    TutorialUtils::CloseNavigationDocuments();
    ShowScene(sceneName.value_or(""));
    // The tutorial's own popups are exempt, or collapsing the interface would close the very step
    // being shown.
    Popup::CloseAll(_presentation.ownPopups());
}

Ref<SceneBase> TutorialManager::ShowScene(const std::string& name) {
    SceneManager& scenes = SceneManager::GetInstance();
    const std::string wanted = name.empty() ? SceneManager::GetDefaultSceneName().value_or("") : name;
    // A map that the player has never opened shows no world until one is chosen for it.
    if (wanted == WorldScene::GetName() && WorldScene::GetInstance())
        return WorldScene::Select(true);
    if (!wanted.empty() && scenes.getScene(wanted))
        return scenes.setActiveScene(wanted, true);
    // A name without a scene changes nothing: the scene that is active now is returned.
    return scenes.getActiveScene();
}

// Progression

bool TutorialManager::popupStep(int position) {
    // True means that the step was shown or is waiting to be, not that it is on screen: with
    // requirements still open its action runs later, from runPendingRequirement. False means that
    // the step does not exist or cannot be satisfied, and an error has then been shown.
    if (!currentSlice)
        return false;
    locked = false;
    currentStep = currentSlice->stepAt(position);
    if (!currentStep) {
        // A count above the steps sent names a step that does not exist.
        showError(fmt::format("Slice {} has no step {}", currentSlice->name(), position));
        return false;
    }
    // This need fails the step at once if nothing can satisfy it, while the requirements checked
    // below may be met by waiting.
    if (const std::optional<TutorialUtils::StepRequirement> needed = TutorialUtils::getReqsForStep(*currentStep);
        needed && !TutorialUtils::getDependencyForResourceReqs(*needed)) {
        showError("Requirements for step not satisfied");
        return false;
    }
    if (checkRequirements()) {
        runStepAction();
        return true;
    }
    LoadingScreenManager::ShowLoadingScreen({.persist = true});
    // The time of the first failed check is kept, so the time limit runs from here however often
    // the check is repeated.
    _pendingRequirement = PendingRequirement{systemTime()};
    return true;
}

void TutorialManager::runStepAction() {
    locked = false;
    // Running the step can advance the tutorial and replace currentStep; the local reference keeps
    // this one alive until run returns and for the message in the handler.
    const Ref<TutorialStep> step = currentStep;
    if (!step)
        return;
    try {
        step->run();
    } catch (const std::exception& error) {
        log::error("TUTORIAL: Unable to show RML %s, aborting: %s", step->rmlTemplate(), error.what());
        abortTutorial(ErrorCode::TUTORIAL_SLICE_ERROR);
    }
}

// Meant to be called again and again while a step waits: a call checks once and then runs the
// step, gives up after REQUIREMENT_TIMEOUT or leaves the wait standing.
void TutorialManager::runPendingRequirement() {
    if (!_pendingRequirement)
        return;
    if (checkRequirements()) {
        LoadingScreenManager::HideLoadingScreen(true);
        // Cleared before the step runs, because the step may advance to another one that starts a
        // wait of its own; clearing afterwards would wipe that out.
        _pendingRequirement.reset();
        runStepAction();
        return;
    }
    if (systemTime() - _pendingRequirement->since <= REQUIREMENT_TIMEOUT)
        return;
    LoadingScreenManager::HideLoadingScreen(true);
    _pendingRequirement.reset();
    const std::string needed = currentStep ? currentStep->requirements().toString() : std::string();
    showError(fmt::format("Requirement {} is not met", needed), ErrorCode::TUTORIAL_REQUIREMENT_ERROR);
}

bool TutorialManager::checkRequirements() const {
    if (!currentStep) {
        log::warning("TUTORIAL: No step to check requirements.");
        return false;
    }
    const Value needed = currentStep->requirements();
    // A step without requirements is ready at once.
    if (!needed.isTable() || needed.empty())
        return true;
    CountMap counts;
    for (const auto& [uid, amount] : needed.fields())
        counts[std::string(uid)] = amount.number();
    return StaticData::RequireAll(counts);
}

void TutorialManager::setWaitForPrepopulate() {
    // Waiting makes sense only while the answer to the start request is outstanding. Set after it
    // has come, the flag would have no answer left to clear it.
    if (startingSlice && NetController::GetInstance().isPending(startingSlice))
        waitForPrepopulate = true;
}

void TutorialManager::clearCurrentSliceData() {
    // Makes answers to the start request of the slice being cleared count as outdated.
    ++_generation;
    if (currentSlice)
        currentSlice->clearDynamicData();
    // The last slice and step are remembered only if there is one, so clearing twice in a row does
    // not lose them.
    if (currentSlice)
        previousClearedSlice = currentSlice;
    if (currentStep)
        previousStep = currentStep;
    currentSlice = nullptr;
    currentStep = nullptr;
    currentStepIndex = -1;
    waitForPrepopulate = false;
    _deferredAdvance.reset();
    _pendingRequirement.reset();
    startingSlice = {};
}

void TutorialManager::advanceSlice(bool skipCurrentSlice, std::optional<ErrorCode> reason, bool skippedStep) {
    // A slice that waits for prepopulated data may not move on before the server has answered its
    // start. The advance is stored with its arguments and carried out by the answer's callback in
    // signalStartSlice; only one is kept, so a later call replaces an earlier one.
    if (waitForPrepopulate && startingSlice && NetController::GetInstance().isPending(startingSlice)) {
        if (_deferredAdvance)
            log::warning("TUTORIAL: second advanceSlice call for one waitForPrepopulate? overwriting.");
        UserActions::GetInstance().addData({{"event", "spinner"},
                                            {"message", "waiting for prepopulate"},
                                            {"step_id", currentStep ? currentStep->step_id() : std::nullopt}});
        LoadingScreenManager::ShowLoadingScreen();
        _deferredAdvance = DeferredAdvance{skipCurrentSlice, reason, skippedStep};
        return;
    }
    continueAdvance(skipCurrentSlice, reason, skippedStep);
}

void TutorialManager::continueAdvance(bool skipCurrentSlice, std::optional<ErrorCode> reason, bool skippedStep) {
    // A refresh still due would set the highlight again for a step that is about to close.
    _presentation.cancelHighlightRefresh();
    endPreviousStep(skippedStep);
    processAdvanceSlice(skipCurrentSlice, reason);
}

void TutorialManager::endPreviousStep(bool skipped) {
    // The report goes first, while the step is still current and its time is still running; the
    // popup, the watcher and the highlight are taken down after it.
    signalEndStep(skipped);
    closePopup();
    clearWatcherData();
    TutorialHighlighter::Reset();
}

void TutorialManager::processAdvanceSlice(bool skipCurrentSlice, std::optional<ErrorCode> reason) {
    if (locked || !currentSlice)
        return;
    // In a slice of three steps, an advance at index 2 shows step 3, and the next one falls
    // through to the end of the slice.
    if (!skipCurrentSlice && hasNextStep()) {
        advanceStep();
        return;
    }
    // Both are read now because nextSlice clears the current slice, and they are needed after it.
    const std::optional<double> sliceId = currentSlice->slice_id();
    const bool wasContextual = currentSlice->isContextual();
    signalEndSlice(reason.value_or(ErrorCode::TUTORIAL_SLICE_COMPLETED_NORMAL));
    bool closed = wasContextual;
    if (nextSlice()) {
        // The new slice stands at index 0, so this call shows its first step, or ends the slice at
        // once if it has none.
        processAdvanceSlice();
        return;
    }
    const bool fteEnded = isActiveFTE() && isLastFTESlice(sliceId);
    if (fteEnded) {
        closed = false;
        setFTE(0);
        _endings.showAutomationComplete();
        _frame.periodic_update_interval = periodicInterval();
        // The queue is asked a second time because leaving first-time mode may let an entry
        // trigger that could not a moment ago.
        if (nextSlice()) {
            processAdvanceSlice();
            return;
        }
    }
    onTutorialEnd(closed);
    // Contextual slices get their chance at once instead of at the next periodic check. It has to
    // follow onTutorialEnd, since startContextual does nothing while a tutorial is active.
    if (fteEnded)
        startContextual();
}

bool TutorialManager::advanceStep() {
    // currentStep is still the step being left here. Its focus on a city slot is released before
    // the next step is shown.
    if (currentStep && currentStep->isBuildingClickStep()) {
        if (const Ref<MapScene> scene = CitySceneContext::current())
            scene->focusSlot = MapScene::kNoFocus;
    }
    if (!hasNextStep())
        return false;
    const Ref<TutorialSlice> slice = currentSlice;
    ++currentStepIndex;
    // A step that could not be shown, or that ended the slice while being shown, is not reported
    // as begun.
    if (!popupStep(currentStepIndex) || currentSlice != slice)
        return false;
    signalBeginStep();
    return true;
}

void TutorialManager::unlockAndAdvanceSlice(bool skipCurrentSlice, std::optional<ErrorCode> reason,
                                            Ref<MapScene> cityScene, bool skippedStep) {
    if (!currentSlice)
        return;
    SceneManager::GetInstance().getUIContext()->CancelInput();
    clearMessageTime();
    NotifyScenes(false, std::move(cityScene));
    // processAdvanceSlice does nothing while the lock is set, so it has to be lifted before the
    // advance.
    locked = false;
    advanceSlice(skipCurrentSlice, reason, skippedStep);
}

// Reports

void TutorialManager::send(std::string_view action, Value params, bool queued, NetCallback callback) {
    NetController::GetInstance().netRequest({.controller = "tutorial",
                                             .action = std::string(action),
                                             .params = std::move(params),
                                             .callback = std::move(callback),
                                             ._noqueue = !queued});
}

void TutorialManager::startSliceTimer() {
    sliceTime = systemTime();
}

void TutorialManager::startStepTimer() {
    stepTime = systemTime();
}

void TutorialManager::signalStartSlice(bool forced) {
    if (!currentSlice)
        return;
    startSliceTimer();
    TutorialUtils::LogGroupOfSlice(*currentSlice);
    // The callbacks compare this copy with the current value. If it was 7 and the slice has been
    // cleared since, the counter stands at 8 and the late answer is ignored.
    const std::uint64_t generation = _generation;
    startingSlice = {};
    // The handle is kept so that setWaitForPrepopulate and advanceSlice can ask whether the answer
    // is still outstanding.
    startingSlice = NetController::GetInstance().netRequest(
        {.controller = "tutorial",
         .action = forced ? "start_slice_debug" : "start_slice",
         .params = {{"slice_id", currentSlice->slice_id()}, {"client_time", clientTime()}},
         .callback = guard([this, generation](const Value&) {
             if (generation != _generation)
                 return;
             startingSlice = {};
             waitForPrepopulate = false;
             // The stored advance is taken out before it is carried out, because carrying it out
             // may start another slice that defers an advance of its own.
             if (const std::optional<DeferredAdvance> advance = std::exchange(_deferredAdvance, std::nullopt)) {
                 LoadingScreenManager::HideLoadingScreen();
                 continueAdvance(advance->skipCurrentSlice, advance->reason, advance->skippedStep);
             }
         }),
         ._onError = guard([this, generation](const NetError& error) {
             if (generation != _generation)
                 return;
             // The server has declined the slice, as it does for one whose data it can no longer prepare: asking
             // again would meet the same answer, so the slice ends and is dropped for this run. It was never played,
             // so it is not counted done, neither here nor by a report of its end: a lesson that waits on it must not
             // take it for played in this run where the next login would not. The next login brings it afresh.
             const bool declined = error.kind == NetError::Kind::Refused;
             // Without an answer a deferred advance would keep the loading screen up for good.
             if (!declined && !_deferredAdvance)
                 return;
             if (std::exchange(_deferredAdvance, std::nullopt))
                 LoadingScreenManager::HideLoadingScreen(true);
             const Ref<TutorialSlice> slice = currentSlice;
             if (!declined || !slice) {
                 abortCurrentSlice(ErrorCode::TUTORIAL_SLICE_NETWORK_ERROR);
                 return;
             }
             // Listeners are told directly rather than through signalEndSlice, which would mark a
             // slice that is neither loopable nor repeatable as completed whatever the reason.
             EventManager::Post(EventManager::Event::EndSlice,
                                {slice->slice_id(), static_cast<int>(ErrorCode::TUTORIAL_SLICE_NETWORK_ERROR)});
             RemoveSliceFromHandler(slice);
             slice->clearDynamicData();
             abortTutorial(ErrorCode::TUTORIAL_SLICE_NETWORK_ERROR);
         }),
         ._noqueue = true,
         // The tutorial keeps network errors off the screen while it runs; its own start is no exception.
         ._silent = true});
}

void TutorialManager::signalBeginStep() {
    if (!currentSlice)
        return;
    startStepTimer();
    send("set_step_index", {{"slice_id", currentSlice->slice_id()}, {"step_idx", currentStepIndex}});
}

void TutorialManager::signalEndStep(bool skipped) {
    // A step without an id is left out of the reports, and its end is not announced to listeners
    // either.
    if (!currentStep || !currentStep->step_id() || !currentSlice)
        return;
    EventManager::Post(EventManager::Event::EndStep, {currentSlice->slice_id(), currentStep->step_num()});
    send("completed_step", {{"step_id", currentStep->step_id()},
                            {"time_spent", getStepTimeTaken()},
                            {"client_time", clientTime()},
                            {"skipped", skipped ? 1 : 0}});
    // A slice can count as done at a chosen step before its last: it is marked and reported here
    // but stays current, and its remaining steps play on. The first test keeps slices without such
    // a step out.
    if (currentSlice->complete_on_step() && currentSlice->complete_on_step() == currentStep->step_id())
        syncEndSlice(*currentSlice, getSliceTimeTaken(), ErrorCode::TUTORIAL_SLICE_COMPLETED_ON_STEP);
}

// The ids come from the caller and may differ from the current slice and step, but the time spent
// is measured from the manager's own step timer.
void TutorialManager::signalEndScriptStep(const std::string& scriptData, double sliceId, double stepId) {
    send("completed_script_step", {{"slice_id", sliceId},
                                   {"step_id", stepId},
                                   {"time_spent", getStepTimeTaken()},
                                   {"client_time", clientTime()},
                                   {"skipped", 0},
                                   {"script_data", scriptData}});
}

void TutorialManager::signalEndSlice(ErrorCode reason, bool skipAll) {
    if (!currentSlice)
        return;
    EventManager::Post(EventManager::Event::EndSlice, {currentSlice->slice_id(), static_cast<int>(reason)});
    // The overlay stays up between slices that follow one another and closes when none is waiting
    // or everything is skipped.
    if (skipAll || queuedSlices.empty())
        _presentation.closeOverlay();
    if (!currentSlice->slice_id())
        return;
    currentSlice->clearDynamicData();
    // A loopable slice never completes. A repeatable one completes when it was played to its
    // normal end or skipped, so after an error it can come again. Any other slice completes
    // whatever ended it.
    const bool completes =
        !currentSlice->loopable() &&
        (!currentSlice->repeatable() || reason == ErrorCode::TUTORIAL_SLICE_COMPLETED_NORMAL ||
         reason == ErrorCode::TUTORIAL_SLICE_SKIPPED || reason == ErrorCode::TUTORIAL_SLICE_CONTEXTUAL_SKIP);
    if (!completes)
        return;
    RemoveSliceFromHandler(currentSlice);
    syncEndSlice(*currentSlice, getSliceTimeTaken(), reason);
}

void TutorialManager::syncEndSlice(const TutorialSlice& slice, double timeSpent, ErrorCode reason) {
    const std::optional<double> sliceId = slice.slice_id();
    // The bit is set first, so the type counts as done here without waiting for the server. The
    // call sends a report of its own if the type was not marked before.
    setSliceCompletedByType(slice.slice_type(), sliceId);
    send("completed_slice", {{"slice_id", sliceId},
                             {"time_spent", timeSpent},
                             {"flags", static_cast<int>(reason)},
                             {"client_time", clientTime()}});
    if (isLastFTESlice(sliceId))
        send("completed_fte", Value::map());
}

void TutorialManager::setSliceCompletedByType(std::optional<int> type, std::optional<double> sliceId) {
    if (!type || isSliceCompletedByType(type))
        return;
    const std::size_t byte = static_cast<std::size_t>(*type) / 8;
    // For type 10 in an empty string, the string grows to two zero bytes and byte 1 takes the
    // value 4. Bits already set are kept, and a type already marked returns above without a second
    // report.
    if (tutorialsCompleted.size() <= byte)
        tutorialsCompleted.resize(byte + 1, '\0');
    tutorialsCompleted[byte] = static_cast<char>(static_cast<unsigned char>(tutorialsCompleted[byte]) |
                                                 static_cast<unsigned char>(1U << (*type % 8)));
    send("completed_slice_by_type", {{"slice_type", *type}, {"slice_id", sliceId}});
}

void TutorialManager::setAllSlicesComplete() {
    std::vector<std::string> types;
    // A copy is walked, so that removing slices from their handlers cannot disturb the loop.
    for (const Ref<TutorialSlice>& slice : std::vector(slices)) {
        if (!slice->slice_type())
            continue;
        types.push_back(std::to_string(*slice->slice_type()));
        const std::size_t byte = static_cast<std::size_t>(*slice->slice_type()) / 8;
        if (tutorialsCompleted.size() <= byte)
            tutorialsCompleted.resize(byte + 1, '\0');
        tutorialsCompleted[byte] |= static_cast<char>(1U << (*slice->slice_type() % 8));
        RemoveSliceFromHandler(slice);
    }
    // One report covers all the slices. Its field is called slice_ids, but the values are slice
    // types: types 3 and 10 are sent as "3,10".
    send("completed_slices", {{"slice_ids", strings::join(types, ",")}}, true);
}

// Marks the types waiting in the queue and reports them together, again as types. The queue and
// the handlers are left as they are.
void TutorialManager::setQueuedSlicesComplete() {
    std::vector<std::string> types;
    for (const QueueEntry& entry : queuedSlices) {
        if (!entry.slice_type)
            continue;
        types.push_back(std::to_string(*entry.slice_type));
        const std::size_t byte = static_cast<std::size_t>(*entry.slice_type) / 8;
        if (tutorialsCompleted.size() <= byte)
            tutorialsCompleted.resize(byte + 1, '\0');
        tutorialsCompleted[byte] |= static_cast<char>(1U << (*entry.slice_type % 8));
    }
    send("completed_slices", {{"slice_ids", strings::join(types, ",")}}, true);
}

void TutorialManager::startSkippableContextual() {
    // Only tells the server about the skip. The slice stays current and no completion bit changes
    // here.
    if (isSliceSkippable())
        send("skip_slice", {{"slice_id", currentSlice->slice_id()}});
}

void tutorial_log(std::string_view line) {
    // The line is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    tutorial_print("%s", line);
    UserActions::GetInstance().action_log("%s", line);
}

} // namespace veldrane
