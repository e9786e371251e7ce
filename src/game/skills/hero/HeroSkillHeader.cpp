/*
 * Keeps one header per hero skill source and opens the skill page that a tab or caller picks.
 * switchType looks up an action by type and section; the action's openPage fetches a page view
 * model and hands it to the one scene controller that the headers share. The header's view model
 * reports back through hooks: starting shows the document, stopping hides it, a data change
 * redraws it, and closing ends in onClosed. That teardown drops the actions and the view model but
 * leaves the header registered, and reset builds them again at the next use.
 */
#include "game/skills/hero/HeroSkillHeader.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/views/PageView.h"
#include "game/city/Empire.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/roster/MultiHeroCellHelper.h"
#include "game/military/heroes/screens/HeroXpBarManager.h"
#include "game/military/marches/Army.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillPurchaseControllers.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "platform/rml/Document.h"
#include "platform/rml/Event.h"

#include <algorithm>

#include <fmt/core.h>

namespace veldrane {

namespace {

// State shared by the headers. Headers and their view models are keyed by the same source id,
// while the single controller means that one hero skill page scene is tracked at a time, whichever
// header opened it.
struct HeroSkillHeaders {
    std::map<std::string, Ref<HeroSkillHeader>, std::less<>> headers;
    std::map<std::string, Ref<HeroSkillHeaderViewModel>, std::less<>> view_models;
    Ref<HeroSkillSceneController> controller;
};

HeroSkillHeaders& registry() {
    return Runtime::get<HeroSkillHeaders>();
}

bool sectionsShown() {
    return GameFeatureProvince::isActive("HeroSkillSectionFeature");
}

// The id under which addTabs creates a tab and formatTabs and setupFreezeAction find it again: a
// type "War" gives "war_skill_tab".
std::string tabId(std::string_view type) {
    return strings::lower(type) + "_skill_tab";
}

// Accepts a null document, and setClass and setText skip a null element. Callers can therefore
// format before the document is loaded or when its markup lacks the id.
Ref<rml::Element> byId(const Ref<rml::Document>& doc, std::string_view id) {
    return doc ? doc->GetElementById(id) : nullptr;
}

void setClass(const Ref<rml::Document>& doc, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = byId(doc, id))
        element->SetClass(name, on);
}

void setText(const Ref<rml::Document>& doc, std::string_view id, const std::string& text) {
    if (const Ref<rml::Element> element = byId(doc, id))
        element->SetInnerText(text);
}

/// Whether the hero shown belongs to the player.
bool ownedByPlayer(const Hero& hero) {
    // Without a current empire the hero counts as not owned.
    const Ref<Empire> empire = Empire::current();
    return empire && empire->number("user_id"_k) == hero.user_id();
}

} // namespace

// Variant

HeroSkillHeaderVariant::Settings& HeroSkillHeaderVariant::settings() {
    return Runtime::get<Settings>();
}

// Tests the same feature as should_show_cell with the opposite result, so the header shows either
// the experience bar or the hero cell.
bool HeroSkillHeaderVariant::SHOW_XP() {
    return !GameFeatureProvince::isActive("MultiHeroFeature");
}

bool HeroSkillHeaderVariant::should_show_cell() {
    return GameFeatureProvince::isActive("MultiHeroFeature");
}

// 100 for the cell alone, 150 when skill presets are available and their row needs room.
double HeroSkillHeaderVariant::get_cell_height() {
    return 100 + (HeroSkillPreset::CanPresetSkill() ? 50 : 0);
}

// The header's view model

std::map<std::string, Ref<HeroSkillHeaderViewModel>, std::less<>>& HeroSkillHeaderViewModel::Instances() {
    return registry().view_models;
}

// The hooks are used just when the view model is created; a cached one keeps those it was made
// with. cleanup removes the cache entry, so that the next call takes fresh hooks.
Ref<HeroSkillHeaderViewModel> HeroSkillHeaderViewModel::GetInstance(const HeroSkillPageSource& source, Hooks hooks) {
    Ref<HeroSkillHeaderViewModel>& cached = Instances()[HeroSkillViewModel::GetId(source)];
    if (!cached)
        cached = make<HeroSkillHeaderViewModel>(source, std::move(hooks));
    return cached;
}

HeroSkillHeaderViewModel::HeroSkillHeaderViewModel(HeroSkillPageSource pageSource, Hooks pageHooks)
    : source(std::move(pageSource)), hooks(std::move(pageHooks)) {}

// An empty list means that no tabs are drawn, which is also the answer while the section feature
// is on. The types keep the order of the categories.
std::vector<std::string> HeroSkillHeaderViewModel::getTabs() const {
    std::vector<std::string> tabs;
    if (sectionsShown())
        return tabs;
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
        if (canShowSkillUI(category->type_id()))
            tabs.push_back(category->type());
    }
    return tabs;
}

// A page of a skill or hero preset adds a second condition: a type that can be shown but not
// preset has a tab on the learned tree and none on the preset's page.
bool HeroSkillHeaderViewModel::canShowSkillUI(int skill_type) const {
    if (!BoundHeroSkill::CanShowSkillType(skill_type))
        return false;
    return !(source.skill_preset_slot || source.hero_preset) || BoundHeroSkill::CanPreset(skill_type);
}

// Nothing is returned while sections are shown, and the caller then leaves the bar as it is.
// Otherwise the banner takes the place of the presets for an ascended or unknown category that
// cannot be preset. An unknown category is asked about as type id 0.
std::optional<HeroSkillHeaderViewModel::PresetBar>
HeroSkillHeaderViewModel::getPresetBar(std::string_view skill_type_str) const {
    if (sectionsShown())
        return std::nullopt;
    const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(skill_type_str);
    const int typeId = category ? category->type_id() : 0;
    PresetBar bar;
    bar.banner = (!category || category->isAscended()) && !BoundHeroSkill::CanPreset(typeId);
    const std::string image = category ? category->text("skill_tree_banner_img"_k) : std::string();
    bar.banner_image = image.empty() ? "ascended_hero_banner.png" : image;
    return bar;
}

std::string HeroSkillHeaderViewModel::getPoints(std::string_view skill_type_str) const {
    // An inactive hero gets this message in place of a count, whatever the skill type.
    if (source.hero && !source.hero->isActive())
        return localize("dungeon_hero_unavailable_title");
    // A negative balance is shown as 0: -3 available points read as 0, and 4 stay 4.
    const double points = std::max(0.0, HeroSkillPageViewModel::GetAvailablePoints(skill_type_str, source));
    // The hero type has a text key of its own; others derive theirs from the type in lower case,
    // so "War" looks up "war_skill_point".
    const std::string title = skill_type_str.empty() ? std::string()
                              : skill_type_str == BoundHeroSkill::kStrTypeHero
                                  ? localize("heroskilldetails_skill_points")
                                  : localize(strings::lower(skill_type_str) + "_skill_point");
    return fmt::format("{} {}", title, comma_format(points));
}

HeroSkillHeaderViewModel::XpBar HeroSkillHeaderViewModel::getXpBar() const {
    return {HeroSkillHeaderVariant::SHOW_XP(), source.override_hero ? source.override_hero : source.hero};
}

// The override hero takes precedence over the source's own, and ownership is judged on the hero
// actually shown. The data stays empty when the cell is hidden, when there is no hero, or when an
// owned hero has no definition; setupHeroCell tests for that before binding.
HeroSkillHeaderViewModel::HeroCell HeroSkillHeaderViewModel::getHeroCell() const {
    const Ref<Hero>& shown = source.override_hero ? source.override_hero : source.hero;
    HeroCell cell{HeroSkillHeaderVariant::should_show_cell(), shown, shown && ownedByPlayer(*shown), {}};
    if (!cell.show || !shown)
        return cell;
    // The skill tree's form of the roster cell: the player's hero of that kind, or the other player's hero.
    const Value treeDetail = true;
    if (!cell.owned)
        cell.data = MultiHeroCellHelper::GetBindDataForUnownedHeroDefinition(shown, treeDetail).toValue();
    else if (const CustomHeroDefinition* definition = CustomHeroDefinition::Get(shown->id()))
        cell.data = MultiHeroCellHelper::GetBindDataForOwnedHeroDefinition(*definition, treeDetail).toValue();
    return cell;
}

// Pages are cached by type, section and source, so going back to a tab finds the same view model
// until cleanup empties the map. The page gets a weak reference to this object, because this
// object owns the page and a strong one would form a cycle.
Ref<HeroSkillPageViewModel> HeroSkillHeaderViewModel::getPageViewModel(const std::string& skill_type_str,
                                                                       const HeroSkillSection* section) {
    const std::string id = HeroSkillPageViewModel::GetId(skill_type_str, section, source);
    Ref<HeroSkillPageViewModel>& page = page_view_models[id];
    if (!page)
        page = make<HeroSkillPageViewModel>(skill_type_str, section, source, hooks.on_closed, Weak(this));
    return page;
}

// Can be called repeatedly: _listening keeps the subscriptions from being added twice, while
// on_start runs at each call. Without an on_hero_updated hook nothing is subscribed.
void HeroSkillHeaderViewModel::start() {
    if (hooks.on_hero_updated && !_listening) {
        _listening = true;
        const auto updated = guard([this] {
            if (hooks.on_hero_updated)
                hooks.on_hero_updated();
        });
        // An override hero of another user does not change with the player's own heroes, armies or
        // ascended levels, so those classes are left out. An override with no source hero beside
        // it counts as foreign too.
        const bool own =
            !source.override_hero || (source.hero && source.hero->user_id() == source.override_hero->user_id());
        if (own) {
            _listeners += Hero::_addClassListener(updated);
            _listeners += Army::_addClassListener(updated);
            _listeners += HeroAscendedLevel::_addClassListener(updated);
        }
        if (source.skill_preset_slot)
            _listeners += HeroSkillPreset::_addClassListener(updated);
        if (source.hero_preset)
            _listeners += HeroPreset::_addClassListener(updated);
        _listeners += BoundHeroSkill::_addClassListener(updated);
    }
    if (hooks.on_start)
        hooks.on_start();
}

// Clearing _listening along with the listeners lets a later start subscribe again.
void HeroSkillHeaderViewModel::stop() {
    _listeners.clear();
    _listening = false;
    if (hooks.on_stop)
        hooks.on_stop();
}

void HeroSkillHeaderViewModel::freezeAction() {
    if (hooks.on_freeze_action)
        hooks.on_freeze_action();
}

void HeroSkillHeaderViewModel::unfreezeAction() {
    if (hooks.on_unfreeze_action)
        hooks.on_unfreeze_action();
}

void HeroSkillHeaderViewModel::cleanup() {
    // The map is emptied before the pages are cleaned up, so a page that calls back into this
    // object meets an empty map instead of one being iterated.
    const auto pages = std::exchange(page_view_models, {});
    for (const auto& [id, page] : pages)
        page->cleanup();
    _listeners.clear();
    _listening = false;
    // Comes last because the cache may hold the final reference. HeroSkillHeader::cleanup keeps
    // its own reference across the call for the same reason.
    Instances().erase(getId());
}

// The header

Ref<HeroSkillHeader> HeroSkillHeader::GetInstance(const HeroSkillPageSource& source) {
    Ref<HeroSkillHeader>& header = registry().headers[HeroSkillViewModel::GetId(source)];
    if (!header)
        header = make<HeroSkillHeader>(source);
    return header;
}

Ref<HeroSkillSceneController>& HeroSkillHeader::page_controller() {
    return registry().controller;
}

HeroSkillHeader::HeroSkillHeader(HeroSkillPageSource pageSource)
    : source(std::move(pageSource)), hero_data_info(make<Watcher>()) {}

// Entry point for opening the header at a type; an empty type means the hero type. With try_open,
// a header that is not closed and already stands at that type is left alone. Other headers are
// hidden first, since their documents would otherwise stay visible beside this one.
void HeroSkillHeader::show(std::string_view type, bool try_open) {
    const std::string shown = type.empty() ? std::string(BoundHeroSkill::kStrTypeHero) : std::string(type);
    if (!closed && try_open && shown == skill_type_str)
        return;
    for (const auto& [id, other] : registry().headers) {
        if (other.get() != this)
            other->hide();
    }
    skill_type_str = shown;
    reset(false);
    closed = false;
    // The skill list document opens in place of a tree when sections are on and the hero names no
    // page of its own, or when the banner menu is on. No action runs in that case; a tree then
    // needs its own call to switchType.
    if ((sectionsShown() && getDefaultSkillPage().empty()) || hero_banner_skill_list::banner_skill_tree_menu) {
        pushDocument("hero_skill_list.rml",
                     {{"skill_type_str", shown},
                      {"hero", source.hero},
                      {"skill_preset_slot", source.skill_preset_slot ? Value(*source.skill_preset_slot) : Value()},
                      {"hero_preset", source.hero_preset},
                      {"override_hero", source.override_hero}});
        return;
    }
    switchType(shown);
}

void HeroSkillHeader::switchType(std::string_view type, std::string_view section_uid, std::string_view tree_type,
                                 bool is_skill_specific_type) {
    // reset registers actions just when there are none. Dropping them here makes showDoc register
    // them again under the categories' own types; otherwise keys made for the banner menu, which
    // carry the hero type, would remain and the lookup below could miss.
    if (is_skill_specific_type)
        cleanup();
    closed = false;
    showDoc(is_skill_specific_type);
    skill_type_str = std::string(type);
    skill_section_uid = std::string(section_uid);
    hero_skill_type = std::string(tree_type);
    // showDoc ran before the new type was stored, so the points it drew belong to the previous one
    // and are drawn again here.
    formatPoints();
    // Has to be built just as _registerActions builds it. Type "War" without a section gives
    // "Warnil", and with section "s1" it gives "Wars1". A key without an action opens no page.
    const std::string key = skill_type_str + (section_uid.empty() ? std::string("nil") : std::string(section_uid));
    if (const auto action = actions.find(key); action != actions.end()) {
        // The action may close this header, which empties the actions.
        const std::function<void()> run = action->second;
        run();
    }
    // The action may have closed the document or loaded it, so doc is read afresh here and can be
    // null.
    setClass(doc, "skill_tree_info", "hide", !HeroSkillHeaderVariant::show_skill_tree_info());
    HeroSkillHeaderVariant::init_skill_tree_info(*hero_data_info, skill_section_uid, hero_skill_type, source.hero.get(),
                                                 doc.get());
}

// Creates the view model on first use or after cleanup. The hooks capture a weak reference because
// the header owns the view model and the view model stores the hooks; strong captures would keep
// both alive for good.
Ref<HeroSkillHeaderViewModel> HeroSkillHeader::getViewModel() {
    if (!view_model) {
        const Weak<HeroSkillHeader> weak = this;
        // Wraps a step without arguments. The hooks that pass an argument are written out below.
        const auto call = [weak](void (HeroSkillHeader::*step)()) {
            return [weak, step] {
                if (const Ref<HeroSkillHeader> self = weak.lock())
                    ((*self).*step)();
            };
        };
        HeroSkillHeaderViewModel::Hooks hooks;
        hooks.on_closed = [weak] {
            // False because the page is already closing by itself, so its controller must not be
            // told to close again.
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->onClosed(false);
        };
        hooks.on_hero_updated = call(&HeroSkillHeader::onHeroUpdated);
        hooks.on_start = [weak] {
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->showDoc(false);
        };
        // Hides the document instead of closing it, so that the next start can show the same one.
        hooks.on_stop = call(&HeroSkillHeader::hide);
        hooks.on_freeze_action = [weak] {
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->setupFreezeAction(true);
        };
        hooks.on_unfreeze_action = [weak] {
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->setupFreezeAction(false);
        };
        view_model = HeroSkillHeaderViewModel::GetInstance(source, std::move(hooks));
    }
    return view_model;
}

// The flag has an effect only while no actions are registered, which is why switchType calls
// cleanup before passing true.
void HeroSkillHeader::reset(bool is_skill_specific_type) {
    getViewModel();
    if (actions.empty())
        _registerActions(is_skill_specific_type);
}

void HeroSkillHeader::_registerActions(bool is_skill_specific_type) {
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
        // With the banner menu on, and no specific type asked for, the categories share the hero
        // type. Their keys then coincide, and the contains tests below let the first registration
        // win without logging an error.
        const std::string type = is_skill_specific_type || !hero_banner_skill_list::banner_skill_tree_menu
                                     ? category->type()
                                     : std::string(BoundHeroSkill::kStrTypeHero);
        const std::string plain = type + "nil";
        if (!actions.contains(plain))
            _registerAction(plain, [this, plain, type] { openPage(plain, type, nullptr); });
        // The section uids are the keys of this table; the numbers beside them are not needed.
        // Section pointers are looked up once and kept in the actions.
        for (const auto& [sectionUid, unused] : category->counts(HeroSkillCategory::kSectionsField)) {
            const std::string key = type + sectionUid;
            const HeroSkillSection* section = HeroSkillSection::GetByUID(sectionUid);
            if (!actions.contains(key))
                _registerAction(key, [this, key, type, section] { openPage(key, type, section); });
        }
    }
}

// Refuses a duplicate key and leaves the existing action in place.
bool HeroSkillHeader::_registerAction(const std::string& key, std::function<void()> action) {
    if (actions.contains(key)) {
        log::error("id(%s) already has registered action", key);
        return false;
    }
    actions[key] = std::move(action);
    return true;
}

void HeroSkillHeader::openPage(std::string key, std::string type, const HeroSkillSection* section) {
    // Closing the previous page calls onClosed on a header in the middle of this loop, so a
    // reference is held until the function returns.
    const Ref<HeroSkillHeader> keep = this;
    // Two attempts cover a switch of pages. On the first, a controller with another page refuses
    // the update, and the closing clears the shared controller and this header's view model. The
    // second then finds neither, creates both and opens. If that one is refused too, the loop ends
    // without opening.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Ref<HeroSkillPageViewModel> page = getViewModel()->getPageViewModel(type, section);
        // Refers to the registry's slot, which onClosed sets to null; the copy taken below keeps
        // the controller alive through the calls made on it.
        Ref<HeroSkillSceneController>& shared = page_controller();
        if (!shared)
            shared = make<HeroSkillSceneController>(std::string(HeroSkillSceneController::kSceneId));
        const Ref<HeroSkillSceneController> controller = shared;
        // A controller that shows another page closes it first, which closes this header too; the page then opens
        // afresh with a new controller and view model.
        if (!controller->updatePageViewModel(page)) {
            closed = false;
            continue;
        }
        // A page that failed to open still leaves a view model, actions and a controller behind.
        // True makes onClosed close that controller as well.
        if (!controller->open(key, 0))
            onClosed(true);
        return;
    }
}

// Leaves doc null while no scene exists, as on the first call from switchType before openPage has
// made a controller. The on_start hook calls this again once the page starts, and the document is
// loaded then.
void HeroSkillHeader::showDoc(bool is_skill_specific_type) {
    reset(is_skill_specific_type);
    // A header loaded while another page's scene stood went with that scene.
    if (doc && doc->isClosing())
        closeDoc();
    if (!doc) {
        // The header stands in the page's own scene, which exists once the page has begun.
        const Ref<HeroSkillSceneController>& shared = page_controller();
        const Ref<MixedScene> scene =
            shared && shared->replayable_scene ? shared->replayable_scene->getScene() : nullptr;
        if (scene)
            doc = scene->loadDocument(HeroSkillHeaderVariant::HEADER_RML, {{"controller", Value(this)}});
        // A newly loaded document gets its tabs and first formatting in onLoad; the lines below
        // serve one that already stands.
        return;
    }
    onShow();
    doc->Show();
}

void HeroSkillHeader::onLoad(const Ref<rml::Document>& loaded) {
    doc = loaded;
    addTabs();
    onShow();
}

// Works in two passes. Missing tabs are first appended to the frame's markup, hidden until
// formatTabs reveals those in use. Listeners are attached afterwards, because replacing the
// frame's inner markup recreates its elements and would lose listeners set earlier.
void HeroSkillHeader::addTabs() {
    const Ref<rml::Element> frame = byId(doc, "tab_frame");
    if (!frame)
        return;
    Markup tabs = frame->GetInnerRML();
    bool added = false;
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
        const std::string id = tabId(category->type());
        // A tab that the template already contains is kept and just gets its listener below.
        if (byId(doc, id))
            continue;
        tabs = markup("{}<div id='{}' class='tab hide'>{}</div>", tabs, id, localize(category->text("display_name"_k)));
        added = true;
    }
    if (added)
        frame->SetInnerRML(tabs);
    const Weak<HeroSkillHeader> weak = this;
    tab_listeners.clear();
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll()) {
        if (const Ref<rml::Element> tab = byId(doc, tabId(category->type())))
            tab_listeners += tab->AddEventListener("click", [weak, type = category->type()](rml::Event&) {
                if (const Ref<HeroSkillHeader> self = weak.lock())
                    self->switchType(type);
            });
    }
}

void HeroSkillHeader::hide() {
    if (doc)
        doc->Hide();
}

void HeroSkillHeader::closeDoc() {
    // Listeners go before the document whose elements they are attached to. doc is then set to
    // null before Close, so a callback during closing sees no document and cannot close it twice.
    preset_listeners.clear();
    tab_listeners.clear();
    xp_listeners.clear();
    if (const Ref<rml::Document> closing = std::exchange(doc, nullptr))
        closing->Close();
}

// Closes the document alone; the view model, the actions and the closed flag stay as they are,
// unlike in onClosed.
void HeroSkillHeader::close() {
    closeDoc();
}

// The member is emptied before the model's own cleanup, so a call that comes back here finds no
// view model to clean a second time, while the local reference keeps it alive.
void HeroSkillHeader::cleanup() {
    actions.clear();
    if (const Ref<HeroSkillHeaderViewModel> model = std::exchange(view_model, nullptr))
        model->cleanup();
    closeDoc();
}

// Ends the page's session for this header. need_close_controller tells whether the controller
// still has to be closed, as after a failed open, or is closing already.
void HeroSkillHeader::onClosed(bool need_close_controller) {
    closeDoc();
    closed = true;
    const Ref<HeroSkillSceneController> shared = page_controller();
    // The hero's skill graph is kept while the controller's process_task is still active.
    if ((!shared || !shared->process_task.isActive()) && source.hero)
        source.hero->skillGraphPurge();
    if (shared) {
        // The slot is cleared before _closed runs, so a nested onClosed finds no controller and
        // does not close it again; the local copy keeps it alive meanwhile.
        page_controller() = nullptr;
        if (need_close_controller)
            shared->_closed();
    }
    cleanup();
}

// Redraws what depends on the hero's data. Tabs are left out, and without a document there is
// nothing to draw, as onShow formats everything when one appears.
void HeroSkillHeader::onHeroUpdated() {
    if (!doc)
        return;
    formatXpBar();
    formatPresetBar();
    formatPoints();
    formatHeroCell();
    HeroSkillHeaderVariant::update_skill_tree_info();
}

// Freezing marks the tabs to ignore clicks, so no other tree can be picked during the page's
// action; unfreezing removes the mark.
void HeroSkillHeader::setupFreezeAction(bool freeze) {
    for (const HeroSkillCategory* category : HeroSkillCategory::GetAll())
        setClass(doc, tabId(category->type()), "ignore-clicks", freeze);
}

// The hero preset's slot is passed along when the source has one, and an empty optional otherwise.
void HeroSkillHeader::onEquipPreset(int skill_preset_slot_id) {
    HeroSkillPresetController::GetInstance().equipPresetFromSlot(
        doc.get(), source.hero_preset ? std::optional(source.hero_preset->slot_id()) : std::nullopt,
        skill_preset_slot_id, {});
}

void HeroSkillHeader::onEditSkillPresets() {
    PageView::Push("hero_skill_preset_title", "skill_presets",
                   {{"hero_preset", source.hero_preset}, {"hero", source.hero}});
}

// An empty string covers three cases alike: no hero, no definition for it, and a definition
// without a page uid.
std::string HeroSkillHeader::getDefaultSkillPage() const {
    const Ref<Hero>& shown = source.override_hero ? source.override_hero : source.hero;
    const CustomHeroDefinition* definition = shown ? CustomHeroDefinition::Get(shown->id()) : nullptr;
    return definition ? definition->text("skill_page_uid"_k) : std::string();
}

void HeroSkillHeader::ShowXpStore() {
    HeroSkillSceneController::ShowXpStore();
}

void HeroSkillHeader::unlockHeroLevel() {
    if (source.hero)
        source.hero->showUnlockLevelPopup();
}

void HeroSkillHeader::onShow() {
    formatTabs();
    formatPresetBar();
    formatXpBar();
    formatHeroCell();
    formatPoints();
}

void HeroSkillHeader::formatTabs() {
    if (!view_model || !doc)
        return;
    const std::vector<std::string> tabs = view_model->getTabs();
    if (tabs.empty())
        return;
    setClass(doc, "tab_frame", "hide", !HeroSkillHeaderVariant::settings().SHOW_TABS);
    for (const std::string& type : tabs) {
        if (const Ref<rml::Element> tab = byId(doc, tabId(type))) {
            tab->SetClass("hide", false);
            // The visible tabs share the frame evenly: 4 tabs get 25% each, a single one 100%. The
            // early return on an empty list keeps this division away from zero.
            tab->SetProperty("width", fmt::format("{}%", 100.0 / static_cast<double>(tabs.size())));
        }
    }
}

// The presets and the ascended banner exclude each other, so the two classes are set from opposite
// values of the same flag. The slots are wired first, even if the banner then covers them.
void HeroSkillHeader::formatPresetBar() {
    if (!view_model || !doc)
        return;
    const std::optional<HeroSkillHeaderViewModel::PresetBar> bar = view_model->getPresetBar(skill_type_str);
    if (!bar)
        return;
    hero_skill_preset_variant::setupSkillPresets(*this);
    setClass(doc, "preset_container", "invisible", bar->banner);
    setClass(doc, "ascended_banner", "hide", !bar->banner);
    if (bar->banner) {
        if (const Ref<rml::Element> banner = byId(doc, "ascended_banner"))
            banner->SetAttribute("src", bar->banner_image);
    }
    setClass(doc, "header_container", "banner_overflow", bar->banner);
    setClass(doc, "header_container", "hide", false);
}

void HeroSkillHeader::formatPoints() {
    if (!view_model || !doc)
        return;
    // While the banner menu is on, skill_type_str may hold the shared hero type, so the tree type
    // given to switchType decides whose points are counted.
    const std::string type =
        hero_banner_skill_list::banner_skill_tree_menu && !hero_skill_type.empty() ? hero_skill_type : skill_type_str;
    const std::string text = view_model->getPoints(type);
    setText(doc, "unused_title", text);
    setText(doc, "unused_title_2", text);
    setClass(doc, "skill_points", "skill_points_without_tab", sectionsShown());
    // The points stand in the header's frame, which a tree without a preset bar shows for them too.
    if (!text.empty())
        setClass(doc, "header_container", "hide", false);
}

void HeroSkillHeader::formatXpBar() {
    if (!doc || !view_model)
        return;
    const HeroSkillHeaderViewModel::XpBar bar = view_model->getXpBar();
    // A bar that is not shown leaves the classes untouched, since header_container is shared with
    // the points and the preset bar. The level text and buttons are still set up for the hero.
    if (bar.show) {
        setClass(doc, "skilltree_header", "hide", false);
        setClass(doc, "header_container", "hide", false);
    }
    hero_skill_tree_variant::SetupXpBar(*this, bar.hero.get());
}

void HeroSkillHeader::formatHeroCell() {
    if (!doc || !view_model)
        return;
    const HeroSkillHeaderViewModel::HeroCell cell = view_model->getHeroCell();
    setClass(doc, "hero_cell_container", "hide", !cell.show);
    if (cell.show && cell.hero)
        setupHeroCell(cell);
}

void HeroSkillHeader::setupHeroCell(const HeroSkillHeaderViewModel::HeroCell& cell) {
    // The cell's markup belongs to the standard header document, so a document from another source
    // is left alone.
    if (!GameFeatureProvince::isActive("MultiHeroFeature") || !doc ||
        doc->GetSourceURL() != HeroSkillHeaderVariant::HEADER_RML)
        return;
    // Runs before the data is tested, so the spinners stop even when there is nothing to bind.
    callScript(doc, "hideLoadingSpinners");
    const Ref<rml::Element> container = byId(doc, "hero_cell_container");
    if (!container || !cell.data.isTable())
        return;
    BindVariant::BindingOf(*doc).bindChildren(container, {{"hero", cell.data}});
}

void hero_skill_preset_variant::setupSkillPresets(HeroSkillHeader& header) {
    const Ref<rml::Document>& doc = header.doc;
    if (!doc)
        return;
    // This runs at every redraw of the preset bar. Dropping the old listeners first keeps one
    // click from equipping a preset several times.
    header.preset_listeners.clear();
    // A page of a hero preset does not offer skill preset slots, even where presets are available.
    const bool presets = HeroSkillPreset::CanPresetSkill() && !header.source.hero_preset;
    setClass(doc, "preset_slots", "hide", !presets);
    if (!presets)
        return;
    const Weak<HeroSkillHeader> weak = &header;
    for (int slot = 1; slot <= kShownSlots; ++slot) {
        const Ref<rml::Element> button = byId(doc, fmt::format("preset_slot_{}", slot));
        if (!button)
            continue;
        const bool unlocked = HeroSkillPreset::IsSlotUnlocked(slot);
        button->SetClass("disabled", !unlocked);
        // Compares an optional with a number: a source without a slot equals none, so no button is
        // selected on the learned tree.
        button->SetClass("selected", header.source.skill_preset_slot == slot);
        const Ref<HeroSkillPreset> preset =
            header.source.hero ? HeroSkillPreset::SafeGet(header.source.hero->id(), slot) : nullptr;
        button->SetInnerText(preset ? preset->getDescription()
                                    : localize(skill_texts::kHeroPresetNoName, {{"slot_id", slot}}));
        header.preset_listeners += button->AddEventListener("click", [weak, slot, unlocked](rml::Event&) {
            // The lock state is the one from the last drawing; after an unlock, the next redraw
            // attaches a listener with the new value.
            if (const Ref<HeroSkillHeader> self = weak.lock(); self && unlocked)
                self->onEquipPreset(slot);
        });
    }
    if (const Ref<rml::Element> edit = byId(doc, "preset_edit"))
        header.preset_listeners += edit->AddEventListener("click", [weak](rml::Event&) {
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->onEditSkillPresets();
        });
}

void hero_skill_tree_variant::SetupXpBar(HeroSkillHeader& header, const Hero* hero) {
    const Ref<rml::Document>& doc = header.doc;
    if (!doc || !hero)
        return;
    setText(doc, "hero_level_text", localize("hero_cell_level", {{"level", hero->getLevel()}}));
    // A hero that waits at a gated level is unlocked from here; any other gains experience from the store.
    const Ref<rml::Element> bar = byId(doc, "skilltree_header");
    // One flag switches both buttons, so exactly one of them is offered. If the bar element is
    // absent the flag is false and the experience button is the one shown.
    const bool canUnlock = bar && HeroXpBarManager::UpdateXpBarOnElement(bar, *hero);
    setClass(doc, "xp_button", "hide", canUnlock);
    setClass(doc, "unlock_level_btn", "hide", !canUnlock);
    // Cleared for the same reason as the preset listeners: each hero update comes through here
    // again.
    header.xp_listeners.clear();
    if (const Ref<rml::Element> button = byId(doc, "xp_button"))
        header.xp_listeners += button->AddEventListener("click", [](rml::Event&) { HeroSkillHeader::ShowXpStore(); });
    if (const Ref<rml::Element> unlock = byId(doc, "unlock_level_btn"))
        header.xp_listeners += unlock->AddEventListener("click", [weak = Weak<HeroSkillHeader>(&header)](rml::Event&) {
            if (const Ref<HeroSkillHeader> self = weak.lock())
                self->unlockHeroLevel();
        });
}

// Takes the node's own element, so that "progress" is searched within that node and not in the
// whole page. A node without such an element is left unchanged.
void hero_skill_tree_variant::UpdateSkillProgress(rml::Element& element, int level, int maximum) {
    if (const Ref<rml::Element> progress = element.GetElementById("progress"))
        progress->SetInnerText(localize("skill_level_progress", {{"level", level}, {"max", maximum}}));
}

} // namespace veldrane
