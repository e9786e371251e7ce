/*
 * Runs one scene that swaps between a list of research categories and the node tree of the chosen
 * one. A request to enter is parked in shared state, the scene is activated, and its overlays read
 * the building, category and node wanted from there. A tapped row or a short timer leads to
 * openCategory, which builds the page's view model; drawNodes then loads the tree, and
 * onNodesLoaded uses up the pending node. A guided flow's step runner, if present, advances on the
 * player's taps. Leaving the scene closes both overlays and drops the pending targets.
 */
#include "game/research/scene/ResearchTreeScene.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/core/tasks/StepRunner.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/views/View.h"
#include "game/alliance/ResearchDatabase.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/research/ResearchCategory.h"
#include "game/research/page/ResearchPageViewModel.h"
#include "game/research/scene/AnchoredResearchTopic.h"
#include "game/research/scene/ResearchSceneController.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace {

constexpr std::string_view kCategoryList = "building_research";
constexpr std::string_view kBottomBar = "research_bottom";

/// The list of categories over the tree; `visible` stays true while it shows.
class CategoryList final : public View {
public:
    // The view model shape that onLoad fills: a visibility flag and one "categories" row per
    // category, each with a name text.
    static ViewDeclaration Elements() { return {MVC::VISIBLE, {"categories", MVC::TABLE({{"name", MVC::TEXT}})}}; }

    void animateIn() { setShown(true); }
    void animateOut() { setShown(false); }
    /// Points at the category's row and waits for the player's tap.
    void highlightCategory(std::string_view uid) { _highlighted = std::string(uid); }
    const std::string& highlighted() const { return _highlighted; }

private:
    // Fills the list once, at load. Later returns to the list only flip its visibility through
    // animateIn, so the rows and their order stay as they were built here.
    void onLoad(const Value& params) override {
        _onPick = params["click_cb"_k];
        setShown(true);
        std::vector<const ResearchCategory*> categories;
        for (const auto& [uid, category] : ResearchCategory::GetAvailableByLocation("city"))
            categories.push_back(category);
        // Lower priority values come first, and the stable sort keeps the incoming order among
        // equals: priorities 2, 1, 2 give the 1, then the first 2, then the second 2.
        stableSort(categories,
                   [](const ResearchCategory* a, const ResearchCategory* b) { return a->priority() < b->priority(); });
        for (const ResearchCategory* category : categories) {
            const Ref<ViewModel> row = child("categories").insert();
            row->child("name").setText(category->getName());
            // The row passes its own uid to the callback given at load; if that parameter was no
            // function, a tap does nothing.
            row->onClick([this, uid = category->uid()] {
                if (_onPick.isFunction())
                    _onPick(uid);
            });
        }
    }
    void setShown(bool shown) { model().setVisible(shown); }

    Value _onPick;
    std::string _highlighted;
};

/// The bar below the tree.
class BottomBar final : public View {
public:
    static ViewDeclaration Elements() { return {MVC::VISIBLE}; }

    void animateIn(bool /*skip_animation*/) { model().setVisible(true); }
    // Without force, the bar hides only if the callback from its parameters says the tree is
    // showing, so the caller must hide the category list first. With no such callback, only force
    // hides it.
    void hideIfNotActive(bool force) {
        const Value showing = params()["is_tree_showing_func"_k];
        if (force || (showing.isFunction() && showing().truthy()))
            model().setVisible(false);
    }
};

// Yields null for a view model that has not been loaded or is already closed, so callers test the
// result instead of checking the model first.
template <class T> Ref<T> viewOf(const Ref<ViewModel>& model) {
    return model ? model->view<T>() : nullptr;
}

} // namespace

// One shared instance, which lets the static entry points leave a request before the scene begins
// and lets the scene's own methods read and clear it.
ResearchTreeScene::Targets& ResearchTreeScene::State() {
    return Runtime::get<Targets>();
}

ResearchTreeScene::ResearchTreeScene() : SkillTreeScene(std::string(SCENE_NAME)) {
    research_update_callback = makePageUpdateCallback([this] { updateTreeForNewUnlocks(); });
}

// Replaces both targets, so two empty arguments clear them. Given only a research uid, it looks up
// the category that holds it, because the tree cannot open without one; an unknown uid leaves the
// category empty and showCategoriesView then stays on the list.
void ResearchTreeScene::SetGotoOptions(std::string_view category_uid, std::string_view res_uid) {
    State().GotoCategory = std::string(category_uid);
    State().GotoUid = std::string(res_uid);
    if (category_uid.empty() && !res_uid.empty()) {
        const Research* research = Research::GetByUID(res_uid);
        State().GotoCategory = research ? research->getResearchCategoryUID() : std::string();
    }
}

// Does its work in a spawned task, so the string views are copied into strings that outlive the
// call. The request is dropped, with the shared state untouched, when no scene is active, when
// this scene is already active or when it has no instance.
void ResearchTreeScene::Open(const Value& research_building, std::shared_ptr<const SourceContext> source,
                             std::string_view category_uid, std::string_view res_uid, Ref<StepRunner> step_runner) {
    TaskScheduler::GetInstance().spawn(
        [building = research_building, source, category = std::string(category_uid), uid = std::string(res_uid),
         step_runner] {
            SceneManager& scenes = SceneManager::GetInstance();
            const Ref<SceneBase> active = scenes.getActiveScene();
            if (!active || active->getName() == SCENE_NAME)
                return;
            if (!GetInstance())
                return;
            State().PrevSceneName = active->getName();
            State().ResearchBuildingRef = building;
            // Two empty arguments are skipped so that targets set earlier through SetGotoOptions
            // survive.
            if (!category.empty() || !uid.empty())
                SetGotoOptions(category, uid);
            State().StepRunner = step_runner;
            State().SourceContext = source;
            // Activation comes after the state is filled, because the overlays read the building,
            // targets and runner from it as they load.
            scenes.setActiveScene(std::string(SCENE_NAME));
            TaskScheduler::GetInstance().yieldOnFrameTimeExceeded();
        },
        std::string(SCENE_NAME));
}

// Does nothing unless this scene is the active one, so a late callback cannot open a tree behind
// another scene.
void ResearchTreeScene::OpenCategory(std::string_view category_uid) {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (active && active->getName() == SCENE_NAME)
        if (const Ref<ResearchTreeScene> tree = GetInstance())
            tree->openCategory(category_uid);
}

void ResearchTreeScene::onBeginScene() {
    SkillTreeScene::onBeginScene();
    skip_ui_anim = true;
}

void ResearchTreeScene::loadOverlays() {
    SkillTreeScene::loadOverlays();
    showCategoriesView();
    showBottomView();
}

// Loads the list on first use and afterwards just shows it again, then restores the default title.
// If a known category is pending, a one-shot timer follows it up; otherwise the list waits for a
// tap.
void ResearchTreeScene::showCategoriesView() {
    if (!categories_view) {
        categories_view = PageView::Load(kCategoryList, {{"building", State().ResearchBuildingRef},
                                                         {"click_cb", Value::function([](Arguments arguments) {
                                                              // A call without an argument gives an empty uid. The
                                                              // category is opened before the runner advances, so
                                                              // the flow's next step starts with the tree already
                                                              // requested.
                                                              const std::string uid =
                                                                  arguments.size() ? arguments[0].text() : "";
                                                              OpenCategory(uid);
                                                              if (const Ref<StepRunner> runner = State().StepRunner)
                                                                  runner->advance();
                                                          })}});
    } else if (const Ref<CategoryList> list = viewOf<CategoryList>(categories_view)) {
        list->animateIn();
    }
    setTitle(true);
    const std::string target = State().GotoCategory;
    if (!target.empty() && ResearchCategory::GetByUID(target)) {
        // The timer holds the scene weakly and checks the list again when it fires, since the
        // scene may have ended during the delay.
        const Weak<ResearchTreeScene> weak = this;
        _gotoTimer = make<platform::ZRTimer>(kGotoCategoryDelay, false, [weak, target] {
            const Ref<ResearchTreeScene> self = weak.lock();
            if (!self || !self->categories_view)
                return;
            // In a guided flow the row is only pointed at, and the player's tap opens the category
            // and advances the runner. Without a runner the category opens by itself.
            if (State().StepRunner) {
                if (const Ref<CategoryList> list = viewOf<CategoryList>(self->categories_view))
                    list->highlightCategory(target);
            } else {
                OpenCategory(target);
            }
            // Cleared once used, so that coming back to the list does not jump into the same
            // category again. GotoUid is kept, as the tree still needs it.
            State().GotoCategory.clear();
            self->skip_ui_anim = false;
        });
    } else {
        skip_ui_anim = false;
    }
}

void ResearchTreeScene::hideCategoriesView() {
    if (const Ref<CategoryList> list = viewOf<CategoryList>(categories_view))
        list->animateOut();
}

void ResearchTreeScene::showBottomView() {
    if (!bottom_view) {
        // The scene holds the bar and the bar holds this callback, so a strong reference here
        // would form a cycle that keeps the scene alive.
        const Weak<ResearchTreeScene> weak = this;
        bottom_view = PageView::Load(kBottomBar, {{"building", State().ResearchBuildingRef},
                                                  {"is_tree_showing_func", Value::function([weak] {
                                                       const Ref<ResearchTreeScene> self = weak.lock();
                                                       return self && self->isTreeShowing();
                                                   })}});
    }
    if (const Ref<BottomBar> bar = viewOf<BottomBar>(bottom_view))
        bar->animateIn(skip_ui_anim);
}

void ResearchTreeScene::hideBottomView(bool force_hide) {
    if (const Ref<BottomBar> bar = viewOf<BottomBar>(bottom_view))
        bar->hideIfNotActive(force_hide);
}

// The list's visibility is the only record of which half is up: the tree counts as showing when
// the list exists but is hidden. Before the list is loaded the answer is false.
bool ResearchTreeScene::isTreeShowing() const {
    return categories_view && !categories_view->get("visible"_k).truthy();
}

// An unknown uid returns early and leaves the list up. The category uid is stored first because
// drawNodes, getBgImage and setTitle all read it.
void ResearchTreeScene::openCategory(std::string_view uid) {
    const ResearchCategory* category = ResearchCategory::GetByUID(uid);
    if (!category)
        return;
    category_uid = std::string(uid);
    // Uses the context handed to Open, or the current hero and city if there was none.
    source_context =
        State().SourceContext
            ? State().SourceContext
            : std::make_shared<HeroesSourceContext>(std::vector<Ref<Hero>>{Hero::current()}, City::current());
    const Ref<ResearchPageViewModel> page =
        ResearchPageViewModel::GetInstance(*source_context, *category, {{"building", State().ResearchBuildingRef}});
    // The list must be hidden before the bar: the unforced hide asks isTreeShowing, which would
    // still be false while the list is visible, and the bar would stay.
    hideCategoriesView();
    hideBottomView(false);
    updatePageViewModel(page);
    const auto [image, key] = getBgImage();
    setSceneBg(image, key);
    setTitle(false);
}

void ResearchTreeScene::drawNodes() {
    const ResearchCategory* category = ResearchCategory::GetByUID(category_uid);
    // The second argument is true only when no node is waiting to be zoomed to. An unknown
    // category passes a null page.
    loadTreeFor(category ? ResearchPage::GetByUID(category->pageRef()) : nullptr, State().GotoUid.empty());
    // Removing the callback before adding it keeps a redraw of the same page from registering it
    // twice.
    _unregisterPageViewModelCallbacks(research_update_callback);
    _registerPageViewModelCallbacks(research_update_callback);
}

// The pending node can be zoomed to only now that the nodes exist. It is then cleared, so later
// loads do not zoom again.
void ResearchTreeScene::onNodesLoaded() {
    if (!State().GotoUid.empty())
        zoomToUid(State().GotoUid);
    State().GotoUid.clear();
    // Taken out of the state before the call, so it runs once and may itself set a new callback
    // without losing it.
    if (const std::function<void()> callback = std::exchange(State().GotoCallback, nullptr))
        callback();
}

void ResearchTreeScene::onNodeTap(const Ref<NodeViewModel>& view_model) {
    SkillTreeScene::onNodeTap(view_model);
    // A forced uid replaces the tapped node for a single tap and is emptied as it is read. With no
    // forced uid and a null node the target is empty.
    const std::string target = !State().ForceTapUid.empty() ? std::exchange(State().ForceTapUid, {})
                               : view_model                 ? view_model->uid
                                                            : std::string();
    if (Research::GetByUID(target) && page_view_model)
        openResearchPopup(static_cast<ResearchPageViewModel&>(*page_view_model).getResearchViewModel(target));
    // The runner advances whether or not the tap opened a popup.
    if (const Ref<StepRunner> runner = State().StepRunner)
        runner->advance();
}

// Reads page_view_model without a check, so it must be set; onNodeTap tests it before calling. A
// missing rewards level is passed on as an empty value.
void ResearchTreeScene::openResearchPopup(const Ref<ResearchViewModel>& model) {
    if (!model || !model->research)
        return;
    PageView::LoadPopup(
        ResearchPageVariant::RESEARCH_DETAIL_RML.empty() ? std::string_view("research_popup_v3")
                                                         : ResearchPageVariant::RESEARCH_DETAIL_RML,
        {{"level", ResearchDatabase::GetLevel(model->research_uid)},
         {"research", model->research->values()},
         {"research_uid", model->research_uid},
         {"research_level", model->research_rewards_level ? Value(*model->research_rewards_level) : Value()},
         {"research_rewards", Counts::toValue(model->research_rewards)},
         {"params", static_cast<ResearchPageViewModel&>(*page_view_model).params}});
}

void ResearchTreeScene::updateTreeForNewUnlocks() {
    if (!page_view_model)
        return;
    // The view models are refreshed first, since updateNodes redraws from them.
    static_cast<ResearchPageViewModel&>(*page_view_model).updateAllNodeViewModels();
    updateNodes();
}

// Gives the background image and its colour key. Categories not named here, including an empty
// uid, get the economy pair; "research_alliance_combat" shares the war image with "red".
std::pair<std::string, std::string> ResearchTreeScene::getBgImage() const {
    if (category_uid == "research_technology")
        return {"research_bg_city.png", "blue"};
    if (category_uid == "research_combat" || category_uid == "research_alliance_combat")
        return {"research_bg_war.png", "red"};
    return {"research_bg_economy.png", "green"};
}

void ResearchTreeScene::setTitle(bool use_default) {
    if (use_default) {
        SkillTreeScene::setTitle(std::string(kDefaultTitle));
        return;
    }
    // An unknown category leaves the present title in place.
    if (const ResearchCategory* category = ResearchCategory::GetByUID(category_uid))
        SkillTreeScene::setTitle(category->getName());
}

// From the tree, back returns to the list within the scene; from the list, the base class decides.
bool ResearchTreeScene::onBackPressed() {
    if (!isTreeShowing())
        return SkillTreeScene::onBackPressed();
    showBottomView();
    showCategoriesView();
    // The press is taken: answering that it was not would go on to the prompt to leave the game.
    return false;
}

void ResearchTreeScene::onEndScene() {
    SkillTreeScene::onEndScene();
    skip_ui_anim = false;
    // Drops a goto that is still waiting, so it cannot fire after the scene has ended.
    _gotoTimer = platform::ScopedTimer();
    for (Ref<ViewModel>* view : {&bottom_view, &categories_view}) {
        // Each member is emptied before its view closes, so code reached from close() finds no
        // view, and the next visit loads new ones.
        if (const Ref<ViewModel> closing = std::exchange(*view, nullptr))
            closing->close();
    }
    // Detached from the state before cleanup, so nothing run by the cleanup can advance this
    // runner through it.
    if (const Ref<StepRunner> runner = std::exchange(State().StepRunner, nullptr))
        runner->cleanup();
    State().PrevSceneName.clear();
    State().GotoCategory.clear();
    State().GotoUid.clear();
    State().GotoCallback = nullptr;
    State().ForceTapUid.clear();
}

void ResearchTreeScene::_registerPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (page_view_model)
        static_cast<ResearchPageViewModel&>(*page_view_model).registerAllResearchUpdate(callback);
}

void ResearchTreeScene::_unregisterPageViewModelCallbacks(const PageUpdateCallback& callback) {
    if (page_view_model)
        static_cast<ResearchPageViewModel&>(*page_view_model).unregisterAllResearchUpdate(callback);
}

// Ties the two view classes to the names that PageView::Load is given above, so it has to run
// before the scene is first opened.
void ResearchTreeViews::Register() {
    MVCView::Register<CategoryList>(kCategoryList);
    MVCView::Register<BottomBar>(kBottomBar);
    SceneManager::RegisterManagedScene<ResearchTreeScene>();
}

} // namespace veldrane
