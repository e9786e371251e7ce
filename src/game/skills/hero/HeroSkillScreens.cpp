/*
 * Builds the screens through which a player browses a hero's skill trees, learns or gives back
 * levels, resets a tree and works with presets. The classes are local to this code, so other code
 * reaches them through the names registered at the end. A screen reads its hero and preset from
 * the parameters it was opened with and fills its elements on load. The header and list documents
 * pass navigation to HeroSkillHeader, while the purchase popup works through a controller that
 * learns on the hero or plans in a preset. The purchase popup and the preset view redraw from
 * current records when a listener fires.
 */
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/ViewModel.h"
#include "game/app/utils/BonusText.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/FavorItemConstants.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/screens/RequirementRows.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/SkillChecks.h"
#include "game/skills/SkillPurchaseControllers.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "platform/rml/Document.h"

#include <memory>

namespace veldrane {

namespace {

/// The header document: it hands itself to its header and runs the header's buttons.
class HeroSkillHeaderDocument final : public DocumentController {
protected:
    // Without a header in the "controller" parameter nothing is published and the document stays
    // unwired. The functions are published first and the header gets the document last, so they
    // already exist when the header starts to work on it.
    void onLoad() override {
        _header = param("controller"_k).as<HeroSkillHeader>();
        if (!_header)
            return;
        publish("ShowXpStore", [] { HeroSkillHeader::ShowXpStore(); });
        // This callback and the next test _header when they run, not only when they are published,
        // because onUnload clears it while the callbacks may still be held.
        publish("unlockHeroLevel", [this] {
            if (_header)
                _header->unlockHeroLevel();
        });
        publish("switchType", [this](const std::string& type) {
            if (_header)
                _header->switchType(type);
        });
        _header->onLoad(Ref<rml::Document>(&document()));
    }
    void onUnload() override {
        // The member is emptied before the header is told, so a second unload, or a button
        // callback that runs meanwhile, finds no header. The local reference keeps the header
        // alive for the length of the call.
        if (const Ref<HeroSkillHeader> header = std::exchange(_header, nullptr))
            header->onUnload();
    }

private:
    // Set from a successful onLoad until onUnload, null at other times.
    Ref<HeroSkillHeader> _header;
};

/// The list of a hero's skill trees and their sections, each opening its page through the header.
class HeroSkillListDocument final : public DocumentController {
protected:
    // Works in two passes. The first collects the rows and writes their markup in one go, the
    // second looks up each row's element and fills it. Filling has to wait, because SetInnerRML
    // replaces the content of the list and would discard elements that were already formatted.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("hero_skills_btn"); });
        const Ref<Hero> hero = param("hero"_k).as<Hero>();
        const Value slot = param("skill_preset_slot"_k);
        // The context that a row's click passes to the header. Each click handler captures its own
        // copy, since it runs after this method has returned. A missing slot becomes nullopt
        // rather than 0, so slot 0 stays distinct from no slot.
        const HeroSkillPageSource source{.hero = hero,
                                         .skill_preset_slot =
                                             slot.isPresent() ? std::optional(slot.integer()) : std::nullopt,
                                         .hero_preset = param("hero_preset"_k).as<HeroPreset>(),
                                         .override_hero = param("override_hero"_k).as<Hero>()};
        const Ref<rml::Element> list = document().GetElementById("skill_list");
        if (!list)
            return;
        struct Row {
            std::string type;
            std::string section;
            std::string name;
        };
        std::vector<Row> rows;
        for (const HeroSkillCategory* category : HeroSkillCategory::GetVisibleCategoriesFromUidList(
                 categoryUids(), hero ? std::optional(hero->id()) : std::nullopt)) {
            // An empty section marks the row of the category itself. Its sections follow directly,
            // so the order is a category, its sections, then the next category. A section uid
            // without a record gets no row.
            rows.push_back({category->type(), "", category->text("display_name"_k)});
            for (const auto& [sectionUid, unused] : category->counts(HeroSkillCategory::kSectionsField)) {
                if (const HeroSkillSection* section = HeroSkillSection::GetByUID(sectionUid))
                    rows.push_back({category->type(), sectionUid, section->display_name()});
            }
        }
        Markup all;
        // The index in the id is the link between the two passes: rows[2] is written as
        // "skill_row_2" and looked up under the same id below, so both loops must number the rows
        // alike.
        for (std::size_t index = 0; index < rows.size(); ++index)
            all = markup("{}<div id='skill_row_{}'>{}</div>", all, index, SkillUtils::GetBannerSectionRml());
        list->SetInnerRML(all);
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const Row& row = rows[index];
            // A category row of type "a" gets the id "anil" and its section "b" gets "ab", with
            // the badges "anil_points" and "ab_points". The suffix gives the category row an id of
            // its own beside its sections.
            const std::string elementId = row.type + (row.section.empty() ? std::string("nil") : row.section);
            const SkillUtils::SectionData data{.element_id = elementId,
                                               .bg_image = "icon_skill_generic.svg",
                                               .on_click = guard([source, row] {
                                                   // The header instance is fetched at the time of the
                                                   // click, not when the list is filled. For a category
                                                   // row the section passed here is empty.
                                                   HeroSkillHeader::GetInstance(source)->switchType(
                                                       row.type, row.section, row.type, false);
                                               }),
                                               .section_name_text = localize(row.name),
                                               .arrow_lock_img = "arrow_right.png",
                                               .badge_id = elementId + "_points"};
            const Ref<rml::Element> element = list->GetElementById("skill_row_" + std::to_string(index));
            own(SkillUtils::FormatSection(element.get(), &data));
            // Each row's badge tells the points that its tree has left to spend, and goes when there are none.
            const double points =
                hero ? hero->availableSkillPointsByType(Value(BoundHeroSkill::GetSkillType(row.type)).integer()) : 0;
            // Points are counted by tree type, so a category row and its section rows show the
            // same number. Without a hero the count is 0 and the badge's holder is hidden.
            if (const Ref<rml::Element> badge = element ? element->GetElementById(data.badge_id) : nullptr) {
                badge->SetInnerText(NumberFormatter::localize(points));
                if (const Ref<rml::Element> holder = badge->GetParentNode())
                    holder->SetClass("hide", points <= 0);
            }
        }
    }

private:
    // The uids of all categories, in the order of GetAll; the caller has them narrowed down to the
    // visible ones.
    static std::vector<std::string> categoryUids() {
        std::vector<std::string> uids;
        for (const HeroSkillCategory* category : HeroSkillCategory::GetAll())
            uids.push_back(category->uid());
        return uids;
    }
};

/// Learning one hero skill: its level, what it needs, and learning one level, filling up or giving one back.
class HeroSkillPurchasePopup final : public View {
public:
    // These names must match the child lookups in onLoad and show. The text of the fill button is
    // nested, so it is reached through "fill_button" and not from the popup itself.
    static ViewDeclaration Elements() {
        return {{"skill_title", MVC::TEXT},
                {"skill_level", MVC::TEXT},
                {"skill_description", MVC::TEXT},
                {"skill_effect_now", MVC::TEXT, MVC::VISIBLE},
                {"skill_effect_next", MVC::TEXT, MVC::VISIBLE},
                {"skill_reason", MVC::TEXT, MVC::VISIBLE},
                {"skill_requirements", MVC::VISIBLE},
                {"skill_points", MVC::TEXT},
                {"learn_button", MVC::STATE("disabled"), MVC::VISIBLE},
                {"fill_button", MVC::VISIBLE, {"fill_text", MVC::TEXT}},
                {"unlock_button", MVC::VISIBLE},
                {"downgrade_button", MVC::STATE("disabled")},
                {"close_button"}};
    }

private:
    // The order matters here. The skill is checked first because all later steps dereference it,
    // and the controller is made before the listeners and click handlers because they use it
    // without a test. The first show comes last, once everything it reads is set.
    void onLoad(const Value& params) override {
        _skill = HeroSkill::Get(params["uid"_k].text());
        if (!_skill) {
            close();
            return;
        }
        _locked = params["hero_locked"_k].truthy();
        const Ref<Hero> hero = params["hero"_k].as<Hero>();
        const int typeId = Value(BoundHeroSkill::GetSkillType(_skill->type())).integer();
        const Ref<HeroPreset> heroPreset = params["hero_preset"_k].as<HeroPreset>();
        const Value slot = params["skill_preset_slot"_k];
        // Either a hero preset or a slot is enough to make this a planning popup. The slot's
        // presence is tested, not its value, so slot 0 counts too.
        _planned = heroPreset || slot.isPresent();
        if (_planned)
            _controller = std::make_unique<HeroSkillPresetPurchaseController>(
                hero, _skill->id(), typeId, heroPreset,
                slot.isPresent() ? std::optional(slot.integer()) : std::nullopt);
        else
            _controller = std::make_unique<HeroSkillPurchaseController>(hero, _skill->id(), typeId);
        // Redraws come from three sources: the controller, the learned skill records and the
        // preset records. Since show works everything out anew, a change reported by two of them
        // merely draws the same state twice.
        _controller->addListener(guard([this] { show(); }));
        const auto refresh = guard([this](const auto&) { show(); });
        listen(BoundHeroSkill::_addListener(refresh));
        listen(PresetHeroSkill::_addListener(refresh));
        child("learn_button").onClick([this] { learn(1); });
        // The number of levels is worked out again at the click rather than taken from the
        // button's text, so it fits the points held at that moment.
        child("fill_button").onClick([this] { learn(fillLevels()); });
        // The server learns the skills that the next level asks for; the popup shows them as they arrive.
        child("unlock_button").onClick([this] { _controller->unlockSkillRequirements(false, {}); });
        // The button's state dates from the last redraw, so the controller is asked again with the
        // current level before a level is given back.
        child("downgrade_button").onClick([this] {
            if (_controller->canDowngradeSkill(level()))
                _controller->downgradeSkill();
        });
        child("close_button").onClick([this] { close(); });
        show();
    }
    // The controller is null when onLoad closed the popup over an unknown skill uid.
    void onUnload() override {
        if (_controller)
            _controller->removeListener();
    }

    // The controller may hand out different kinds of record. For a learned skill the level is
    // looked up by skill and hero; for another kind, it is the record's own "level" field. No
    // record means level 0.
    int level() const {
        const Ref<SyncedData> record = _controller->getSkill();
        if (const auto learned = record.as<BoundHeroSkill>())
            return BoundHeroSkill::GetLevel(_skill->uid(), learned->hero_id());
        return record ? record->integer("level"_k) : 0;
    }
    // The graph answers with the level that could be reached, not with a number of steps, so the
    // current level is subtracted: at level 3 with 7 in reach the result is 4. Without a graph it
    // is 0, which hides the fill button.
    int fillLevels() const {
        const Ref<SkillGraph> graph = _controller->skillGraph();
        if (!graph)
            return 0;
        return graph->getAvailableAutoFillPoints(_skill->id(), level(), _controller->getAvailableSkillPoints()).level -
               level();
    }
    // Both learning buttons pass through this check. It turns away a locked hero, and also a fill
    // of 0 levels, which can occur when the points have changed since the last redraw.
    void learn(int num_levels) {
        if (!_locked && num_levels >= 1)
            _controller->learnSkill(num_levels);
    }

    // Redraws the whole popup from the controller's present level and points, keeping no state of
    // its own between calls except the requirement rows.
    void show() {
        const int current = level();
        const int top = _skill->getMaxLevel();
        const bool mastered = current >= top;
        const double points = _controller->getAvailableSkillPoints();
        child("skill_title").setText(_skill->getName());
        child("skill_level")
            .setText(mastered ? "skill_level_mastered" : "skill_level_progress", {{"level", current}, {"max", top}});
        child("skill_description").setText(_skill->text("description"_k));
        // What the skill gives at its level, and what learning the next one would give.
        const std::string now = current > 0 ? effectText(current) : std::string();
        // For a skill with 5 levels, level 0 shows only the effect of level 1, level 2 shows those
        // of levels 2 and 3, and level 5 shows only its own. The test for mastered keeps
        // effectText from being asked for a level above the top.
        const std::string next = mastered ? std::string() : effectText(current + 1);
        child("skill_effect_now").setText(now.empty() ? "" : localize("skill_effect_now", {{"effect", now}}));
        child("skill_effect_now").setVisible(!now.empty());
        child("skill_effect_next").setText(next.empty() ? "" : localize("skill_effect_next", {{"effect", next}}));
        child("skill_effect_next").setVisible(!next.empty());
        // The check's findings are read from the returned value, so the callback passed along has
        // nothing to do.
        const Ref<SkillGraph> graph = _controller->skillGraph();
        const SkillCheck check =
            graph ? graph->checkNextLevel(_skill->id(), current, [](const SkillCheck&) {}) : SkillCheck{};
        // Rows that the graph does not weigh (troops standing in the city, say) hold the next level back too.
        const bool rowsUnmet = showRequirements(current, mastered);
        // Points are left out of this on purpose of the reason below: a skill that is available
        // but too dear gets its own message. The learn button needs both available and affordable.
        const bool available = !_locked && check.available && !mastered && !rowsUnmet;
        // The test for mastered comes first so that no cost is asked for a level beyond the top:
        // at 5 of 5, current + 1 would be 6.
        const bool affordable = mastered || _skill->getPointCost(current + 1) <= points;
        std::string reason;
        // The first matching case wins, so one reason is shown even if several hold: locked hero,
        // hero level, ascended level, other graph requirements, listed rows, and points last. A
        // mastered skill fails each case after the first, because current < top and available are
        // both false, and so shows no reason unless the hero is locked.
        if (_locked)
            reason = localize("hero_skill_locked_hero");
        else if (current < top && !check.available && check.meets_hero_level_requirements == false)
            reason = localize("requires_txt") + " " +
                     localize("hero_level_txt", {{"hero_level", _skill->getHeroLevelReq(current + 1)}});
        else if (current < top && !check.available && check.meets_ascended_req == false)
            reason = localize("requires_txt") + " " +
                     localize("hero_ascended_level_txt", {{"hero_level", _skill->getAscendedReqLevel(current + 1)}});
        else if (current < top && !check.available)
            reason = localize("research_locked_requirements_not_met");
        else if (current < top && rowsUnmet)
            reason = localize("hero_skill_requirements_unmet");
        else if (available && !affordable)
            reason = localize("hero_skill_error_not_enough_points");
        child("skill_reason").setText(reason);
        child("skill_reason").setVisible(!reason.empty());
        child("skill_points").setText("skill_points_left", {{"points", points}});
        // A mastered skill has nothing left to learn, and filling up is offered only while it reaches a level.
        child("learn_button").setVisible(!mastered);
        child("learn_button").set("disabled"_k, !available || !affordable);
        // With the next level unavailable the fill is 0 without asking the graph, and the button
        // is hidden. It does show for a single level, next to the learn button.
        const int fill = available ? fillLevels() : 0;
        child("fill_button").setVisible(fill > 0);
        child("fill_button").child("fill_text").setText("skill_fill_levels", {{"levels", fill}});
        // Only the other skills can be learned for the player, and the server learns them for the active hero.
        const Ref<Hero> hero = _controller->hero();
        // Offered only when other skills are what is missing. If the hero's level is too low as
        // well, learning those skills would not open the next level, so the button stays hidden.
        child("unlock_button")
            .setVisible(!_locked && !mastered && !check.available && check.meets_skill_requirements == false &&
                        check.meets_hero_level_requirements != false && hero && hero->isActive());
        // Unlike the other action buttons this one stays visible and is merely disabled, for
        // instance at level 0, where there is no level to give back.
        child("downgrade_button")
            .set("disabled"_k, _locked || current <= 0 || !_controller->canDowngradeSkill(current));
    }

    /// What the next level asks of the hero and of its other skills, met or not. A row of the hero's level leads to
    /// the experience items, after the popup has closed. Other skills are weighed as the active hero holds them, so
    /// only its popup lists them; a preset's levels are only planned, so its popup lists nothing. True when a listed
    /// row is unmet.
    bool showRequirements(int current, bool mastered) {
        ViewModel& container = child("skill_requirements");
        const Ref<Hero> hero = _controller->hero();
        // The last condition guards the getImpl calls below: they are reached only when listed is
        // true, so the container is known to have an element.
        const bool listed =
            !_locked && !_planned && !mastered && hero && hero == Hero::current() && container.hasImpl();
        bool unmet = false;
        if (listed) {
            // The rows object is built on the first redraw that lists anything and then reused,
            // with the closing of the popup as its callback.
            if (!_requirements)
                _requirements.emplace(container.getImpl(), guard([this] { close(); }));
            const RequirementResult result =
                Requirements::checkHeroSkillRequirements(_skill->uid(), current + 1, hero->id());
            // When nothing is listed this line is not reached and unmet stays false, so the
            // graph's check alone decides whether the next level is available.
            unmet = !result.passed();
            _requirements->show(result);
        }
        // The element is asked for its children only after listed has been tested. A result that
        // produces no rows hides the container.
        container.setVisible(listed && container.getImpl()->GetNumChildren() > 0);
        return unmet;
    }

    /// The bonuses of one level of the skill, each as its value and its name, in the order of their uids.
    std::string effectText(int atLevel) const {
        // Values "+5%" and "+2%" with names "A" and "B" give "+5% A, +2% B". A bonus that is
        // unknown or has no text is left out without a stray comma, because the separator depends
        // on the text gathered so far. An empty result makes show hide its line.
        std::string text;
        for (const auto& [uid, value] : _skill->getBenefits(atLevel)) {
            const NamedBonus* bonus = NamedBonus::GetByUID(uid);
            const std::string shown = localizeBonusByUID(value, uid, true);
            if (!bonus || shown.empty())
                continue;
            text += (text.empty() ? "" : ", ") + shown + " " + localize(bonus->name());
        }
        return text;
    }

    // The skill's definition, not owned here. It is non-null once onLoad has passed its check, and
    // the other methods rely on that.
    const HeroSkill* _skill = nullptr;
    // Read once on load. It blocks learning, hides the requirements and the unlock button, and
    // disables giving levels back.
    bool _locked = false;
    // True when levels go into a preset instead of onto the hero; showRequirements then lists
    // nothing.
    bool _planned = false;
    // Held as the plain purchase controller even when the preset one was made, so the rest of the
    // popup needs no cases for planning.
    std::unique_ptr<HeroSkillPurchaseController> _controller;
    std::optional<RequirementRows> _requirements;
};

/// The item that resets a hero tree of that type: the category's own, else the item type of the tree.
const FavorItem* resetItemFor(int typeId) {
    // A category whose "reset_item" names no known item falls through to the search by item type,
    // just as a missing category does.
    if (const HeroSkillCategory* category = HeroSkillCategory::GetBySkillTypeID(typeId)) {
        if (const FavorItem* item = FavorItem::Get(category->text("reset_item"_k)))
            return item;
    }
    // Monster and persistent trees have item types of their own; all other tree types share the
    // hero one.
    const std::string_view type = typeId == BoundHeroSkill::kTypeMonster      ? FavorItem::kTypeResetMonsterSkills
                                  : typeId == BoundHeroSkill::kTypePersistent ? FavorItem::kTypeResetPersistentSkills
                                                                              : FavorItem::kTypeResetHeroSkills;
    // The first item of the type wins, in the order of GetAll. If there is none the result is
    // null, and the reset popup disables its button.
    for (const FavorItem* item : FavorItem::GetAll()) {
        if (item->type() == type)
            return item;
    }
    return nullptr;
}

/// Resetting one of a hero's trees with its item: the points come back and every skill of the tree returns to 0.
class HeroSkillResetPopup final : public View {
public:
    static constexpr std::string_view kRequest = "reset_skill_tree";

    static ViewDeclaration Elements() {
        return {{"reset_title", MVC::TEXT},
                {"reset_description", MVC::TEXT},
                {"reset_item", MVC::TEXT},
                {"reset_button", MVC::STATE("disabled")},
                {"close_button"}};
    }

private:
    // Resolves the tree type, the item and the count once, when the popup opens; the text and the
    // request below both use that same count.
    void onLoad(const Value& params) override {
        _hero = params["hero"_k].as<Hero>();
        _type = params["skill_type_str"_k].text();
        const int typeId = Value(BoundHeroSkill::GetSkillType(_type)).integer();
        _item = resetItemFor(typeId);
        child("reset_title").setText("hero_skill_reset_title");
        const double spent = _hero ? _hero->getSpentSkillPoints(typeId) : 0;
        // Only a count of exactly 1 takes the singular text; 0 and 2 both take the other one.
        child("reset_description")
            .setText(spent == 1 ? "hero_skill_reset_description_one" : "hero_skill_reset_description",
                     {{"points", spent}});
        const double owned = _item ? _item->getCount() : 0;
        child("reset_item")
            .setText(_item ? localize("hero_skill_reset_item", {{"item", localize(_item->getName())}, {"count", owned}})
                           : std::string());
        child("reset_button").set("disabled"_k, !_hero || !_item);
        // The handler repeats the test behind the disabled state, because it dereferences both
        // pointers.
        child("reset_button").onClick([this, typeId, owned] {
            if (!_hero || !_item)
                return;
            // With 3 items owned "buy" is 0 and an owned item is used; with none owned it is 1,
            // which asks for the purchase in the same request. The popup closes when the answer
            // arrives, whatever value it carries.
            model().waitRequest({.controller = "hero",
                                 .action = std::string(kRequest),
                                 .params = {{"hero_id", _hero->id()},
                                            {"skill_type", typeId},
                                            {"item_id", _item->id()},
                                            {"buy", owned > 0 ? 0 : 1}},
                                 .callback = guard([this](const Value&) { close(); })});
        });
        child("close_button").onClick([this] { close(); });
    }

    Ref<Hero> _hero;
    std::string _type;
    const FavorItem* _item = nullptr;
};

/// The hero's skill presets: each slot with its name, opening its page or equipping it.
class SkillPresetsView final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"preset_list", MVC::TABLE({{"preset_name", MVC::TEXT},
                                            {"preset_open", MVC::STATE("disabled")},
                                            {"preset_equip", MVC::STATE("disabled")}})}};
    }

private:
    // The parameters are stored before the listener is added, since each redraw reads the hero
    // again.
    void onLoad(const Value& params) override {
        _hero = params["hero"_k].as<Hero>();
        _heroPreset = params["hero_preset"_k].as<HeroPreset>();
        listen(HeroSkillPreset::_addClassListener(guard([this] { show(); })));
        show();
    }

    // Clears and rebuilds the whole table, so the slot and lock state captured by the click
    // handlers are renewed with each redraw.
    void show() {
        ViewModel& list = child("preset_list");
        list.clear();
        for (const auto& [slot, preset] : HeroSkillPresetController::GetInstance().getAllPresets()) {
            const Ref<ViewModel> row = list.insert();
            const bool unlocked = HeroSkillPreset::IsSlotUnlocked(slot);
            row->child("preset_name").setText(preset->getDescription());
            // Opening needs a hero but accepts an empty preset, whereas equipping needs a preset
            // with content and no hero.
            row->child("preset_open").set("disabled"_k, !unlocked || !_hero);
            row->child("preset_equip").set("disabled"_k, !unlocked || preset->isEmptyPreset());
            row->child("preset_open").onClick([this, slot, unlocked] {
                if (unlocked && _hero)
                    HeroSkillHeader::GetInstance({.hero = _hero, .skill_preset_slot = slot})->show();
            });
            // The slot of the hero preset goes along as the target when the view was opened for
            // one; otherwise nullopt is passed in its place.
            row->child("preset_equip").onClick([this, slot, unlocked] {
                if (unlocked)
                    HeroSkillPresetController::GetInstance().equipPresetFromSlot(
                        nullptr, _heroPreset ? std::optional(_heroPreset->slot_id()) : std::nullopt, slot);
            });
        }
    }

    // The hero whose pages the rows open; when null, the open buttons are disabled.
    Ref<Hero> _hero;
    Ref<HeroPreset> _heroPreset;
};

} // namespace

// Has to run before one of these screens is opened by name. Classes derived from
// DocumentController are registered with Documents and the View classes with MVCView, under the
// names that callers must use.
void HeroSkillScreens::Register() {
    Documents::Register<HeroSkillHeaderDocument>(HeroSkillHeaderVariant::HEADER_RML);
    Documents::Register<HeroSkillListDocument>("hero_skill_list.rml");
    MVCView::Register<HeroSkillPurchasePopup>("hero_skill_purchase_popup");
    MVCView::Register<HeroSkillResetPopup>("hero_skill_reset_skill_popup");
    MVCView::Register<SkillPresetsView>("skill_presets");
}

} // namespace veldrane
