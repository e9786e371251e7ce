/*
 * Leads the player through a clicked quest by highlighting, page after page, the element to tap
 * next. `setClickedQuest` stores the quest, and when a page loads, `getNextHighlightElem` builds
 * the quest's list of steps if needed and gives the one that is due. `tryToLoadStep` marks its
 * element in a task and advances the list; a click in that page takes the mark away again. If the
 * element could not be marked yet, `needReloadStep` lets `onFullyLoaded` try again once the page
 * reports its content. `steps` and `clickedQuestUID` are the shared state, and the step ids in
 * them count from 1.
 */
#include "game/quests/HightLightController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/app/utils/ElementUtils.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/cityscene/CameraUtils.h"
#include "game/military/troops/Unit.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/Quest.h"
#include "game/research/Research.h"
#include "game/tutorial/TutorialVariant.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/rml/input/InputNotifications.h"
#include "platform/scenegraph/SceneDirector.h"

namespace veldrane {
namespace {

// The pause before `onFullyLoaded` looks again at an element that has no height yet.
constexpr double kRetrySeconds = 0.1;
// The highlight width for category and craft entries; a step that gives no width gets 1 in
// `ShowFlicker`.
constexpr double kCategoryWidth = 0.995;
constexpr std::string_view kResearchTreePage = "research_scene_anchored.rml";
/// What a list gives the row of a kind that cannot be had yet, beside the line that says why.
constexpr std::string_view kLockedClass = "locked";

Ref<rml::Document> pageOnStack(std::string_view name) {
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    return nav ? nav->getDocumentInStack(name) : nullptr;
}

/// A step's page: on the navigation stack, or else shown by a scene of its own, as the research tree shows its anchored
/// page, which is never pushed on the stack.
Ref<rml::Document> pageOf(std::string_view name) {
    // A page on the stack wins over one of the same name in a scene's context. The search below
    // also passes over a page that is already unloaded.
    if (Ref<rml::Document> page = pageOnStack(name))
        return page;
    for (const Ref<rml::Context>& context : scenegraph::SceneDirector::GetInstance().getVisibleContexts()) {
        if (Ref<rml::Document> page = context->GetDocument(name); page && !page->IsUnloaded())
            return page;
    }
    return nullptr;
}

Ref<rml::Element> elementOf(const GuidanceStep& step) {
    const Ref<rml::Document> page = pageOf(step.doc);
    return page ? page->GetElementById(step.element) : nullptr;
}

/// A button that cannot be pressed yet, a frame around one, or a row of what cannot be had yet. Its page says what it
/// waits for, so the guidance leaves it unmarked rather than point at what is locked.
bool isGrey(const GuidanceStep& step) {
    const Ref<rml::Element> element = elementOf(step);
    // A missing element does not count as grey. The caller then goes on to `ShowFlicker`, which
    // fails, and in `tryToLoadStep` that failure is what arms the retry.
    if (!element)
        return false;
    if (element->IsClassSet(GameUtils::DISABLED_TAG) || element->IsClassSet(kLockedClass))
        return true;
    // Only direct children are looked at, which covers a frame right around its button but not one
    // nested deeper.
    for (const Ref<rml::Element>& child : element->Children()) {
        if (child->IsClassSet("button") && child->IsClassSet(GameUtils::DISABLED_TAG))
            return true;
    }
    return false;
}

/// The page of the building that the quest's Go leads to for an upgrade: the quest's own, or that of the building that
/// its next level waits for.
std::string upgradePage(std::string_view uid) {
    const Building* kind = Building::GetByUID(uid);
    const CameraUtils::BuildingToRaise target =
        kind ? CameraUtils::buildingToRaise(*kind) : CameraUtils::BuildingToRaise{};
    // Falls back to the quest's own building when the uid names no known building or when no other
    // one has to be raised first.
    return std::string(BuildingDocuments::GetRmlName(target.kind ? target.kind->uid() : uid));
}

template <class Definition> const Definition* firstRequirement(const Quest& quest) {
    // Requirements may name things of several kinds. The lookup by uid skips those that are not a
    // `Definition`, and null means that none was.
    for (const auto& [uid, value] : quest.requirements()) {
        if (const Definition* found = Definition::GetByUID(uid))
            return found;
    }
    return nullptr;
}

} // namespace

std::string GuidanceStep::toJson() const {
    Value value{{"doc", doc}, {"element", element}};
    // The width is written only when the step sets one, so a log line shows whether the default
    // applies.
    if (width)
        value.set("width", *width);
    return json::encode(value);
}

void HightLightController::init() {
    platform::ZRNotificationCenter& center = platform::ZRNotificationCenter::GetInstance();
    _observers +=
        center.addObserver(Documents::kDocumentLoadedNotification, [this](const platform::Notification& note) {
            onDocumentLoaded(note.userInfo["name"_k].text());
        });
    _observers += center.addObserver(rml::kScriptEventWillFire,
                                     [this](const platform::Notification& note) { onScriptEvent(note.userInfo); });
    _observers += center.addObserver(kFullyLoadedNotification,
                                     [this](const platform::Notification& note) { onFullyLoaded(note.userInfo); });
}

void HightLightController::setClickedQuest(std::string_view uid) {
    // Must run before the new uid is stored: the cleaning finds the old highlights through the old
    // `clickedQuestUID`.
    cleanAll();
    clickedQuestUID = std::string(uid);
}

void HightLightController::cleanAll() {
    // The highlights go first, since `cleanAllFlickers` needs both the step list and the quest id
    // that the next two lines drop.
    cleanAllFlickers();
    steps.clear();
    clickedQuestUID.reset();
}

void HightLightController::cleanAllFlickers() {
    if (!clickedQuestUID)
        return;
    const auto found = steps.find(*clickedQuestUID);
    if (found == steps.end())
        return;
    // Goes through all steps of the quest, not just the current one; `CleanFlicker` does nothing
    // for those whose page or element is not there.
    for (const GuidanceStep& step : found->second.steps)
        CleanFlicker(step);
}

// Turns the quest's category into the list of elements to tap, in the order the player meets their
// pages. On failure it returns false and stores nothing. `pair` names the building concerned,
// whose page is the starting point for research, training and crafting.
bool HightLightController::constructSteps(const Quest* quest, const BuildingSlotPair& pair) {
    if (!quest || pair.empty())
        return false;
    const std::string page(BuildingDocuments::GetRmlName(pair.uid));
    const std::string category = quest->category();
    std::vector<GuidanceStep> list;
    if (category == "quest_category_build") {
        // A needed slot means that the building must still be built: with `slot_needed` 1 the list
        // is one step, the building's entry in the build list. With 0 it is two steps, the upgrade
        // button on the building's page and then the confirming button on the upgrade page.
        if (pair.slot_needed > 0)
            list = {{"build_list.rml", pair.uid}};
        else
            list = {{upgradePage(pair.uid), "upgrade_btn"}, {"build_upgrade_page.rml", "build_btn"}};
    } else if (category == "quest_category_research") {
        const Research* research = firstRequirement<Research>(*quest);
        if (!research) {
            log::error("Err: No category found for %s", quest->uid());
            return false;
        }
        // Two pages in turn: the category in the building's page, then the research itself in the
        // tree page that opens from it.
        list = {{page, research->getResearchCategoryUID(), kCategoryWidth},
                {std::string(kResearchTreePage), research->uid()}};
    } else if (category == "quest_category_train") {
        const Unit* unit = firstRequirement<Unit>(*quest);
        if (!unit) {
            log::error("Err: No troop found for %s", quest->uid());
            return false;
        }
        list = {{page, unit->uid()}};
    } else if (category == "quest_category_craft") {
        const std::string& uid = quest->uid();
        // The kind of craft quest is read from its uid. "craft" is tested first, so a uid that
        // contains both words gets the craft entry.
        if (uid.find("craft") != std::string::npos)
            list = {{page, "craft_base", kCategoryWidth}};
        else if (uid.find("combine") != std::string::npos)
            list = {{page, "craft_combine", kCategoryWidth}};
        else {
            log::error("Err: Not supported except craft or combine for %s", uid);
            return false;
        }
    } else {
        log::error("Err: quest type: %s is not supported for %s", category, quest->uid());
        return false;
    }
    // Replaces any earlier list of the quest, so its progress starts from the defaults of
    // `GuidanceSteps`.
    steps[quest->uid()] = GuidanceSteps{.steps = std::move(list)};
    return true;
}

std::optional<GuidanceStep> HightLightController::getNextHighlightElem(std::string_view uid) {
    const Quest* quest = Quest::GetByUID(uid);
    if (!quest) {
        log::error("quest %s not found in spreadsheet", uid);
        return std::nullopt;
    }
    // Asked anew on each call, because the player may have met the quest's need since the steps
    // were built. An empty pair then ends the guidance below, even if steps are left.
    const BuildingSlotPair pair =
        UlvQuestController::GetBuildingSlotPairFromQuest(UlvQuestController::PackQuest(*quest));
    // A list that exists is kept, as rebuilding it would lose the position in it. Its pages
    // therefore stay those chosen when it was first built.
    if (!steps.contains(uid) && !constructSteps(quest, pair)) {
        log::error("cannot construct steps for quest %s", uid);
        steps.erase(std::string(uid));
        return std::nullopt;
    }
    if (pair.empty()) {
        log::info("no more steps can be retrieved for quest %s", uid);
        steps.erase(std::string(uid));
        return std::nullopt;
    }
    const GuidanceSteps& list = steps.find(uid)->second;
    const std::size_t next = static_cast<std::size_t>(list.nextStepId);
    // Ids count from 1 and the vector from 0. With two steps, an id of 2 gives `steps[1]`, and 3
    // gives none because the list is done. A negative id turns into a huge number in the cast and
    // is refused by the upper bound.
    return next >= 1 && next <= list.steps.size() ? std::optional(list.steps[next - 1]) : std::nullopt;
}

std::optional<GuidanceStep> HightLightController::getCurrentStep() const {
    if (!clickedQuestUID)
        return std::nullopt;
    const auto found = steps.find(*clickedQuestUID);
    // `curStepId` is empty until the first `advanceStep`, so there is no current step before
    // something has been highlighted.
    if (found == steps.end() || !found->second.curStepId)
        return std::nullopt;
    const std::size_t current = static_cast<std::size_t>(*found->second.curStepId);
    return current >= 1 && current <= found->second.steps.size() ? std::optional(found->second.steps[current - 1])
                                                                 : std::nullopt;
}

void HightLightController::advanceStep(std::optional<std::string> uid) {
    const std::optional<std::string> quest = uid ? uid : clickedQuestUID;
    if (quest) {
        if (const auto found = steps.find(*quest); found != steps.end()) {
            // Call this after a step was shown: that step becomes the current one and the next
            // becomes due. From a next id of 1, the current id becomes 1 and the next 2.
            found->second.curStepId = found->second.nextStepId;
            ++found->second.nextStepId;
        }
    }
    needReloadStep = false;
}

void HightLightController::clearCurrentStep() {
    // Takes the mark away without moving the ids, so the step remains the current one.
    if (const std::optional<GuidanceStep> step = getCurrentStep())
        CleanFlicker(*step);
    needReloadStep = false;
}

void HightLightController::onDocumentLoaded(const std::string& name) {
    if (!clickedQuestUID)
        return;
    const std::optional<GuidanceStep> step = getNextHighlightElem(*clickedQuestUID);
    if (!step) {
        log::error("No next step for %s", *clickedQuestUID);
        return;
    }
    // A page other than the one the due step waits for is ignored, and the step stays due until
    // its own page loads.
    if (step->doc != name)
        return;
    // A retry still pending from `onFullyLoaded` is dropped, as the page has just loaded and the
    // step is tried afresh.
    cancelWaitTimer();
    tryToLoadStep(*step);
}

void HightLightController::tryToLoadStep(const GuidanceStep& step) {
    // One attempt at a time. A page that loads while the task is pending starts no second one,
    // which could otherwise advance the list twice.
    if (task)
        return;
    // The page finishes loading before the highlight looks for its element.
    task = TaskScheduler::GetInstance().spawn(guard([this, step] {
        // The step is captured by value, since the caller's copy is gone by the time the task
        // runs.
        if (isGrey(step)) {
            // The step waits for the page's next opening, when what it waits for may have come.
        } else if (ShowFlicker(step)) {
            // Advance only after the highlight is up, so that a failed or locked step stays due.
            advanceStep();
            if (const Ref<rml::Document> page = pageOf(step.doc))
                callScript(page, "scrollToElement", step.element);
        } else {
            log::error("Document is not ready for %s", step.toJson());
            // Arms `onFullyLoaded`, which ignores its notification while this is false.
            needReloadStep = true;
        }
        // Reached from all three branches; if it were skipped, the check at the top would block
        // every later step.
        task = nullptr;
    }));
}

void HightLightController::onScriptEvent(const Value& values) {
    if (values["event"_k].text() != "click")
        return;
    const std::optional<GuidanceStep> step = getCurrentStep();
    const std::string document = values["document"_k].text();
    // The event may carry a path while the step holds a bare file name: "ui/build_list.rml"
    // becomes "build_list.rml". Without a slash, `npos + 1` wraps to 0 and the whole name is
    // compared.
    if (!step || !step->isValid() || document.substr(document.find_last_of('/') + 1) != step->doc)
        return;
    needReloadStep = false;
    // The highlight lies on what was tapped: taken away now, it would take the tap with it.
    platform::Application::GetInstance().callAtEndOfFrame(guard([step = *step] { CleanFlicker(step); }));
}

void HightLightController::onFullyLoaded(const Value& values) {
    const Value documentName = values["documentName"_k];
    const Value scrollId = values["scrollID"_k];
    // Acts only after a failed attempt, so pages that send this notification in normal use do not
    // advance the guidance.
    if (!needReloadStep || !documentName.isText() || !scrollId.isText() || !clickedQuestUID)
        return;
    const std::optional<GuidanceStep> step = getNextHighlightElem(*clickedQuestUID);
    if (!step || !step->isValid() || step->doc != documentName.view())
        return;
    const Ref<rml::Element> element = elementOf(*step);
    if (!element)
        return;
    // The element exists but has no height yet, so a highlight would have nothing to frame. The
    // timer posts the same notification again after 0.1 seconds, which leads back here until the
    // element has a height or the step no longer applies.
    if (element->GetClientHeight() == 0) {
        cancelWaitTimer();
        waitPageLoadedTimer =
            make<ZRTimer>(kRetrySeconds, guard([this, name = documentName.text(), id = scrollId.text()] {
                              cancelWaitTimer();
                              SendPostNotifForScroll(name, id);
                          }));
        return;
    }
    // Both ways out leave `needReloadStep` set, so the next notification for this page tries the
    // step again.
    if (isGrey(*step) || !ShowFlicker(*step))
        return;
    advanceStep();
    scrollTo(*step, scrollId.view());
}

void HightLightController::scrollTo(const GuidanceStep& step, std::string_view containerId) {
    const Ref<rml::Document> page = pageOf(step.doc);
    if (!page)
        return;
    // A page that brings its own scroll script knows its layout best and goes first; the container
    // named in the notification is used only without one.
    if (hasScript(page, "scrollToElement")) {
        callScript(page, "scrollToElement", step.element);
        return;
    }
    const Ref<rml::Element> container = page->GetElementById(containerId);
    GameUtils::scrollToElement(container ? container->GetElementById(step.element) : nullptr, container);
}

// Checks the step, its page and its element before it draws anything, so false means that nothing
// was shown and the caller may simply try again. The frame and the pointing hand go up together,
// and `CleanFlicker` takes both down.
bool HightLightController::ShowFlicker(const GuidanceStep& step) {
    if (!step.isValid()) {
        log::error("Not valid step! %s", step.toJson());
        return false;
    }
    const Ref<rml::Document> page = pageOf(step.doc);
    if (!page) {
        log::error("No element from step doc %s", step.doc);
        return false;
    }
    const Ref<rml::Element> element = page->GetElementById(step.element);
    if (!element) {
        log::error("No parement elem for %s", step.element);
        return false;
    }
    // The 1.0 in the interval keeps the division in floating point and gives 0.05; `1 / 20` would
    // be 0.
    flickerOnElement(page, {.rml_id = step.element,
                            .interval = 1.0 / 20,
                            .opacity_range = {0.2, 1},
                            .color = "#FFD700",
                            .is_border = true,
                            .width = step.width.value_or(1)});
    namespace Hand = TutorialVariant::HandConfig;
    TapSliceHandler::ShowHand(*element, {.handLocation = std::string(Hand::DIRECTION),
                                         .baseLocation = Hand::POSITION_BASE_LOCATION,
                                         .position = Hand::POSITION_POSITION});
    return true;
}

bool HightLightController::CleanFlicker(const GuidanceStep& step) {
    if (!step.isValid())
        return false;
    const Ref<rml::Document> page = pageOf(step.doc);
    // With the page or element gone there is nothing to stop, which makes it harmless to call this
    // for steps that were never shown.
    if (!page || !page->GetElementById(step.element))
        return false;
    stopFlickerFromElement(page, step.element);
    TapSliceHandler::HideHand(*page);
    return true;
}

void HightLightController::SendPostNotifForScroll(std::string_view documentName, std::string_view scrollId) {
    platform::ZRNotificationCenter::GetInstance().post(kFullyLoadedNotification,
                                                       {{"documentName", documentName}, {"scrollID", scrollId}});
}

} // namespace veldrane
