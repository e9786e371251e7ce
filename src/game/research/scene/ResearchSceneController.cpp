/*
 * Runs the scene that shows a research category as a tree of labelled nodes, with one instance
 * kept for alliance research and one for the other categories. A request first gets the page's
 * view model, then offers it to the kept controller and makes a new one if that one is gone or
 * refuses it. The anchored document carries the node labels and their effects, while the overlay
 * carries the timer bars, the fast-research button and the locked notice. Timer bars and button
 * add to the page's offset, so changes to them are followed by a height update.
 */
#include "game/research/scene/ResearchSceneController.h"

#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/ResearchDatabase.h"
#include "game/city/City.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/city/timers/Timer.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/quests/HightLightController.h"
#include "game/research/EmpireResearch.h"
#include "game/research/InstantResearchManager.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/page/ResearchPageHelper.h"
#include "game/research/page/ResearchPageViewModel.h"
#include "game/research/scene/AnchoredResearchTopic.h"
#include "game/research/scene/ResearchEffects.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"
#if !VELDRANE_STORE_BUILD
#include "game/devtools/AutomationService.h"
#endif

#include <algorithm>

namespace veldrane {

namespace {

// The overlay has two places for timer bars, so a third running research gets no bar of its own.
constexpr std::string_view kTimerContainers[] = {"research_timer_1", "research_timer_2"};
constexpr std::string_view kDefaultPopupView = "research_popup_v3";

std::shared_ptr<const SourceContext> currentSource() {
    return std::make_shared<HeroesSourceContext>(std::vector<Ref<Hero>>{Hero::current()}, City::current());
}

// A null document or an unknown id is passed over, so callers need not test for either.
void setHidden(const Ref<rml::Document>& document, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> element = document ? document->GetElementById(id) : nullptr)
        element->SetClass("hide", hidden);
}

// A start time of 0 counts as not set and falls back to starts, then to 0: with start_time 0 and
// starts 500, the result is 500. The record goes along as a reference, which keeps it alive while
// the timer entry exists.
ResearchPageHelper::RunningResearch runningOf(const EmpireResearch& record) {
    return {.research_id = record.research_id(),
            .start_time = record.start_time() ? record.start_time() : record.starts().value_or(0),
            .completion_time = record.completion_time(),
            .max_speedup_tier = record.getMaxSpeedupTier(),
            .record = Ref<SyncedData>(const_cast<EmpireResearch*>(&record))};
}

// Here the start time is taken as it stands, without the fallback used for city research.
ResearchPageHelper::RunningResearch runningOf(const AllianceResearch& record) {
    return {.research_id = record.research_id(),
            .start_time = record.start_time(),
            .completion_time = record.completion_time(),
            .max_speedup_tier = record.getMaxSpeedupTier(),
            .record = Ref<SyncedData>(const_cast<AllianceResearch*>(&record))};
}

/// The details that the popup's opener and the start-next-research button hand the details page.
Value detailsOf(const Research& research, const ResearchSceneController& controller) {
    return {{"uid", research.uid()},
            {"number", research.uid()},
            {"level", ResearchDatabase::GetLevel(research.uid())},
            {"top_image", ""},
            {"ability_uid", research.getAbilityUID() ? Value(*research.getAbilityUID()) : Value()},
            {"title", research.localizedName()},
            {"controller", Value(const_cast<ResearchSceneController*>(&controller))}};
}

} // namespace

// ResearchPage and its loader

ResearchContentLoader::ResearchContentLoader() {
    filename = "Research";
    log::info("constructed");
}

// An empty uid is answered with null without a lookup.
const NodePageRecord* ResearchContentLoader::_getNodeProgressionPage(std::string_view page_uid) const {
    return page_uid.empty() ? nullptr : ResearchPage::GetByUID(page_uid);
}

NodePageContents ResearchContentLoader::load(const std::string& file, std::string_view page_uid, const Vector3f& offset,
                                             const Vector3f& top_offset) {
    // The anchor travels through this member: _applyAdjustments sets it and load puts it into the
    // contents afterwards. It is cleared first, or a page for which no anchor is set would get the
    // one of the page loaded before it.
    instant_research_info.reset();
    NodePageContents contents = NodeProgressionContentLoader::load(file, page_uid, offset, top_offset);
    if (instant_research_info)
        contents.anchors[std::string(kInstantResearchAnchor)] = *instant_research_info;
    return contents;
}

NodeProgressionContentLoader::Corners ResearchContentLoader::_applyAdjustments(Corners corners) const {
    // The button gets a strip of 45 above the tree, centred between the left and right edges. With
    // left 100, right 500 and top 800, the anchor lies at (300, 845) and the top edge moves to
    // 845. The corner is raised before the base adjustments run, so they already work with the
    // larger area.
    if (GameFeatureProvince::isActive("InstantResearchFeature")) {
        const double centre = (corners.left_bottom.x + corners.top_right.x) / 2;
        instant_research_info = NodePageContents::Anchor{Vector3f(centre, corners.top_right.y, 0) + Vector3f(0, 45, 0)};
        corners.top_right = corners.top_right + Vector3f(0, 45, 0);
    }
    return NodeProgressionContentLoader::_applyAdjustments(corners);
}

// The instant-research button

AnchoredInstantResearchButton::AnchoredInstantResearchButton(std::string text, const ResearchCategory& researchCategory,
                                                             double percent, const AnchoredProps& anchor)
    : AnchoredButton(std::move(text), anchor), category(&researchCategory), percent_completed(percent) {}

// Gold marks a button that can be pressed while instant research is not unlocked yet. At 40
// percent in an open category without the unlock it is enabled and gold; at 100 percent it is
// disabled, and so not gold either.
AnchoredInstantResearchButton::ViewModel AnchoredInstantResearchButton::getViewModel() const {
    ViewModel model;
    model.visible = category->offersInstantResearch();
    model.disabled = category->isLocked() || percent_completed >= 100;
    model.is_gold = !InstantResearchManager::IsInstantResearchUnlocked() && !model.disabled;
    return model;
}

void AnchoredInstantResearchButton::formatTemplate(rml::Element& element) {
    AnchoredButton::formatTemplate(element);
    const ViewModel model = getViewModel();
    const Ref<rml::Element> button = element.GetElementById("anchored_btn");
    if (!button)
        return;
    button->SetClass("hidden", !model.visible);
    // The look and the blocking of clicks are switched together, so a grey button does not go on
    // taking presses.
    for (const std::string_view name : {"disabled_btn", "ignore-clicks", "grey_btn"})
        button->SetClass(name, model.disabled);
    button->SetAttribute("disabled", model.disabled ? "disabled" : "");
    button->SetClass("gold_btn", model.is_gold);
    // A disabled button also gets this class, since it is not gold.
    button->SetClass("navigation", !model.is_gold);
}

// ResearchSceneController

Ref<ResearchSceneController> ResearchSceneController::GetInstance(const SourceContext* source,
                                                                  const ResearchCategory& category,
                                                                  const Value& params) {
    const Ref<ResearchSceneController> controller = findOrMake(source, category, params);
#if !VELDRANE_STORE_BUILD
    // Tracking needs a setting that is really a boolean and true; a missing value or one of
    // another type leaves it off.
    if (const Value automation = ZRConfig::get("enable_automation_service"_k); automation.isBool() && automation)
        AutomationService::GetInstance().addTrackedObject("ResearchSceneController", controller);
#endif
    return controller;
}

Ref<ResearchSceneController> ResearchSceneController::findOrMake(const SourceContext* source,
                                                                 const ResearchCategory& category,
                                                                 const Value& params) {
    // Either source or fallback is set, not both, so the choice below dereferences the one that
    // exists.
    const std::shared_ptr<const SourceContext> fallback = source ? nullptr : currentSource();
    const Ref<ResearchPageViewModel> page =
        ResearchPageViewModel::GetInstance(source ? *source : *fallback, category, params);
    // The id depends on the kind of research and not on the category, so moving from one city
    // category to another can reuse the same controller.
    const std::string scene_id(page->is_alliance_research ? kAllianceSceneId : kSceneId);
    // A kept controller is reused if it still exists and accepts the new page. Otherwise control
    // falls through and the entry is overwritten by a new controller.
    if (const auto live = Instances().find(scene_id); live != Instances().end()) {
        if (const Ref<ResearchSceneController> controller = live->second.as<ResearchSceneController>();
            controller && controller->updatePageViewModel(page))
            return controller;
    }
    const Ref<ResearchSceneController> controller = make<ResearchSceneController>(scene_id);
    Instances()[scene_id] = controller;
    controller->updatePageViewModel(page);
    return controller;
}

void ResearchSceneController::init() {
    NodeProgressionSceneController::init();
    const Weak<ResearchSceneController> weak = this;
    // Rebuilds the timer bars when research data changes. The removal has to come first, because
    // _initTimers returns at once while the overlay is marked as having timers. The callback is
    // kept in a member so that the same object can be handed over for registering and for
    // unregistering.
    initTimersCb = makePageUpdateCallback([weak] {
        if (const Ref<ResearchSceneController> self = weak.lock()) {
            self->_removeTimers();
            self->_initTimers();
        }
    });
}

// Answers from the scene id, so it works before a page model is set.
bool ResearchSceneController::_showsAllianceResearch() const {
    return AllianceUtils::isAllianceResearchScene(scene_id);
}

// The promise is rejected with "not_opened" when no transition starts; otherwise it follows the
// transition and drops the state that it yields.
Promise<> ResearchSceneController::openPage(const std::string& page_uid, double percent) {
    const std::optional<FsmState::Transition> transition = open(page_uid, percent);
    if (!transition)
        return Promise<>::Reject({{"reason", "not_opened"}});
    return transition->next([](const Ref<FsmState>&) {});
}

// The cast is unchecked and the pointer is dereferenced, so callers must make sure first that
// page_view_model is set. A non-null category() proves the same.
ResearchPageViewModel& ResearchSceneController::researchPage() const {
    return static_cast<ResearchPageViewModel&>(*page_view_model);
}

const ResearchCategory* ResearchSceneController::category() const {
    return page_view_model ? researchPage().research_category : nullptr;
}

// Null until the renderer and its anchored renderable exist, so callers test the result before
// they use it.
Ref<rml::Document> ResearchSceneController::anchoredDocument() const {
    const Ref<DocumentRenderable> anchored =
        renderer ? renderer->getById<DocumentRenderable>("anchored_document") : nullptr;
    return anchored ? anchored->getDocument() : nullptr;
}

// The tree counts as covered while a popup is open or a document stacked on the scene is still
// loaded. Stack entries whose document has gone or been unloaded are ignored.
bool ResearchSceneController::isCovered() const {
    if (Popup::Count() > 0)
        return true;
    if (!replayable_scene)
        return false;
    return std::ranges::any_of(replayable_scene->getDocumentStack(), [](const auto& stacked) {
        const Ref<rml::Document> page = stacked.document.lock();
        return page && !page->IsUnloaded();
    });
}

Ref<rml::Document> ResearchSceneController::overlay() const {
    const Ref<DocumentRenderable> document = overlayDocument();
    return document ? document->getDocument() : nullptr;
}

std::optional<NodePageCategory> ResearchSceneController::_buildNodeCategory(const std::string& page_uid) {
    const ResearchCategory* found = ResearchCategory::GetByUID(page_uid);
    if (!found)
        return std::nullopt;
    return NodePageCategory{.scene_file = found->nonEmptyText("scene_file"_k),
                            .page_ref = found->nonEmptyText("page_ref"_k),
                            .display_name = found->getName()};
}

Ref<NodeProgressionContentLoader> ResearchSceneController::_buildContentLoader() {
    return make<ResearchContentLoader>();
}

void ResearchSceneController::_buildNodeGroup(const NodeTopic& topic) {
    const Weak<ResearchSceneController> weak = this;
    _addLabelNodeGroup(topic, topic_template,
                       make<AnchoredResearchTopic>(_labelProps(topic), topic.uid, page_view_model),
                       [weak, uid = topic.uid] {
                           // A click that arrives after the controller has gone does nothing.
                           if (const Ref<ResearchSceneController> self = weak.lock())
                               self->onClickResearchTopic(uid);
                       });
}

void ResearchSceneController::onClickResearchTopic(std::string_view uid) {
    if (!page_view_model)
        return;
    const Ref<ResearchViewModel> model = researchPage().getResearchViewModel(uid);
    // A hidden group opens nothing, yet the flicker on its label is still stopped at the end.
    if (model && model->group_state != GroupState::HIDDEN) {
        const Weak<ResearchSceneController> weak = this;
        const std::string id(uid);
        const auto instant = [weak](const Value& data) {
            if (const Ref<ResearchSceneController> self = weak.lock())
                self->research_instant_upgrade_callback(data);
        };
        // Once a normal upgrade has started, the bars are rebuilt so that the new research is
        // listed. The timer document is hidden even if the controller has gone meanwhile.
        const auto started = [weak] {
            if (const Ref<ResearchSceneController> self = weak.lock()) {
                self->_removeTimers();
                self->_initTimers();
            }
            Timer::hideDocument();
        };
        const auto important = [weak](std::string_view marked) {
            if (const Ref<ResearchSceneController> self = weak.lock())
                self->markImportant(marked);
        };
        const HeroesSourceContext source({Hero::current()}, City::current());
        OpenResearchTopic(source, uid, instant, model, std::nullopt, started, important, researchPage().params);
    }
    stopFlickerFromElement(anchoredDocument(), uid);
}

// Opens the popup for a research, or its details page directly, depending on the page variant. A
// null view model is built here from the source, and an absent awareness is replaced by the
// current setting. The callbacks may be empty, since each is tested before it is called.
void ResearchSceneController::OpenResearchTopic(const SourceContext& source, std::string_view uid,
                                                std::function<void(const Value&)> instant_upgrade_callback,
                                                Ref<ResearchViewModel> view_model, std::optional<bool> awareness,
                                                std::function<void()> normal_upgrade_callback,
                                                std::function<void(std::string_view)> ui_update_callback,
                                                const Value& params) {
    const Research* research = Research::GetByUID(uid);
    if (!research)
        return;
    const bool use_awareness = awareness.value_or(ResearchPageViewModel::UseResearchAwareness());
    if (!view_model)
        view_model = ResearchViewModel::Get(source.clone(), research->uid(), use_awareness, nullptr, nullptr);

    // The details page is given what holds when the player goes on from the popup.
    const auto openDetails = [uid = research->uid(), instant_upgrade_callback, normal_upgrade_callback, params] {
        // The definition and the record are looked up again by uid, because levels and queues may
        // have changed while the popup was open.
        const Research* definition = Research::GetByUID(uid);
        if (!definition)
            return;
        const std::optional<ResearchDatabase::Record> record = ResearchDatabase::Get(definition->id());
        Value details = {{"uid", uid},
                         {"number", uid},
                         {"level", ResearchDatabase::GetLevel(uid)},
                         {"top_image", ""},
                         {"ability_uid", definition->getAbilityUID() ? Value(*definition->getAbilityUID()) : Value()},
                         {"title", definition->localizedName()},
                         {"callback", scriptFunction([instant_upgrade_callback](const Value& data) {
                              if (instant_upgrade_callback)
                                  instant_upgrade_callback(data);
                          })},
                         {"research_callback", scriptFunction([normal_upgrade_callback] {
                              if (normal_upgrade_callback)
                                  normal_upgrade_callback();
                          })},
                         {"params", params}};
        if (record && record->starts > 0)
            details.set("researchInQueue", true);
        // A research at its top level counts as mastered here once nothing is running on it. With
        // a maximum of 10, level 10 at rest opens the mastered page, while level 10 with a record
        // still active opens the details page.
        const bool mastered = record && record->level >= Research::MaxLevelForResearch(uid) && !record->isActive();
        pushDocument(mastered ? "research_mastered.rml" : "research_details.rml", details);
        AudioEngine::GetInstance().playSound(Sounds::miscBtn);
    };
    const Value popup = {
        {"level", ResearchDatabase::GetLevel(research->uid())},
        {"research", research->values()},
        {"research_uid", research->uid()},
        {"research_rewards", Counts::toValue(view_model->research_rewards)},
        {"research_level", view_model->research_rewards_level ? Value(*view_model->research_rewards_level) : Value()},
        {"use_research_awareness", use_awareness},
        {"ui_callback", scriptFunction([ui_update_callback](const Value& marked) {
             if (ui_update_callback)
                 ui_update_callback(marked.text());
         })},
        {"params", params},
        {"callback", scriptFunction(openDetails)}};
    const std::optional<ResearchDatabase::Record> record = ResearchDatabase::Get(research->id());
    // Unlike the test in openDetails, this one does not ask whether the record is active. In the
    // full-page variant a research at its top level therefore still goes through the popup, and
    // the popup's callback then picks the page.
    const bool mastered = record && record->level >= Research::MaxLevelForResearch(research->uid());
    if (ResearchPageVariant::FULLPAGE_DETAILS && !mastered) {
        openDetails();
        return;
    }
    // A variant that names no view of its own gets the default popup.
    PageView::LoadPopup(ResearchPageVariant::RESEARCH_DETAIL_RML.empty() ? kDefaultPopupView
                                                                         : ResearchPageVariant::RESEARCH_DETAIL_RML,
                        popup);
}

// Goes straight to the details page without the popup. It hands over no research_callback, so
// starting a normal upgrade from here does not call the timer rebuild that onClickResearchTopic
// passes along; that is left to the update callbacks.
void ResearchSceneController::fast_research(std::string_view uid) {
    const Research* research = Research::GetByUID(uid);
    if (!research)
        return;
    Value details = detailsOf(*research, *this);
    details.set("doc", Value(anchoredDocument().get()));
    const Weak<ResearchSceneController> weak = this;
    details.set("callback", scriptFunction([weak](const Value& data) {
                    if (const Ref<ResearchSceneController> self = weak.lock())
                        self->research_instant_upgrade_callback(data);
                }));
    pushDocument("research_details.rml", details);
}

void ResearchSceneController::research_instant_upgrade_callback(const Value& data) {
    // This runs before the checks below, because the button has to change even when no effect can
    // be shown.
    _deferVIPUI(data);
    const Ref<rml::Document> document = anchoredDocument();
    const Research* research = Research::Get(data["id"_k].integer());
    if (!document || document->IsUnloaded() || !research || !ResearchPageVariant::InstantUpgradeEffect)
        return;
    // The attribute takes the result of the call, so it becomes false when the effect did not
    // start.
    if (const Ref<rml::Element> node = document->GetElementById(research->uid()))
        document->SetAttribute("playing_instant_upgrade_effect", ResearchEffects::showInstantUpgradeEffect(node));
}

// At most one node carries the mark: the icon of the matching node is shown and those of the
// others are hidden. A uid that matches no node therefore clears the mark. Nodes without a label
// or an icon are skipped.
void ResearchSceneController::markImportant(std::string_view uid) {
    const Ref<rml::Document> document = anchoredDocument();
    if (!document || document->IsUnloaded())
        return;
    for (const auto& [node, group] : node_groups) {
        const Ref<rml::Element> element = document->GetElementById(node);
        if (const Ref<rml::Element> icon = element ? element->GetElementById("important_icon") : nullptr)
            icon->SetClass("hide", node != uid);
    }
}

void ResearchSceneController::_registerPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (!page_view_model)
        return;
    researchPage().registerAllResearchUpdate(callback);
    researchPage().registerAllResearchUpdate(initTimersCb);
    // Timer bars can be filtered by building queue, so a change in the queues has to rebuild them
    // too. The listener holds the callback, which holds the controller weakly, and it lasts as
    // long as this member keeps the connection.
    _buildingQueueListener = CityBuildingQueue::_addClassListener([timers = initTimersCb] {
        if (timers)
            (*timers)();
    });
}

// Must run while the page model used for registering is still the current one, since the callbacks
// are taken off whatever model is set now. Emptying the member ends the queue listener.
void ResearchSceneController::_unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (!page_view_model)
        return;
    researchPage().unregisterAllResearchUpdate(callback);
    researchPage().unregisterAllResearchUpdate(initTimersCb);
    _buildingQueueListener = {};
}

void ResearchSceneController::_prepareAnchoredDocument() {
    if (const Ref<rml::Document> document = anchoredDocument()) {
        // The page scrolls to a node by moving its camera; a guidance that lights a node's label scrolls through it.
        document->GetScope().set("scrollToElement"_k, scope["scrollToElement"_k]);
        // The document holds its unload listener, so a strong reference in it would make the
        // document keep itself alive.
        const Weak<rml::Document> weak = document;
        _anchoredUnload = document->AddUnloadListener([weak] {
            if (const Ref<rml::Document> unloading = weak.lock())
                ResearchEffects::onunload(unloading);
        });
    }
}

void ResearchSceneController::_fullPopulateViewModelData(bool force_update) {
    NodeProgressionSceneController::_fullPopulateViewModelData(force_update);
    // The labels come after the page has loaded: a guidance that waits for one may look for it now.
    if (anchoredDocument())
        HightLightController::SendPostNotifForScroll(AnchorTemplateRml, "research_scene_anchored");
}

PageUpdateCallback ResearchSceneController::_getUnlockEffectMethod() {
    const Weak<ResearchSceneController> weak = this;
    return makePageUpdateCallback([weak] {
        if (const Ref<ResearchSceneController> self = weak.lock())
            self->playUnlockEffect();
    });
}

// Scrolls to the newly unlocked nodes first and starts the effects after the scroll has ended.
// Nothing happens without a page, a scroller or a new node.
void ResearchSceneController::playUnlockEffect() {
    if (!page_view_model || !renderer || !renderer->getScroller())
        return;
    const std::vector<std::string> uids =
        researchPage().getNewlyUnlockedResearchUids(ResearchPageVariant::UnlockEffect.always_show_effect);
    if (uids.empty())
        return;
    const NodeLayoutBoundary bounds = _getNodeGroupLayoutBoundary(uids);
    // With several new nodes the scroll goes to one end of the group: the lowest node or the
    // highest, as the variant says.
    const std::optional<NodeBoundaryEntry> target =
        ResearchPageVariant::UnlockEffect.scroll_to_lowest ? bounds.bottom : bounds.top;
    if (!target)
        return;
    // The height alone follows the node; sideways the view stays on the centre of the background,
    // or on 0 without one.
    const Vector3f position(bg_center ? bg_center->x : 0, target->world_top.y, 0);
    const Weak<ResearchSceneController> weak = this;
    renderer->getScroller()->scrollToAnimate(position).next([weak, uids](const Vector3f&) {
        // Labels far from where the page opened are drawn a little later, so each effect waits for its label; and
        // the effect waits for the popups and pages over the tree to close, since its sparkles would lie over them.
        TaskScheduler::GetInstance().spawn([weak, uids] {
            // Only looks at an uncovered tree count as tries, so a popup can stay open for any
            // length of time without using them up. With ten tries at 0.1 seconds apart, the
            // labels have about 0.9 seconds to appear, because the tenth look is not followed by a
            // wait.
            for (int tries = 0; tries <= ResearchEffects::kMaxRetries;) {
                // Controller and document are fetched anew on each pass, so the task ends after
                // the page has been closed.
                const Ref<ResearchSceneController> self = weak.lock();
                const Ref<rml::Document> document = self ? self->anchoredDocument() : nullptr;
                if (!document || document->IsUnloaded())
                    return;
                if (self->isCovered()) {
                    TaskScheduler::GetInstance().wait(ResearchEffects::kRetryInterval);
                    continue;
                }
                ++tries;
                const bool drawn = std::ranges::all_of(
                    uids, [&](const std::string& uid) { return bool(document->GetElementById(uid)); });
                // The effects start together once the labels are there. On the last try they are
                // started anyway, so one missing label does not cost the other nodes their effect.
                if (drawn || tries == ResearchEffects::kMaxRetries) {
                    for (const std::string& uid : uids)
                        ResearchEffects::PlayUnlockEffect(document, uid);
                    return;
                }
                TaskScheduler::GetInstance().wait(ResearchEffects::kRetryInterval);
            }
        });
    });
}

Ref<BasicRenderable> ResearchSceneController::_buildTipMessage() {
    if (!contents || !contents->tip)
        return {};
    return make<AnchoredTip>("research_tip", AnchoredProps{.world_top = contents->tip->world_top});
}

void ResearchSceneController::_prepareMainContent(const NodePageCategory& pageCategory) {
    // The base has to run first, since the anchors and the percentage are read after it.
    NodeProgressionSceneController::_prepareMainContent(pageCategory);
    const ResearchCategory* researchCategory = category();
    // Without contents this is an empty iterator that must not be compared. The test below checks
    // contents before it looks at the iterator, and checks the category before it calls
    // researchPage(), which needs a page model.
    const auto anchor = contents ? contents->anchors.find(ResearchContentLoader::kInstantResearchAnchor)
                                 : std::map<std::string, NodePageContents::Anchor, std::less<>>::const_iterator();
    if (!researchCategory || !contents || anchor == contents->anchors.end() || researchPage().is_alliance_research)
        return;
    const Ref<AnchoredInstantResearchButton> button =
        make<AnchoredInstantResearchButton>("instant_research_slider_button", *researchCategory, percent_completed,
                                            AnchoredProps{.world_top = anchor->second.world_top});
    // The click is bound on load, when the element made from the template can be looked up. The
    // handlers keep a plain pointer to the category, so the definition must outlive the button.
    button->bindEvent(BasicRenderable::EVENT::LOAD, [researchCategory](BasicRenderable& loaded) {
        const Ref<rml::Element> element = static_cast<AnchoredInstantResearchButton&>(loaded).getElement();
        const Ref<rml::Element> clickable = element ? element->GetElementById("anchored_btn") : nullptr;
        if (!clickable)
            return;
        clickable->BindEvent("click", [researchCategory](rml::Event&) {
            InstantResearchManager::OpenInstantResearchPage(researchCategory, researchCategory->getName());
        });
    });
    anchored_rml_renderables[std::string(ResearchContentLoader::kInstantResearchAnchor)] = button;
}

// A missing category and an empty image name both come back as no special background.
std::optional<std::string> ResearchSceneController::_getSpecialBackground() const {
    const ResearchCategory* researchCategory = category();
    const std::string image = researchCategory ? researchCategory->bgImage() : std::string();
    return image.empty() ? std::nullopt : std::optional(image);
}

// The overlay: timer bars, the start-next-research button and the locked notice.

namespace {

// Lists the researches in progress. For an alliance page the building filter has no effect; for a
// city it applies only if the caller asks for it and the feature is on.
std::vector<ResearchPageHelper::RunningResearch> init_research_timer(const ResearchPageViewModel& page,
                                                                     bool filterBuilding) {
    std::vector<ResearchPageHelper::RunningResearch> listed;
    if (page.is_alliance_research) {
        for (const Ref<AllianceResearch>& record : AllianceResearchUtils::getAllResearchesInProgress())
            listed.push_back(runningOf(*record));
        return listed;
    }
    const Ref<City> city = City::current();
    if (!city)
        return listed;
    const bool onePerBuilding = filterBuilding && GameFeatureProvince::isActive("OneTimerPerBuildingFeature");
    // Without a building in the page parameters the id is 0, and the filter then keeps just the
    // records whose queue has building id 0.
    const int building =
        page.params["building"_k].isPresent() ? page.params["building"_k]["building_id"_k].integer() : 0;
    for (const Ref<EmpireResearch>& record : city->getAllResearchesInProgress()) {
        if (onePerBuilding) {
            const Ref<CityBuildingQueue> queue = CityBuildingQueue::GetQueueForAction(*city, *record);
            // A record without a queue cannot be matched to a building and is left out.
            if (!queue || queue->building_id() != building)
                continue;
        }
        listed.push_back(runningOf(*record));
    }
    return listed;
}

} // namespace

void ResearchSceneController::_initTimers() {
    const Ref<rml::Document> document = overlay();
    // The research_timers mark in the document's data prevents a second set of bars, so a rebuild
    // has to call _removeTimers first.
    if (!document || !page_view_model || document->GetData()["research_timers"_k].truthy())
        return;
    // Both places are hidden first, so that a bar from an earlier set does not stay visible when
    // fewer researches are running now.
    for (const std::string_view container : kTimerContainers)
        setHidden(document, container, true);
    const std::vector<ResearchPageHelper::RunningResearch> listed = init_research_timer(researchPage(), true);
    std::vector<std::string> containers;
    // One container is taken for each research until the places run out: one research gives one
    // container, three give two.
    for (std::size_t index = 0; index < listed.size() && index < std::size(kTimerContainers); ++index)
        containers.emplace_back(kTimerContainers[index]);
    std::vector<ResearchPageHelper::TimebarParam> config = ResearchPageHelper::CreateTimebarDefaultParams(containers);
    if (researchPage().is_alliance_research) {
        const bool speedups = GameFeatureProvince::isActive("AllianceResearchSpeedupFeature");
        for (ResearchPageHelper::TimebarParam& param : config) {
            // Alliance research offers no help, and offers speedups only while their feature is
            // active.
            param.hide_help = true;
            param.hide_speedup = !speedups;
        }
    }
    ResearchPageHelper::InitResearchTimers(document, listed, config);
    // The mark is added to the data already there, so other entries survive; data that is not a
    // table is replaced by a fresh one. The mark is set even when no research is running.
    Value data = document->GetData().isTable() ? document->GetData() : Value::map();
    data.set("research_timers", true);
    document->SetData(data);
    _updateHeight();
}

void ResearchSceneController::_removeTimers() {
    if (const Ref<rml::Document> document = renderer ? overlay() : nullptr) {
        // No mark means no bars to take down, and the height is left as it is.
        if (!document->GetData()["research_timers"_k].truthy())
            return;
        // The timers are ended before the mark is cleared, since a cleared mark lets _initTimers
        // build new ones.
        ResearchPageHelper::DeinitResearchTimers(document);
        Value data = document->GetData();
        data.set("research_timers", false);
        document->SetData(data);
    }
    _updateHeight();
}

Vector3f ResearchSceneController::_calculateOffset() const {
    double y = 0;
    const Ref<rml::Document> document = overlay();
    if (document && page_view_model && document->GetData()["research_timers"_k].truthy()) {
        // A research counts only while its completion time is still ahead of the server time. One
        // that has run out but is still listed adds no height.
        for (const ResearchPageHelper::RunningResearch& running : init_research_timer(researchPage(), false))
            y += running.completion_time > serverTime() ? ResearchPageHelper::ResearchTimers::TIMER_HEIGHT : 0;
    }
    if (fast_research_button)
        y += kFastResearchButtonHeight;
    return Vector3f(0, y, 0) + NodeProgressionSceneController::_calculateOffset();
}

// Sets up the button that starts the next research. It is shown only when both features are active
// and the city has both bonuses; otherwise it is hidden. It needs the overlay's button and a page
// model, and without them it leaves things as they are.
void ResearchSceneController::_initVIPUI() {
    const Ref<rml::Document> document = overlay();
    const Ref<rml::Element> button = document ? document->GetElementById("fast_research_btn") : nullptr;
    const Ref<City> city = City::current();
    if (!button || !page_view_model)
        return;
    const bool offered = GameFeatureProvince::isActive("VIPNextResearchFeature") &&
                         GameFeatureProvince::isActive("ResearchAwarenessFeature") && city &&
                         city->getBonusValue("vip_next_research_unlock") > 0 &&
                         city->getCityBonus("research_awareness") > 0;
    if (!offered) {
        button->SetClass("hide", true);
        return;
    }
    button->SetClass("hide", false);
    const auto [candidates, state] = researchPage().getAvailableResearchViewModels();
    const Ref<rml::Element> label = button->GetElementById("btn_text");
    const Weak<ResearchSceneController> weak = this;
    // With nothing left to research, the button stays visible but is greyed out, and a press does
    // nothing.
    if (candidates.empty()) {
        if (label)
            label->SetInnerText(localize("all_research_complete"));
        button->BindEvent("click", [](rml::Event&) {});
    } else {
        // The state decides the text alone. With candidates whose prerequisites are not met, the
        // button says so but still opens the details page.
        if (label)
            label->SetInnerText(localize(state == ResearchViewModel::AwarenessState::READY ? "start_next_research"
                                                                                           : "prereqs_not_met"));
        button->BindEvent("click", [weak](rml::Event&) {
            if (const Ref<ResearchSceneController> self = weak.lock())
                self->onFastResearch();
        });
    }
    button->SetClass("disabled_btn", candidates.empty());
    button->SetClass("gold_btn", !candidates.empty());
    // The flag is set before the height is updated, because _calculateOffset reads it to add the
    // button's height.
    fast_research_button = true;
    _updateHeight();
}

void ResearchSceneController::onFastResearch() {
    if (!page_view_model)
        return;
    // The candidates are fetched again on the press, as they may have changed since the button was
    // set up. The first one with a definition for its next level is opened: a research at level 3
    // needs one for level 4. A candidate without it is logged and passed over.
    for (const Ref<ResearchViewModel>& candidate : researchPage().getAvailableResearchViewModels().first) {
        const int next = ResearchDatabase::GetLevel(candidate->research_uid) + 1;
        if (Research::GetLevel(candidate->research_uid, next).exists()) {
            fast_research(candidate->research_uid);
            return;
        }
        log::critical("Unable to get research definition for %s, %s", candidate->research_uid, next);
    }
}

// Shows the button as busy while an upgrade has been reported but the stored record has not caught
// up. If the data says level 5 and the record says 4, or there is no record, the button is greyed
// out; at a recorded level 5 it stays as it is. Data without an id or a level is ignored.
void ResearchSceneController::_deferVIPUI(const Value& data) {
    if (!fast_research_button || !data.isTable() || data["id"_k].isAbsent() || data["level"_k].isAbsent())
        return;
    const std::optional<ResearchDatabase::Record> record = ResearchDatabase::Get(data["id"_k].integer());
    if (record && record->level >= data["level"_k].integer())
        return;
    const Ref<rml::Document> document = overlay();
    const Ref<rml::Element> button = document ? document->GetElementById("fast_research_btn") : nullptr;
    if (!button)
        return;
    button->SetClass("disabled_btn", true);
    button->SetClass("gold_btn", false);
    button->BindEvent("click", [](rml::Event&) {});
    if (const Ref<rml::Element> label = button->GetElementById("btn_text"))
        label->SetInnerText(localize("researching_text"));
}

// The height changes only if the button was counted before, but the element is hidden in either
// case.
void ResearchSceneController::_removeVIPUI() {
    if (fast_research_button) {
        fast_research_button = false;
        _updateHeight();
    }
    setHidden(overlay(), "fast_research_btn", true);
}

// Fills the locked notice after the base has prepared the overlay. The notice appears only if the
// requirements were checked and one of them failed.
void ResearchSceneController::_prepareOverlayDocument(const NodePageCategory& pageCategory) {
    NodeProgressionSceneController::_prepareOverlayDocument(pageCategory);
    const Ref<rml::Document> document = overlay();
    const ResearchCategory* researchCategory = category();
    if (!document || !researchCategory)
        return;
    const Ref<User> user = User::current();
    const double since = researchCategory->time();
    std::optional<RequirementResult> result;
    // Requirements are checked only for a category whose time lies before the player's install
    // time. With an install time of 200, a time of 100 is checked and a time of 300 is not; a time
    // of 0 counts as none, and without a user there is no check.
    if (since != 0 && user && since < user->install_ts())
        result = researchCategory->checkRequirements();
    if (!result || !result->failure) {
        setHidden(document, "locked_div", true);
        return;
    }
    setHidden(document, "locked_tip", false);
    if (const Ref<rml::Element> text = document->GetElementById("locked_text")) {
        Markup lines;
        // The lines are joined into one text and set before the notice is shown, so it does not
        // appear with old content.
        for (const Markup& line : Research::GetRequirementsRML(*result))
            lines += line;
        text->SetInnerRML(lines);
    }
    setHidden(document, "locked_div", false);
}

} // namespace veldrane
