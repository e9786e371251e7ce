/*
 * Runs one guided flow at a time and helps its steps find what they act on. MakeRunner binds the
 * steps to their runner, and ExecuteRunner stores it in CurrentFlow, after ending the flow before
 * it, and starts it. Elements that may not exist yet are looked for repeatedly, with pauses
 * between the searches.
 */
#include "game/rules/flows/ActionUtils.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/rules/flows/FlowHooks.h"

#include <memory>

namespace veldrane::ActionUtils {

namespace {

struct CurrentFlow {
    void end() {
        documentTies.clear();
        // The slot is emptied before the cleanup runs, so an end() reached from within the cleanup
        // finds no runner and does nothing.
        if (const Ref<StepRunner> ended = std::exchange(runner, nullptr))
            ended->cleanup();
    }
    void shutdown() { end(); }

    Ref<StepRunner> runner;
    Connections documentTies;
};

bool isNavSceneActive() {
    return SceneManager::GetInstance().getActiveSceneName() == UINavScene::GetName();
}

// Falls back to the top document when the reference is empty or its object is gone, and gives
// nothing outside the navigation scene.
Ref<Object> scrollTarget(const Ref<DocumentRef>& docRef) {
    if (const Ref<Object> target = docRef ? docRef->doc.lock() : nullptr)
        return target;
    return isNavSceneActive() ? UINavScene::GetInstance()->topDocument() : nullptr;
}

} // namespace

Ref<StepRunner> MakeRunner(std::vector<Step> steps, Callback success, Callback fail) {
    // The steps are built before their runner exists, so they share a slot that is filled
    // afterwards. It is weak because the runner owns the steps, and a strong reference would keep
    // both alive forever.
    const auto owner = std::make_shared<Weak<StepRunner>>();
    std::vector<StepRunner::Step> bound;
    for (Step& step : steps)
        bound.push_back([owner, step = std::move(step)] { return step(*owner->lock()); });
    const Ref<StepRunner> runner = make<StepRunner>(std::move(bound), std::move(success), std::move(fail));
    *owner = runner;
    return runner;
}

void ExecuteRunner(const Ref<StepRunner>& runner, const Callback& fail) {
    if (!runner) {
        if (fail)
            fail();
        return;
    }
    CurrentFlow& current = Runtime::get<CurrentFlow>();
    // Must come before the new runner is stored, or end() would clean up the new one.
    current.end();
    current.runner = runner;
    runner->advanceNow();
}

Callback WithCleanup(Callback callback) {
    return [callback = std::move(callback)] {
        // Ending first lets the callback start a new flow without that flow being ended here.
        Runtime::get<CurrentFlow>().end();
        if (callback)
            callback();
    };
}

void EndWithDocument(StepRunner& runner, rml::Document& document) {
    // The connection is kept by the current flow, not by the runner, and is dropped when that flow
    // ends.
    Runtime::get<CurrentFlow>().documentTies +=
        document.AddUnloadListener(runner.guard([&runner] { runner.cleanup(); }));
}

bool ScrollToRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef) {
    const Ref<Object> target = scrollTarget(docRef);
    const Ref<rml::Document> document = target.as<rml::Document>();
    const Value scope = document ? document->GetScope() : Value(target)["scope"];
    if (const Value scrollToElement = scope["scrollToElement"]; scrollToElement.isFunction())
        scrollToElement(rmlId);
    if (document)
        EndWithDocument(runner, *document);
    // Advances even when nothing could be scrolled, so a missing target does not stop the flow.
    runner.advance();
    return true;
}

SceneAndRenderBuilding GetSceneAndRenderBuilding(int slotId) {
    FlowHooks& city = FlowHooks::GetInstance();
    const Ref<CityScene> scene = city.showCityScene();
    return {scene, scene ? city.renderBuilding(*scene, slotId) : nullptr};
}

void WaitForUiNavScene() {
    // Gives up silently after ten pauses of 0.1, about one second.
    for (int pauses = 0; pauses < kMaxRetries && !isNavSceneActive(); ++pauses)
        TaskScheduler::GetInstance().wait(kRetryTick);
}

std::optional<ElementSearchResult> WaitForElement(std::string_view rmlId) {
    for (int searches = 0; searches < kMaxRetries; ++searches) {
        // Pauses before the first search too, so even an element already there costs 0.3 seconds;
        // a missing one costs about three.
        TaskScheduler::GetInstance().wait(kElementRetryTick);
        if (auto found = FlowHooks::GetInstance().searchAllLocations(rmlId))
            return found;
    }
    return std::nullopt;
}

std::optional<ElementSearchResult> FindElement(std::string_view rmlId, const Ref<DocumentRef>& docRef,
                                               Location location) {
    // A document that is still alive is searched once, without waiting, and a miss there does not
    // widen the search to others.
    if (const Ref<rml::Document> document = docRef ? docRef->doc.lock().as<rml::Document>() : nullptr) {
        if (const Ref<rml::Element> element = document->GetElementById(rmlId))
            return ElementSearchResult{element, document};
        return std::nullopt;
    }
    if (location == Location::UINavScene)
        WaitForUiNavScene();
    return WaitForElement(rmlId);
}

} // namespace veldrane::ActionUtils
