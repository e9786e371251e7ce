/*
 * Runs the hero skill tree scene, from choosing which page to lay out to opening the purchase
 * popup for a pressed skill. The controller resolves a page uid from the heroes, section and
 * category of its page view model, keeps it in _pageRef, and hands the view model to a content
 * loader. While loading, that loader may reserve room above the tree for a reset button, which the
 * controller later builds from the published anchor. Topics are drawn either as scene groups or as
 * label topics, and both kinds of press end in SelectNode. The navigation code at the end works
 * the other way round, from a skill to the hero and section whose tree holds it.
 */
#include "game/skills/hero/HeroSkillScene.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/GameUtils.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/icons/ItemDenom.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/progression/nodepage/NodeTopicComposite.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

namespace veldrane {

namespace {

// A missing element is skipped silently, so callers can address ids that a given template does not
// have.
void setClass(rml::Element& root, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetClass(name, on);
}

void hideChild(rml::Element& root, std::string_view id, bool hidden) {
    setClass(root, id, "hide", hidden);
}

/// The lock line of a locked level: the ascended level of an ascended skill, else the hero level.
std::optional<std::string> lockText(const HeroSkill& skill, const HeroSkillViewModel& model) {
    // The ascended key is built from the lowercased type: a type "Abc" with ascend_level 3 gives
    // "hero_abc_level_txt" with hero_level 3. An ascended skill whose type is empty falls through
    // to the plain hero level.
    const std::string type = skill.type();
    if (skill.isAscendedType() && !type.empty())
        return localize("hero_" + strings::lower(type) + "_level_txt", {{"hero_level", model.ascend_level}});
    // A next_level of zero or less means there is no level to name, so the caller gets no text and
    // does not reveal the line.
    if (model.next_level > 0)
        return localize("hero_level_txt", {{"hero_level", model.next_level}});
    return std::nullopt;
}

} // namespace

// The content loader

HeroSkillContentLoader::HeroSkillContentLoader(Ref<HeroSkillPageViewModel> page) : page_view_model(std::move(page)) {
    filename = "HeroSkill";
}

const NodePageRecord* HeroSkillContentLoader::_getNodeProgressionPage(std::string_view page_uid) const {
    // An empty uid is answered with null here, without a lookup.
    return page_uid.empty() ? nullptr : HeroSkillPage::GetByUID(page_uid);
}

NodePageContents HeroSkillContentLoader::load(const std::string& file, std::string_view page_uid,
                                              const Vector3f& offset, const Vector3f& top_offset) {
    // _applyAdjustments fills this field during the base load, and only under some conditions.
    // Clearing it first keeps an anchor from an earlier load from being published for a page that
    // has no button.
    reset_button_info.reset();
    NodePageContents contents = NodeProgressionContentLoader::load(file, page_uid, offset, top_offset);
    if (reset_button_info)
        contents.anchors[std::string(kResetAnchor)] = *reset_button_info;
    return contents;
}

// Releases the page view model as well as the anchor, so the loader does not keep the page alive
// after unloading. _applyAdjustments tests the pointer for this reason.
void HeroSkillContentLoader::unload() {
    page_view_model = nullptr;
    reset_button_info.reset();
    NodeProgressionContentLoader::unload();
}

NodeProgressionContentLoader::Corners HeroSkillContentLoader::_applyAdjustments(Corners corners) const {
    // An override page would lose the button only while override heroes show at their top, which this build never does.
    const bool preset =
        page_view_model && (page_view_model->source.skill_preset_slot || page_view_model->source.hero_preset);
    // Both kinds of preset suppress the button and its extra room; either a slot or a hero preset
    // is enough.
    if (GameFeatureProvince::isActive("HeroSkillResetButtonFeature") && !preset) {
        const double centre = (corners.left_bottom.x + corners.top_right.x) / 2;
        // The anchor has to be taken before the top corner is raised. With left x 100, right x 500
        // and top y 300, the button lands at (300, 345) and the top then becomes 345; in the
        // reverse order the button would land at 390.
        reset_button_info = NodePageContents::Anchor{Vector3f(centre, corners.top_right.y, 0) + Vector3f(0, 45, 0)};
        corners.top_right = corners.top_right + Vector3f(0, 45, 0);
    }
    return NodeProgressionContentLoader::_applyAdjustments(corners);
}

// Topics

void AnchoredHeroSkillTopic::formatTemplate(rml::Element& elem) {
    // Without a view model the base formatting is skipped too, so the element stays as the
    // template made it.
    if (!view_model)
        return;
    formatHeroSkill(elem, *view_model);
    AnchoredNodeTopic::formatTemplate(elem);
}

// Paints the skill's own look: frame, image, title, block icon and progress. An uid that names no
// skill leaves the element untouched.
void AnchoredHeroSkillTopic::formatHeroSkill(rml::Element& elem, const NodeViewModel& model) {
    const HeroSkill* skill = HeroSkill::Get(model.uid);
    if (!skill)
        return;
    // The state is optional, and an empty one equals neither MAX nor ENABLED, so a node of unknown
    // state is drawn as inactive.
    const std::optional<NodeState> state = model.getNodeState();
    const bool active = state == NodeState::MAX || state == NodeState::ENABLED;
    const bool mastered = state == NodeState::MAX;
    const std::string frame = mastered ? "frame_max.png" : "frame.png";
    // The picture comes from the data of level 1 whatever level the node has reached, so artwork
    // set on higher levels does not show here.
    const Fields first = skill->levelData(1);
    // The locked image needs both a LOCKED feature state and a non-empty image on the skill;
    // otherwise the ordinary image is used, with its last argument telling that the node is
    // inactive.
    const Markup icon = model.feature_state == FeatureState::LOCKED && !skill->locked_image().empty()
                            ? ItemDenom::ForceItemImage(skill->locked_image())
                            : ItemDenom::GenerateResearchImageRML(first.values(), first.text("image"_k), !active);
    if (const Ref<rml::Element> frameElement = elem.GetElementById("research_topic_frame")) {
        frameElement->SetClass("hide", false);
        frameElement->SetClass("locked", !active);
        frameElement->SetClass("disabled", !active);
        // A frame image on the view model wins over both default frames, including the mastered
        // one. formatFeatureLock applies the same precedence, so change the two together.
        frameElement->SetAttribute("src", model.frame_image.value_or(frame));
    }
    if (const Ref<rml::Element> image = elem.GetElementById("research_topic_image")) {
        image->SetClass("hide", false);
        image->SetClass("locked", !active);
        image->SetInnerRML(icon);
    }
    if (const Ref<rml::Element> title = elem.GetElementById("research_topic_title")) {
        title->SetInnerText(localize(skill->getName()));
        title->SetClass("mastered", mastered);
        title->SetClass("disabled", !active);
    }
    hideChild(elem, "block_icon", active);
    if (const Ref<rml::Element> progress = elem.GetElementById("progress")) {
        progress->SetClass("hide", false);
        hero_skill_tree_variant::UpdateSkillProgress(elem, model.getLevel(), model.getMaxLevel());
    }
}

// Applies the feature lock in two exclusive branches: a locked node may get a requirement line,
// and any other has that line hidden and its frame restored.
void AnchoredHeroSkillTopic::formatFeatureLock(rml::Element& elem, const NodeViewModel& model) {
    const std::optional<NodeState> state = model.getNodeState();
    if (model.feature_state == FeatureState::LOCKED) {
        setClass(elem, "research_topic_frame", "level_locked", state == NodeState::ENABLED);
        // The ascended level exists only on the hero skill view model, so a node of another kind
        // gets no requirement text.
        const auto* hero = dynamic_cast<const HeroSkillViewModel*>(&model);
        const HeroSkill* skill = HeroSkill::Get(model.uid);
        if (const std::optional<std::string> text = hero && skill ? lockText(*skill, *hero) : std::nullopt) {
            hideChild(elem, "require_lvl_txt", false);
            if (const Ref<rml::Element> line = elem.GetElementById("require_hero_lvl"))
                line->SetInnerText(*text);
        }
        return;
    }
    hideChild(elem, "require_lvl_txt", true);
    // formatHeroSkill puts "locked" on the frame of every inactive node. This takes it off again
    // when the feature itself is not locked, while "disabled" stays to mark the inactive node.
    setClass(elem, "research_topic_frame", "locked", false);
    if (const Ref<rml::Element> frame = elem.GetElementById("research_topic_frame"))
        frame->SetAttribute("src", model.frame_image.value_or(state == NodeState::MAX ? "frame_max.png" : "frame.png"));
}

void AnchoredResetHeroSkillButton::formatTemplate(rml::Element& element) {
    if (const Ref<rml::Element> label = element.GetElementById("anchored_btn_text"))
        label->SetInnerText(localize(text));
    setClass(element, "anchored_btn", "navigation", true);
}

AscendedAnchoredTip::AscendedAnchoredTip(Ref<Hero> owner, bool prison, int type, const AnchoredProps& anchor)
    : AnchoredRocketRenderable(anchor), hero(std::move(owner)), for_prison(prison), skill_type(type) {}

void AscendedAnchoredTip::load() {
    AnchoredRocketRenderable::load();
    // The tip is formatted again when ascended level records change, so its text follows a level
    // gained while it is on screen. The element is looked up at each notice, as there may be none
    // at that moment.
    _listener = HeroAscendedLevel::_addClassListener(guard([this] {
        if (const Ref<rml::Element> element = getElement())
            formatTemplate(*element);
    }));
}

void AscendedAnchoredTip::unload() {
    AnchoredRocketRenderable::unload();
    // Ends the subscription made in load, so later level changes no longer reach this tip.
    _listener.disconnect();
}

// populateUnlockContainer finds its targets by the ids "ascended_desc" and "unlock_ascend_btn";
// renaming either here would silently leave the text empty or the button without its click.
Markup AscendedAnchoredTip::getTemplate() const {
    return markup("<div id='ascended_unlock_container' class='ascended_unlock_bar_container'>"
                  "<div class='ascended_unlock_bar grunge_inputfield'>"
                  "<img class='ascended_icon' src='badge_ascended_1.png'/>"
                  "<div id='ascended_desc' class='ascended_desc light_text'/></div>"
                  "<div id='unlock_ascend_btn' class='button navigation ascended_unlock_btn'>"
                  "<img class='ascended_unlock' src='lock_icon.png'/></div></div>");
}

void AscendedAnchoredTip::formatTemplate(rml::Element& element) {
    ascended_skill_tree_helper::populateUnlockContainer(element, hero.get(), for_prison, skill_type);
}

void ascended_skill_tree_helper::populateUnlockContainer(rml::Element& element, const Hero* hero, bool for_prison,
                                                         int skill_type) {
    // What the next ascended level needs; the button is there only for a hero of the player's own, at home.
    const int level = hero ? Hero::GetAscendedLevel(hero->id(), std::to_string(skill_type)) : 0;
    // A top of zero counts as no known limit rather than as already reached. With top 5, level 5
    // shows the max text and hides the button, while level 3 announces level 4. With top 0, level
    // 0 still announces level 1.
    const int top = AscendedLevel::GetMaxLevel(skill_type);
    if (const Ref<rml::Element> desc = element.GetElementById("ascended_desc"))
        desc->SetInnerText(level >= top && top > 0 ? localize("ascended_level_max", {{"level", level}})
                                                   : localize("ascended_level_next", {{"level", level + 1}}));
    // Without a hero the level was taken as 0, so the text announces level 1 but the button stays
    // hidden.
    setClass(element, "unlock_ascend_btn", "hide", !hero || for_prison || (level >= top && top > 0));
    // The button uses the tree's unlock item, and buys one when the player holds none.
    const Ref<rml::Element> button = element.GetElementById("unlock_ascend_btn");
    const HeroSkillCategory* category = HeroSkillCategory::GetBySkillTypeID(skill_type);
    if (!button || !category)
        return;
    // The handler captures only the item type and the skill type, and looks the item up at click
    // time, so the held count is the current one. The first item of the type is used: a count of 0
    // passes true as the second argument, a count of 1 or more passes false. If no item matches,
    // the click does nothing.
    button->BindEvent("click", [type = category->text("unlock_item_type"_k), skill_type](rml::Event&) {
        for (const FavorItem* item : FavorItem::GetAll()) {
            if (item->type() != type)
                continue;
            ItemUse::requestUse(item->id(), item->getCount() < 1, {.context = {{"skill_type", skill_type}}});
            return;
        }
    });
}

// The scene controller

HeroSkillSceneController::HeroSkillSceneController(std::string id)
    : NodeProgressionSceneController(std::move(id)),
      full_scene_enabled(GameFeatureProvince::isActive("HeroSkillFullSceneFeature")),
      topic_factory(PooledNodeTopicComposite::MakePool()) {}

// The result can be null, and the methods that read the page test for it before use.
Ref<HeroSkillPageViewModel> HeroSkillSceneController::heroPage() const {
    return page_view_model.as<HeroSkillPageViewModel>();
}

// Room to leave for the header. The override hero is considered before the page's own; with cells
// switched on but neither hero present, the plain 40 still applies.
Vector3f HeroSkillSceneController::_getHeaderOffset(const HeroSkillPageViewModel& page) {
    const Ref<Hero>& shown = page.source.override_hero ? page.source.override_hero : page.source.hero;
    if (HeroSkillHeaderVariant::should_show_cell() && shown)
        return {0, HeroSkillHeaderVariant::get_cell_height(), 0};
    return {0, 40, 0};
}

bool HeroSkillSceneController::updatePageViewModel(const Ref<NodePageViewModel>& page) {
    // The offset is stored before the base class takes the page, so the base works with the new
    // page's value. _calculateOffset later measures header changes against it.
    if (const auto hero = page.as<HeroSkillPageViewModel>())
        top_offset = _getHeaderOffset(*hero);
    return NodeProgressionSceneController::updatePageViewModel(page);
}

void HeroSkillSceneController::_cleanup() {
    // Clearing the pointer makes a second cleanup harmless. Scene groups take this factory when
    // they are built, so none should be built after this point.
    if (topic_factory) {
        topic_factory->cleanup();
        topic_factory = nullptr;
    }
    NodeProgressionSceneController::_cleanup();
}

Vector3f HeroSkillSceneController::_calculateOffset() const {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    const Vector3f header = page ? _getHeaderOffset(*page) : top_offset;
    // Adds only what the header has changed by since the page was set: with top_offset 40 and a
    // header now needing 100, the base offset moves by 60. Without a page the difference is zero.
    return header - top_offset + NodeProgressionSceneController::_calculateOffset();
}

// Resolves the page to lay out, ignoring the uid passed in. The override hero's definition comes
// first, then the own hero's, the section's page_ref, the category's page_ref, and last the sheet
// constant. Without a page view model there is no category at all.
std::optional<NodePageCategory> HeroSkillSceneController::_buildNodeCategory(const std::string& /*page_uid*/) {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    if (!page)
        return std::nullopt;
    // Both stay empty for a page of no section, which makes choose return the hero's main page.
    std::optional<std::string> sectionType;
    std::optional<int> auxType;
    if (page->skill_section) {
        if (const HeroSkillCategory* owner = HeroSkillCategory::GetBySkillSectionUid(page->skill_section->uid()))
            sectionType = owner->type();
        auxType = page->skill_section->aux_type_id();
    }
    // Picks one page from a hero's definition. The auxiliary table maps page uid to auxiliary type
    // id: with {"page_b": 7}, a section whose id is 7 gets "page_b", while one whose id is 9 falls
    // back to the main page.
    const auto choose = [&](const CustomHeroDefinition& definition) {
        const std::string main = definition.text("skill_page_uid"_k);
        if (!sectionType || *sectionType == BoundHeroSkill::kStrTypeHero)
            return main;
        const Value aux = definition.field("aux_skill_page_uids"_k);
        if (aux.isTable() && aux.size() > 0 && auxType) {
            for (const auto& [auxPage, id] : aux.fields()) {
                if (id.integer() == *auxType)
                    return auxPage;
            }
        }
        return main;
    };
    std::string reference;
    if (page->source.hero) {
        const CustomHeroDefinition* definition = CustomHeroDefinition::Get(page->source.hero->id());
        // The own hero's definition counts only when it names a main page, even if an auxiliary
        // page would be chosen from it.
        if (definition && !definition->text("skill_page_uid"_k).empty())
            reference = choose(*definition);
    }
    if (page->source.override_hero) {
        if (const CustomHeroDefinition* definition = CustomHeroDefinition::Get(page->source.override_hero->id())) {
            // An override definition that yields no page leaves the own hero's choice standing
            // instead of blanking it.
            if (std::string other = choose(*definition); !other.empty())
                reference = other;
        }
    }
    if (reference.empty() && page->skill_section)
        reference = page->skill_section->page_ref();
    if (reference.empty()) {
        const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(page->skill_type_str);
        reference = category ? category->text("page_ref"_k) : std::string();
        if (reference.empty())
            reference = SheetConstants::Get("HERO"_k, "HERO_SHEET"_k).value_or("");
    }
    // Kept for shownPageId, which turns it into the page id handed to the reset popup.
    _pageRef = reference;
    return NodePageCategory{.scene_file = std::nullopt, .page_ref = reference, .display_name = ""};
}

Ref<NodeProgressionContentLoader> HeroSkillSceneController::_buildContentLoader() {
    return make<HeroSkillContentLoader>(heroPage());
}

void HeroSkillSceneController::_buildNodeGroup(const NodeTopic& topic) {
    // The flag is read from the feature in the constructor, not per topic, so that one page does
    // not mix the two kinds of group.
    if (full_scene_enabled)
        _buildNodeGroupScene(topic);
    else
        _buildNodeGroupMixed(topic);
}

void HeroSkillSceneController::_buildNodeGroupScene(const NodeTopic& topic) {
    const Ref<NodeGroup> group = make<NodeGroup>(NodeGroupProps{.uid = topic.uid,
                                                                .view_model_facade = page_view_model,
                                                                .world_top = topic.world_top,
                                                                .world_left = topic.world_left,
                                                                .topic_factory = topic_factory,
                                                                .renderer = Weak<Renderer>(renderer.get()),
                                                                .automation_id = topic.uid});
    node_groups[topic.uid] = group;
    sprite_nodes.push_back(group);
    // The controller holds the group and the group holds this callback, so a strong reference to
    // the controller would form a cycle and keep both alive.
    const Weak<HeroSkillSceneController> weak = this;
    group->setupOnCursorPress([weak, uid = topic.uid] {
        const Ref<HeroSkillSceneController> self = weak.lock();
        // The page is fetched at press time rather than captured, so a press uses the page the
        // controller shows then.
        const Ref<HeroSkillPageViewModel> page = self ? self->heroPage() : nullptr;
        if (!page)
            return;
        // Any override hero with a user stands for the player's own record of it, where the player has one.
        Ref<Hero> hero = page->source.hero;
        // A user id of 0 marks an override without a user, which never replaces the page's hero.
        if (const Ref<Hero>& other = page->source.override_hero; other && other->user_id() != 0) {
            if (const Ref<Hero> own = Hero::Get(other->id()))
                hero = own;
        }
        SelectNode(page->getNodeViewModel(uid).as<HeroSkillViewModel>(), hero, page->source.override_hero);
    });
}

void HeroSkillSceneController::_buildNodeGroupMixed(const NodeTopic& topic) {
    const Weak<HeroSkillSceneController> weak = this;
    const auto press = [weak, uid = topic.uid] {
        const Ref<HeroSkillSceneController> self = weak.lock();
        const Ref<HeroSkillPageViewModel> page = self ? self->heroPage() : nullptr;
        if (!page)
            return;
        // Only an override hero of the same user stands for the player's own record of it.
        Ref<Hero> hero = page->source.hero;
        // With a page hero of user 5 and an override of user 8, the page's own hero is kept here,
        // whereas the scene variant would look for the player's record of the override. A page
        // without a hero also keeps none, so SelectNode takes its locked route.
        if (const Ref<Hero>& other = page->source.override_hero; other && hero && other->user_id() == hero->user_id()) {
            if (const Ref<Hero> own = Hero::Get(other->id()))
                hero = own;
        }
        SelectNode(page->getNodeViewModel(uid).as<HeroSkillViewModel>(), hero, page->source.override_hero);
    };
    _addLabelNodeGroup(topic, std::string(kTopicTemplate),
                       make<AnchoredHeroSkillTopic>(_labelProps(topic), topic.uid, page_view_model), press);
}

// Decides what a press on a skill leads to. No hero opens the popup marked as locked, a captured
// hero gives no response, unmet requirements show the hero's level popup, and otherwise the
// purchase popup opens with the hero.
void HeroSkillSceneController::SelectNode(const Ref<HeroSkillViewModel>& node, const Ref<Hero>& hero,
                                          const Ref<Hero>& override_hero) {
    if (!node || !node->hero_skill)
        return;
    Value record = {{"uid", node->uid},
                    {"level", node->getLevel()},
                    {"mastered", node->getLevel() >= node->getMaxLevel()},
                    {"hero_preset", node->hero_preset},
                    {"skill_preset_slot", node->skill_preset_slot ? Value(*node->skill_preset_slot) : Value()}};
    // The record is captured by reference, so fields set after this point still reach the popup,
    // provided they are set before openView is called.
    const auto openView = [&record] {
        if (HeroSkillHeaderVariant::PUSH_POPUP)
            PageView::Push("", "hero_skill_purchase_popup", record, "v_hero_skill_purchase_popup.rml");
        else
            PageView::LoadModal("hero_skill_purchase_popup", record, "v_hero_skill_purchase_popup.rml");
    };
    if (!hero) {
        record.set("hero_locked", true);
        // The override hero is passed on only in this branch; once the player has a hero, the
        // popup gets that one alone.
        if (HeroSkillHeaderVariant::SHOW_MAX_OVERRIDE_HERO && override_hero)
            record.set("override_hero", override_hero);
        openView();
        return;
    }
    if (hero->isCaptured())
        return;
    if (!node->hero_skill->CheckRequirements(*hero)) {
        hero->showUnlockLevelPopup();
        return;
    }
    record.set("hero", hero);
    openView();
}

// Opens a skill from outside a tree. The hero defaults to the current one and may still be null,
// in which case SelectNode shows the locked popup. A given model is used as it is, and the uid
// then plays no part.
void HeroSkillSceneController::OpenHeroSkill(std::string_view uid, Ref<Hero> hero, Ref<HeroSkillViewModel> model) {
    if (!hero)
        hero = Hero::current();
    if (!model)
        model = HeroSkillViewModel::Get(uid, std::nullopt, HeroSkillPageSource{.hero = hero});
    SelectNode(model, hero, nullptr);
}

void HeroSkillSceneController::ShowXpStore() {
    loadStorePopup(
        {{"title", "hero_boosts_title"}, {"favor_type", FavorItem::kTypeXp}, {"tip", localize("hero_exp_tip")}});
}

// The title is the first one found among the variant's override, the section's name and the
// category's name. A section with an empty name also falls back to the category.
std::string HeroSkillSceneController::_getTitle(const NodePageCategory& /*category*/) const {
    if (HeroSkillHeaderVariant::TOP_TITLE_OVERRIDE)
        return localize(*HeroSkillHeaderVariant::TOP_TITLE_OVERRIDE);
    const Ref<HeroSkillPageViewModel> page = heroPage();
    if (page && page->skill_section && !page->skill_section->display_name().empty())
        return localize(page->skill_section->display_name());
    // A tree of no section is its category's whole tree, and takes the category's name.
    if (const HeroSkillCategory* category = page ? HeroSkillCategory::GetBySkillType(page->skill_type_str) : nullptr)
        return localize(category->text("display_name"_k));
    return {};
}

Ref<BasicRenderable> HeroSkillSceneController::_buildTipMessage() {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    if (!contents || !contents->tip || !page)
        return {};
    const AnchoredProps anchor{.world_top = contents->tip->world_top};
    const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(page->skill_type_str);
    if (category && category->isAscended()) {
        const Ref<Hero>& hero = page->source.hero;
        // The type arrives as text and is turned into the number the tip works with. Capture is
        // passed as for_prison, which hides the unlock button; a missing hero gives false here,
        // but the tip hides the button for that case itself.
        return make<AscendedAnchoredTip>(hero, hero && hero->isCaptured(),
                                         Value(BoundHeroSkill::GetSkillType(page->skill_type_str)).integer(), anchor);
    }
    return make<AnchoredTip>("heroskilltree_tip", anchor);
}

void HeroSkillSceneController::_prepareMainContent(const NodePageCategory& category) {
    NodeProgressionSceneController::_prepareMainContent(category);
    if (!contents)
        return;
    // The anchor is absent when the loader reserved no room, as for a preset or with the reset
    // feature off, and then no button is built.
    const auto anchor = contents->anchors.find(HeroSkillContentLoader::kResetAnchor);
    if (anchor == contents->anchors.end())
        return;
    const Ref<AnchoredResetHeroSkillButton> button = make<AnchoredResetHeroSkillButton>(
        "heroprofile_respec_button", AnchoredProps{.world_top = anchor->second.world_top});
    const Weak<HeroSkillSceneController> weak = this;
    // The click can be bound only once the button has its element, hence the wait for LOAD. Both
    // callbacks hold the controller weakly because it keeps the button.
    button->bindEvent(BasicRenderable::EVENT::LOAD, [weak](BasicRenderable& loaded) {
        const Ref<rml::Element> element = static_cast<AnchoredResetHeroSkillButton&>(loaded).getElement();
        const Ref<rml::Element> clickable = element ? element->GetElementById("anchored_btn") : nullptr;
        if (!clickable)
            return;
        clickable->BindEvent("click", [weak](rml::Event&) {
            if (const Ref<HeroSkillSceneController> self = weak.lock())
                self->resetSkills();
        });
    });
    anchored_rml_renderables[std::string(HeroSkillContentLoader::kResetAnchor)] = button;
}

// Empty until _buildNodeCategory has set _pageRef, and also when the uid it chose matches no page
// record.
std::optional<int> HeroSkillSceneController::shownPageId() const {
    const HeroSkillPage* page = _pageRef ? HeroSkillPage::GetByUID(*_pageRef) : nullptr;
    return page ? std::optional(page->id()) : std::nullopt;
}

// Works on the page's own hero and not on an override hero, so a page without an own hero ignores
// the press, as does one whose hero is captured.
void HeroSkillSceneController::resetSkills() {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    const Ref<Hero> hero = page ? page->source.hero : nullptr;
    if (!hero || hero->isCaptured())
        return;
    const std::string typeId = BoundHeroSkill::GetSkillType(page->skill_type_str);
    // With 0 points spent in this type there is nothing to give back, so a notice replaces the
    // reset popup; with 3 spent the popup opens. A tree type without an id skips this check.
    if (!typeId.empty() && hero->getSpentSkillPoints(Value(typeId).integer()) <= 0) {
        CommonPopups::Ok({.title = "hero_skill_reset_cannot_reset_title",
                          .description = "hero_skill_reset_cannot_reset_description"});
        return;
    }
    const std::optional<int> pageId = shownPageId();
    PageView::LoadModal("hero_skill_reset_skill_popup", {{"hero", hero},
                                                         {"skill_type_str", page->skill_type_str},
                                                         {"skill_page_id", pageId ? Value(*pageId) : Value()}});
}

std::optional<std::string> HeroSkillSceneController::_getSpecialBackground() const {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    const HeroSkillCategory* category = page ? HeroSkillCategory::GetBySkillType(page->skill_type_str) : nullptr;
    return category ? category->nonEmptyText("skill_tree_bg_img"_k) : std::nullopt;
}

std::optional<std::string> HeroSkillSceneController::_getHeroPhoto() const {
    const Ref<HeroSkillPageViewModel> page = heroPage();
    if (!page)
        return std::nullopt;
    // The own hero is preferred here and the override is only a fallback, the reverse of the order
    // in _getHeaderOffset.
    const Ref<Hero>& shown = page->source.hero ? page->source.hero : page->source.override_hero;
    if (!shown)
        return std::nullopt;
    const Fields asset = HeroDisplayUtil::GetHeroAssetData(shown->id(), 1);
    return asset.exists() ? asset.nonEmptyText("unlock_hero_image"_k) : std::nullopt;
}

// Navigation

namespace {

// Where a skill lives: the player's record of the hero, null if there is none, and a section only
// when the skill sits on an auxiliary page.
struct SkillHome {
    Ref<Hero> hero;
    const HeroSkillSection* section = nullptr;
};

// Goes from skill to page, then to the first hero definition naming that page. The search stops
// there even if the player has no such hero, so the hero in the result can be null.
std::optional<SkillHome> homeOf(const HeroSkill& skill) {
    const HeroSkillPage* page = HeroSkillPage::GetBySkillId(skill.id());
    if (!page)
        return std::nullopt;
    for (const CustomHeroDefinition* definition : CustomHeroDefinition::GetAll()) {
        const bool main = definition->text("skill_page_uid"_k) == page->uid();
        // Reads the same table as _buildNodeCategory, but by page uid: with {"page_b": 7}, a skill
        // on "page_b" leads to the section of auxiliary type 7. A page that is also the hero's
        // main page gets no section.
        const Value aux = definition->field("aux_skill_page_uids"_k)[Key(page->uid())];
        if (!main && !aux.isPresent())
            continue;
        SkillHome home{Hero::Get(definition->id()), nullptr};
        if (!main && aux.isPresent())
            home.section = HeroSkillSection::GetByAuxTypeId(aux.integer());
        return home;
    }
    return std::nullopt;
}

} // namespace

void HeroSkillGotoDestination::go(std::string_view uid, const Value& /*params*/, OnFinish /*onFinish*/) {
    const HeroSkill* skill = HeroSkill::GetByUID(uid);
    if (!skill)
        return;
    std::string type = BoundHeroSkill::kStrTypeHero.data();
    bool exact = false;
    // Without the banner menu, or with the ascended feature on, the header is sent to the skill's
    // own category and told to match exactly. Otherwise it gets the general hero type with exact
    // false. A skill of no category ends the navigation.
    if (!hero_banner_skill_list::banner_skill_tree_menu ||
        GameFeatureProvince::isActive("AscendedPersistentHeroSkillFeature")) {
        const HeroSkillCategory* category = HeroSkillCategory::GetBySkillType(skill->type());
        if (!category)
            return;
        type = category->type();
        exact = true;
    }
    const std::optional<SkillHome> home = homeOf(*skill);
    const Ref<Hero> active = Hero::current();
    // An override is set only for a hero other than the active one. If no home is found, or the
    // player lacks that hero, the active hero's tree is opened instead.
    const Ref<Hero> other = home && home->hero && home->hero != active ? home->hero : nullptr;
    HeroSkillHeader::GetInstance(HeroSkillPageSource{.hero = active, .override_hero = other})
        ->switchType(type, home && home->section ? home->section->uid() : std::string(), skill->type(), exact);
}

// Stricter than go: the skill must lie on a page that some hero definition names, and the player
// must have that hero, whereas go falls back to the active hero.
bool HeroSkillGotoDestination::canAccess(std::string_view uid) const {
    const HeroSkill* skill = HeroSkill::GetByUID(uid);
    if (!skill)
        return false;
    const std::optional<SkillHome> home = homeOf(*skill);
    return home && home->hero;
}

std::optional<GotoDestination::Info> HeroSkillGotoDestination::destinationInfo(std::string_view uid) const {
    // The uid is echoed back without a lookup, so an unknown skill gets an answer too; canAccess
    // is the one that tests it.
    return Info{std::string(uid), std::string(uid)};
}

} // namespace veldrane
