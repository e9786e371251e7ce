/*
 * Brings the player to the page that shows a research node and tells a step runner how it went.
 * One route opens the research scene on the node's category, the other opens a document by name or
 * pops back to it. A freshly pushed document is then polled with a timer until the node has a
 * place on it. The runner is advanced on success and cleaned up when the polling gives up; the
 * early refusals return false and leave the runner alone.
 */
#include "base/Log.h"
#include "framework/core/tasks/StepRunner.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/alliance/AlliancePopup.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/rules/flows/ActionUtils.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

namespace veldrane {

/// What a lookup keeps while it waits, so that the wait outlives the step that started it.
struct ResearchPageLookup::Wait final : Object {
    std::string research_uid;
    Ref<StepRunner> step_runner;
    // Held weakly, so a waiting lookup does not keep a closed page alive.
    Weak<rml::Document> opened_doc;
    int current_try = 0;
    Ref<platform::ZRTimer> timer;
    Connection unload;

    /// False when the wait stops without the node.
    bool _waitForPageLoad();
};

ResearchPageLookup::ResearchPageLookup(std::string_view researchUid, StepRunner& runner)
    : research_uid(researchUid), step_runner(&runner) {}

// Fails before a scene is made if the research or its category is unknown, or if an alliance
// research is asked for without an alliance, which shows the alliance popup instead.
bool ResearchPageLookup::goToPage(DocumentRef& reference, const SourceContext* source) {
    const Research* research = Research::GetByUID(research_uid);
    if (!research)
        return false;
    if (research->isAllianceScope() && !PlayerContext::hasAlliance()) {
        AlliancePopup::show(AlliancePopup::kShowFromAllianceResearch);
        return false;
    }
    const ResearchCategory* category = ResearchCategory::GetByUID(research->getResearchCategoryUID());
    if (!category)
        return false;
    const HeroesSourceContext current({Hero::current()}, City::current());
    const Ref<ResearchSceneController> controller =
        ResearchSceneController::GetInstance(source ? source : &current, *category);
    controller->openPage(category->uid(), 0);
    reference.doc = controller;
    // The runner goes on at once; the promise that openPage returns is not awaited.
    if (step_runner)
        step_runner->advance();
    return true;
}

// True means that the node was found or that the wait goes on. A failure after that reaches the
// caller through the runner's cleanup alone.
bool ResearchPageLookup::_openDoc(std::string_view document, DocumentRef* reference) {
    if (const Ref<UINavScene> nav = UINavScene::GetInstance(); nav && nav->isDocumentInStack(document)) {
        nav->popToDocument(document);
        if (reference)
            reference->doc = nav->getDocumentInStack(document);
        if (step_runner)
            step_runner->advance();
        return true;
    }
    const Ref<rml::Document> opened = pushDocument(document, {{"prevent_auto_focus", true}});
    if (reference)
        reference->doc = opened;
    const Ref<Wait> wait = make<Wait>();
    wait->research_uid = research_uid;
    wait->step_runner = step_runner;
    wait->opened_doc = opened;
    if (opened) {
        const Weak<Wait> weak = wait;
        wait->unload = opened->AddUnloadListener([weak] {
            // Dropping the document makes the next look end the wait with a cleanup.
            if (const Ref<Wait> waiting = weak.lock())
                waiting->opened_doc.reset();
        });
    }
    wait->current_try = 1;
    return wait->_waitForPageLoad();
}

bool ResearchPageLookup::Wait::_waitForPageLoad() {
    // The wait holds its timer and the timer's callback holds the wait, so the link is cut here or
    // neither would be freed.
    if (timer)
        std::exchange(timer, nullptr)->cancel();
    const Ref<rml::Document> document = opened_doc.lock();
    if (!document || document->IsUnloaded()) {
        if (step_runner)
            step_runner->cleanup();
        return false;
    }
    const Ref<rml::Element> node = document->GetElementById(research_uid);
    // A node still at top 0 is taken as not laid out yet, and the wait goes on.
    if (node && node->GetAbsoluteTop() != 0) {
        if (step_runner)
            step_runner->advance();
        return true;
    }
    // Counting starts at 1 and goes up before the test, so a limit of 10 would allow nine looks.
    if (++current_try >= MAX_RETRIES) {
        log::warning("couldn't find element %s in time, stopping retries", research_uid);
        if (step_runner)
            step_runner->cleanup();
        return false;
    }
    // The timer holds the wait until it fires.
    timer = make<platform::ZRTimer>(TIMER_INTERVAL, false, [self = Ref<Wait>(this)] { self->_waitForPageLoad(); });
    return true;
}

} // namespace veldrane
