/*
 * Shows a beast's skills as a page of nodes and keeps that page in step with stored levels. The
 * scene controller obtains a cached page view model, which hands out cached node view models that
 * work out level, lock state and image from either the bound or the preset records. Topics draw
 * those models into their elements, and a click opens the purchase popup with the same model.
 * After opening, record changes reach the listeners set in init, and refresh re-evaluates and
 * redraws the existing topics. The preset slot runs through all of this: with one, levels come
 * from the preset records, without one, from the bound records.
 */
#include "game/skills/beast/BeastSkillScene.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/DeviceConfig.h"
#include "framework/engine/Localizator.h"
#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastSceneOverlayVariant.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/progression/nodepage/NodeGroup.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/store/EmbeddedContextualBanner.h"
#include "game/store/FavorView.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

/// Page view models by beast, category, section and slot, and node view models by skill, beast and slot, kept while
/// the game runs.
struct BeastSkillModels {
    std::map<std::string, Ref<BeastSkillPageViewModel>, std::less<>> pages;
    std::map<std::string, Ref<BeastSkillViewModel>, std::less<>> nodes;
};

BeastSkillModels& models() {
    return Runtime::get<BeastSkillModels>();
}

// Slot 3 gives "preset3" and no slot gives an empty string, so a preset's cache key differs from
// that of the beast's own page.
std::string presetPart(std::optional<int> slot) {
    return slot ? "preset" + std::to_string(*slot) : std::string();
}

// With a slot, the parts stand in the same order as the arguments of PresetBeastSkill::Get: beast,
// slot, skill.
std::string storageKey(int beastId, std::optional<int> slot, int skillId) {
    return slot ? SyncedData::MakeKey(beastId, *slot, skillId) : SyncedData::MakeKey(beastId, skillId);
}

/// The level of a beast skill where the page keeps it; 0 without a record.
std::optional<int> storedLevel(int beastId, std::optional<int> slot, int skillId) {
    // A preset without a record does not fall back to the bound level. Both branches return
    // nullopt rather than 0 for a missing record, and callers choose what that means: evaluate
    // reads it as 0 for the skill itself but as unmet for a requirement.
    if (slot) {
        const Ref<PresetBeastSkill> record = PresetBeastSkill::Get(beastId, *slot, skillId);
        return record ? std::optional(record->level()) : std::nullopt;
    }
    const Ref<BoundBeastSkill> record = BoundBeastSkill::Get(beastId, skillId);
    return record ? std::optional(record->level()) : std::nullopt;
}

// An id that the template lacks is skipped without an error, so the same formatting code can serve
// templates with fewer elements. Passing false removes the class.
void setClass(rml::Element& root, std::string_view id, std::string_view name, bool on) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetClass(name, on);
}

void hideChild(rml::Element& root, std::string_view id, bool hidden) {
    setClass(root, id, "hide", hidden);
}

void setSource(rml::Element& root, std::string_view id, std::string_view source) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetAttribute("src", source);
}

} // namespace

// Node view models

Ref<BeastSkillViewModel> BeastSkillViewModel::Get(std::string_view skill_uid, const Beast& beast,
                                                  std::optional<int> preset_slot_id) {
    // An uid without a skill gets a fresh model that is neither cached nor evaluated; it keeps the
    // level 0 and max 0 of the constructor.
    if (!BeastSkill::Get(skill_uid))
        return make<BeastSkillViewModel>(std::string(skill_uid), beast, preset_slot_id);
    // Skill "bite" of beast 7 in slot 2 gives "bite7preset2", and "bite7" without a slot.
    const std::string key = std::string(skill_uid) + std::to_string(beast.id()) + presetPart(preset_slot_id);
    // The lookup inserts an empty entry that the next lines fill. The reference stays valid if
    // other entries are added meanwhile, because a std::map does not move its elements.
    Ref<BeastSkillViewModel>& cached = models().nodes[key];
    if (!cached)
        cached = make<BeastSkillViewModel>(std::string(skill_uid), beast, preset_slot_id);
    // Runs on cached models too, so each request rereads the stored levels. The object stays the
    // same, and whoever already holds it sees the new values.
    cached->evaluate();
    return cached;
}

// Keeps a pointer to the beast, and the cache keeps the model, so the beast record must outlive
// both.
BeastSkillViewModel::BeastSkillViewModel(std::string uid, const Beast& beast, std::optional<int> preset_slot_id)
    : NodeViewModel(std::move(uid)), beast(&beast), preset_slot_id(preset_slot_id) {
    level = 0;
    max = 0;
}

// Recomputes the whole state of the node from the stored levels. The checks run in a fixed order
// and later ones overwrite the reason of earlier ones: unmet skills first, then the beast's level,
// then whether the beast is in the city.
void BeastSkillViewModel::evaluate() {
    const BeastSkill* found = BeastSkill::Get(uid);
    // Leaves all fields as they were when the uid no longer names a skill.
    if (!found)
        return;
    skill = found;
    const int beastId = beast->id();
    key = storageKey(beastId, preset_slot_id, found->id());
    const int learned = storedLevel(beastId, preset_slot_id, found->id()).value_or(0);
    const int top = found->getMaxLevel();
    level = learned;
    max = top;
    // A stored level above the top also counts as mastered, which keeps the code below from asking
    // for a row past the last one.
    is_mastered = learned >= top;
    skill_level_data = found->levelData(learned);
    // At level 4 of 10 this is row 5, the one whose requirements and beast level decide the lock.
    // A mastered skill has no next row, so it gets empty fields.
    next_skill_level_data = is_mastered ? Fields() : found->levelData(learned + 1);
    name = found->getName();
    description = found->description();
    node_state = is_mastered ? NodeState::MAX : NodeState::ENABLED;
    feature_state = FeatureState::UNLOCKED;
    std::optional<std::string> shown;
    std::string reason;
    const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(beastId);
    if (!is_mastered) {
        // Looks at what the next level asks for, not at the sum of earlier levels. A requirement
        // uid that names no beast skill is ignored, and the first unmet one ends the search.
        for (const auto& [required, needed] : found->getRequirements(learned + 1)) {
            const BeastSkill* other = BeastSkill::Get(std::string_view(required));
            if (!other)
                continue;
            // Required skills are read from the same store as the node, so a preset is judged by
            // its own levels and not by what the beast has really learned.
            const std::optional<int> have = storedLevel(beastId, preset_slot_id, other->id());
            if (!have || *have < needed) {
                node_state = NodeState::DISABLED;
                shown = found->locked_image();
                reason = localize("research_locked_requirements_not_met");
                break;
            }
        }
        // A beast without a synced unit counts as level 0, so a positive requirement locks the
        // node. For example, a beast of level 8 fails a next level that asks for 10. This runs
        // after the skill check and replaces its reason; it is also what sets the feature state to
        // LOCKED.
        const int required = next_skill_level_data.integer("req_level"_k);
        if ((unit ? unit->getLevel() : 0) < required) {
            node_state = NodeState::DISABLED;
            feature_state = FeatureState::LOCKED;
            shown = found->locked_image();
            reason =
                fmt::format("{} {}", localize("requires_txt"), localize("hero_level_txt", {{"hero_level", required}}));
        }
    }
    // Covers both an unlocked node and a locked one whose skill has no locked image. The image of
    // the learned level comes first, then that of level 1.
    if (!shown || shown->empty()) {
        const std::string current = skill_level_data.text("image"_k);
        shown = current.empty() ? found->getLevelImage(1) : current;
    }
    image = shown;
    // Stands last so that it outranks the other reasons, and it applies to mastered skills too.
    // The node state is left alone, so a node can be ENABLED and still carry a reason against
    // levelling up.
    if (!unit || !unit->isInCity())
        reason = localize("beast_skill_not_in_city");
    group_state = GroupState::ENABLED;
    cannot_level_up_reason = reason;
    requires_text = reason;
    cannot_level_down_reason.reset();
}

// Starts above the given level rather than the stored one, so a caller can try out a level not yet
// saved. Without a resolved skill the level is returned unchanged at a cost of 0.
BeastSkillViewModel::Reach BeastSkillViewModel::getAvailableAutoFillPoints(int current_level,
                                                                           double available_points) const {
    if (!skill)
        return {current_level, 0};
    const BeastSkill::Reach reach = skill->checkReqForMultipleLevels(beast->id(), current_level, available_points);
    return {reach.level, reach.points};
}

// Starts from the level that the last evaluate wrote.
BeastSkillViewModel::Reach BeastSkillViewModel::checkReqForMultipleLevels(double max_points) const {
    return getAvailableAutoFillPoints(level.value_or(0), max_points);
}

// Answers the names this class adds and passes the rest to the base class, so a name listed here
// hides a base field of the same name.
Value BeastSkillViewModel::getField(Key field) const {
    const std::string_view name = field.text();
    if (name == "key")
        return key;
    if (name == "is_mastered")
        return is_mastered;
    if (name == "description")
        return description;
    if (name == "cannot_level_up_reason")
        return cannot_level_up_reason;
    if (name == "preset_slot_id")
        return preset_slot_id ? Value(*preset_slot_id) : Value();
    // Names the record class that holds the level. It goes with "key", which contains the slot in
    // the preset case.
    if (name == "storage_class")
        return preset_slot_id ? "PresetBeastSkill" : "BoundBeastSkill";
    return NodeViewModel::getField(field);
}

// The page view model

Ref<BeastSkillPageViewModel> BeastSkillPageViewModel::GetInstance(const Beast& beast,
                                                                  const BeastSkillCategory& category,
                                                                  const BeastSkillSection* skill_section,
                                                                  std::optional<int> preset_slot_id) {
    // The section is part of the key, so two sections of one category have separate page models.
    const std::string key = beast.uid() + category.uid() + (skill_section ? skill_section->uid() : std::string()) +
                            presetPart(preset_slot_id);
    Ref<BeastSkillPageViewModel>& cached = models().pages[key];
    // A cached page is returned as it is, without evaluation; levels are read when a node is asked
    // for.
    if (!cached)
        cached = make<BeastSkillPageViewModel>(beast, category, skill_section, preset_slot_id);
    return cached;
}

// The page stores pointers to the records passed in and stays in the cache, so those records must
// outlive it.
BeastSkillPageViewModel::BeastSkillPageViewModel(const Beast& beast, const BeastSkillCategory& category,
                                                 const BeastSkillSection* skill_section,
                                                 std::optional<int> preset_slot_id)
    : beast(&beast), category(&category), skill_section(skill_section), preset_slot_id(preset_slot_id) {}

// Reads the store directly instead of the node's model, so the answer does not depend on when that
// model was last evaluated. An unknown uid and a missing record both give 0.
int BeastSkillPageViewModel::getNodeLevel(std::string_view node_uid) const {
    const BeastSkill* skill = BeastSkill::Get(node_uid);
    return skill ? storedLevel(beast->id(), preset_slot_id, skill->id()).value_or(0) : 0;
}

// Returns what that one level asks for, with each amount narrowed to int. An unknown skill asks
// for nothing.
NodeRequirements BeastSkillPageViewModel::getNodeRequirements(std::string_view node_uid, int node_level) const {
    NodeRequirements requirements;
    if (const BeastSkill* skill = BeastSkill::Get(node_uid)) {
        for (const auto& [uid, needed] : skill->getRequirements(node_level))
            requirements[uid] = static_cast<int>(needed);
    }
    return requirements;
}

std::string BeastSkillPageViewModel::getId() const {
    return category ? category->uid() : std::string();
}

// Takes the name from the category that the beast itself refers to, not from the page's category.
// With the name "claws" and slot 2 it localizes "claws_preset" with slot_id 2. The check for an
// empty name keeps a bare "_preset" from being looked up.
std::string BeastSkillPageViewModel::getTitle() const {
    const BeastSkillCategory* own = BeastSkillCategory::GetByUID(beast->skill_category());
    const std::string name = own ? own->text("display_name"_k) : std::string();
    if (name.empty())
        return {};
    return preset_slot_id ? localize(name + "_preset", {{"slot_id", *preset_slot_id}}) : localize(name);
}

// Fetching the model also evaluates it, so this call refreshes the node as well as registering it
// under its uid.
Ref<NodeViewModel> BeastSkillPageViewModel::_updateNodeViewModel(std::string_view node_uid) {
    if (node_uid.empty())
        return {};
    const Ref<BeastSkillViewModel> model = BeastSkillViewModel::Get(node_uid, *beast, preset_slot_id);
    node_view_models[std::string(node_uid)] = model;
    return model;
}

// The content loader

const NodePageRecord* BeastSkillContentLoader::_getNodeProgressionPage(std::string_view page_uid) const {
    return page_uid.empty() ? nullptr : BeastSkillPage::GetByUID(page_uid);
}

// Makes room above the nodes for the header and stores that amount in _bannerRoom, which _addTip
// reads, so this must run first. The room is 30 without a sale; with one it is 45 on a tablet and
// 80 elsewhere. The lower edge moves down by 40.
NodeProgressionContentLoader::Corners BeastSkillContentLoader::_applyAdjustments(Corners corners) const {
    _bannerRoom = Vector3f(0, 30, 0);
    if (EmbeddedContextualBanner::HasContextualSale(FavorView::PAGE_EMBEDDED_FEATURE_BEAST_SKILL))
        _bannerRoom = _bannerRoom + Vector3f(0, DeviceConfig::isTablet() ? 15 : 50, 0);
    corners.top_right = corners.top_right + _bannerRoom;
    corners.left_bottom = corners.left_bottom - Vector3f(0, 40, 0);
    return NodeProgressionContentLoader::_applyAdjustments(corners);
}

// Puts the tip midway between the sides, so x from 100 to 500 gives 300, at the top edge as passed
// in. The returned corners are then raised by the banner room plus 10, which is 40 without a sale.
NodeProgressionContentLoader::TipPlacement BeastSkillContentLoader::_addTip(Corners corners) const {
    const double centre = (corners.left_bottom.x + corners.top_right.x) / 2;
    TipPlacement placement{.tip = {Vector3f(centre, corners.top_right.y, 0)}, .corners = corners};
    placement.corners.top_right = placement.corners.top_right + _bannerRoom + Vector3f(0, 10, 0);
    return placement;
}

// The header and the topics

Markup AnchoredBeastSkillHeader::getTemplate() const {
    Markup columns;
    constexpr std::pair<std::string_view, std::string_view> kColumns[] = {{"beast_defense", "beast_skill_defense"},
                                                                          {"beast_attack", "beast_skill_attack"},
                                                                          {"beast_utility", "beast_skill_utility"}};
    for (const auto& [icon, caption] : kColumns) {
        // Each pass puts the columns so far in front of the new one, which keeps them in table
        // order. The attack column gets the extra "middle" class.
        columns =
            markup("{}<div class='beast_skill{}'><div class='beast_skill_column_icon vertical_align_block {}'/>"
                   "<div class='beast_skill_column_text vertical_align_block dark_text'>{}</div></div>",
                   columns, icon == "beast_attack" ? Markup::trusted(" middle") : Markup(), icon, localize(caption));
    }
    // The placeholder id is the one formatTemplate looks up to fill in the banner, so the two must
    // change together.
    return markup("<div class='beast_skill_header'><div class='beast_embedded_banner'>"
                  "<component src='embedded_contextual_banner'><data id='embedded_cxt_banner'/></component>"
                  "<div id='embedded_contextual_banner_placeholder'/></div>"
                  "<div class='beast_skill_columns'>{}</div></div>",
                  columns);
}

void AnchoredBeastSkillHeader::formatTemplate(rml::Element& elem) {
    // Uses the same page constant as the sale check in _applyAdjustments; with a different one,
    // the reserved room would not match the banner shown.
    EmbeddedContextualBanner::Create(BIClientController::kReferrerEmbeddedBeastDenSkill,
                                     elem.GetElementById("embedded_contextual_banner_placeholder"),
                                     FavorView::PAGE_EMBEDDED_FEATURE_BEAST_SKILL);
}

// The base formatting runs after the skill's own, so it has the last word on elements that both
// touch. Without a view model neither runs.
void AnchoredBeastSkillTopic::formatTemplate(rml::Element& elem) {
    if (!view_model)
        return;
    formatBeastSkill(elem, *view_model);
    AnchoredNodeTopic::formatTemplate(elem);
}

// Refresh calls this again on an element that is already formatted, so each class is set or
// cleared explicitly; otherwise a node that has become available would keep its locked look.
void AnchoredBeastSkillTopic::formatBeastSkill(rml::Element& elem, const NodeViewModel& model) {
    const BeastSkill* skill = BeastSkill::Get(model.uid);
    if (!skill)
        return;
    // The name row holds the title in this build's topic, so it stays.
    hideChild(elem, "skill_topic_image", false);
    hideChild(elem, "research_topic_frame", false);
    if (const Ref<rml::Element> title = elem.GetElementById("research_topic_title"))
        title->SetInnerText(localize(skill->getName()));
    const std::string firstImage = skill->getLevelImage(1);
    setSource(elem, "skill_topic_image", firstImage);
    const std::optional<NodeState> state = model.getNodeState();
    const bool disabled = state == NodeState::DISABLED;
    setClass(elem, "research_topic_frame", "locked", disabled);
    setClass(elem, "research_topic_frame", "disabled", disabled);
    // A frame image set on the model wins over the default choice by state.
    setSource(elem, "research_topic_frame",
              model.frame_image.value_or(state == NodeState::MAX ? "frame_max.png" : "frame.png"));
    setClass(elem, "skill_topic_image", "locked", disabled);
    hideChild(elem, "block_icon", !disabled);
    // Replaces the level 1 image set above when the beast's level is what locks the node. A node
    // held back by another skill keeps the level 1 image and gets just the "locked" class.
    if (model.feature_state == FeatureState::LOCKED && !skill->locked_image().empty())
        setSource(elem, "skill_topic_image", skill->locked_image());
    if (const Ref<rml::Element> progress = elem.GetElementById("progress")) {
        progress->SetClass("hide", false);
        progress->SetInnerText(
            localize("skill_level_progress", {{"level", model.getLevel()}, {"max", model.getMaxLevel()}}));
    }
}

// A locked feature may show the level text and then returns, leaving the frame image and the
// "locked" class untouched. A level of 1 or less is not worth a text, so the row is left as it
// was.
void AnchoredBeastSkillTopic::formatFeatureLock(rml::Element& elem, const NodeViewModel& model) {
    const std::optional<NodeState> state = model.getNodeState();
    if (model.feature_state == FeatureState::LOCKED) {
        setClass(elem, "research_topic_frame", "level_locked", state == NodeState::ENABLED);
        if (model.next_level > 1) {
            hideChild(elem, "require_lvl_txt", false);
            if (const Ref<rml::Element> text = elem.GetElementById("require_hero_lvl"))
                text->SetInnerText(localize("hero_level_txt", {{"hero_level", model.next_level}}));
        }
        return;
    }
    // Undoes the level text and the "locked" class for an unlocked feature. The "disabled" class
    // stays, so a node waiting for another skill can still be told apart.
    hideChild(elem, "require_lvl_txt", true);
    setClass(elem, "research_topic_frame", "locked", false);
    setSource(elem, "research_topic_frame",
              model.frame_image.value_or(state == NodeState::MAX ? "frame_max.png" : "frame.png"));
}

// The scene controller

Vector3f BeastSkillSceneController::headerOffset() {
    // The height depends on whether the beast cell is showing, so it can change while a page is
    // open; _calculateOffset accounts for that.
    return {0, BeastSceneOverlayVariant::showBeastCell() ? BeastSceneOverlayVariant::BEAST_CELL_HEIGHT : 40, 0};
}

// Returns the controller for a beast, category and slot, reusing a live one that accepts the page.
// An unknown beast or category is logged and gives nullptr, which callers must handle.
Ref<BeastSkillSceneController> BeastSkillSceneController::GetInstance(int beastId, std::string_view categoryUid,
                                                                      std::optional<std::string> section,
                                                                      std::optional<int> presetSlot) {
    const Beast* beast = Beast::Get(beastId);
    const BeastSkillCategory* category = BeastSkillCategory::GetByUID(categoryUid);
    if (!beast || !category) {
        log::error("Invalid beast or category parameters, please check feature gate or database.");
        return nullptr;
    }
    const BeastSkillSection* skillSection = section ? BeastSkillSection::GetByUID(*section) : nullptr;
    const Ref<BeastSkillPageViewModel> page =
        BeastSkillPageViewModel::GetInstance(*beast, *category, skillSection, presetSlot);
    // The section is left out, so sections of one category share a controller, and the page model
    // passed to it carries the section.
    const std::string scene_id = beast->uid() + category->uid() + presetPart(presetSlot);
    Ref<BeastSkillSceneController> controller;
    // An entry of another controller type, or one that refuses the page, is replaced in
    // Instances() by a new controller below.
    if (const auto live = Instances().find(scene_id); live != Instances().end()) {
        const auto existing = live->second.as<BeastSkillSceneController>();
        if (existing && existing->updatePageViewModel(page))
            controller = existing;
    }
    if (!controller) {
        controller = make<BeastSkillSceneController>(scene_id);
        Instances()[scene_id] = controller;
    }
    // A new controller has no page until this call; a reused one receives the same page a second
    // time.
    controller->updatePageViewModel(page);
    return controller;
}

// Presses back until the city or the "UINav" scene is active or no scene is left. The cap on
// presses ends the loop if a scene ignores the back press.
void BeastSkillSceneController::PopSceneToRoot() {
    SceneManager& scenes = SceneManager::GetInstance();
    Ref<SceneBase> active = scenes.getActiveScene();
    for (int presses = 0;
         active && active->getName() != "City" && active->getName() != "UINav" && presses < MAX_POP_SCENE_LOOPS;
         ++presses) {
        active->onBackPressed();
        // Read again after each press, because the press may have closed the scene or put another
        // on top.
        active = scenes.getActiveScene();
    }
}

void BeastSkillSceneController::init() {
    NodeProgressionSceneController::init();
    // Takes no account of which record changed: a change to any beast's skill or unit refreshes
    // this page.
    const auto refreshAll = [this](const auto&) { refresh(); };
    _listeners += BoundBeastSkill::_addListener(guard(refreshAll));
    _listeners += PresetBeastSkill::_addListener(guard(refreshAll));
    _listeners += SyncedBeastUnit::_addListener(guard(refreshAll));
}

// Notes the header height before the base class takes the page, so later offsets are measured from
// the height this page was given.
bool BeastSkillSceneController::updatePageViewModel(const Ref<NodePageViewModel>& page) {
    top_offset = headerOffset();
    return NodeProgressionSceneController::updatePageViewModel(page);
}

void BeastSkillSceneController::_cleanup() {
    // Dropped before the base class tears down, so a record change cannot call refresh on a
    // half-dismantled scene.
    _listeners.clear();
    NodeProgressionSceneController::_cleanup();
}

void BeastSkillSceneController::_opened() {
    NodeProgressionSceneController::_opened();
    refreshTitle();
}

// Does nothing until both the scene and the page exist. The empty category is enough because
// _getTitle ignores its argument and asks the page.
void BeastSkillSceneController::refreshTitle() {
    if (replayable_scene && page_view_model)
        replayable_scene->setTitle(_getTitle({}));
}

std::string BeastSkillSceneController::_getTitle(const NodePageCategory& /*category*/) const {
    const Ref<BeastSkillPageViewModel> page = pageViewModel();
    return page ? page->getTitle() : std::string();
}

// The shift since the page was set: 0 while the header is unchanged, and the cell height minus 40
// if the beast cell has appeared since.
Vector3f BeastSkillSceneController::_calculateOffset() const {
    return headerOffset() - top_offset;
}

// Chooses the node page in order: the beast's own or auxiliary page, then the section's page, then
// the category's. Without the ascended feature or a page model, the category alone decides, and an
// unknown category uid then gives nullopt.
std::optional<NodePageCategory> BeastSkillSceneController::_buildNodeCategory(const std::string& page_uid) {
    const BeastSkillCategory* described = BeastSkillCategory::GetByUID(page_uid);
    const auto fromCategory = [described]() -> std::optional<NodePageCategory> {
        if (!described)
            return std::nullopt;
        return NodePageCategory{.scene_file = described->nonEmptyText("scene_file"_k),
                                .page_ref = described->nonEmptyText("page_ref"_k),
                                .display_name = described->text("display_name"_k)};
    };
    const Ref<BeastSkillPageViewModel> page = pageViewModel();
    if (!GameFeatureProvince::isActive("AscendedBeastSkillFeature") || !page)
        return fromCategory();
    // Both stay empty without a section, and then no auxiliary page can be chosen.
    std::optional<std::string> sectionType;
    std::optional<int> auxType;
    if (page->skill_section) {
        if (const BeastSkillCategory* owner = BeastSkillCategory::GetBySkillSectionUid(page->skill_section->uid()))
            sectionType = owner->type();
        auxType = page->skill_section->aux_type_id();
    }
    std::string chosen;
    const Value auxPages = page->beast->field("aux_skill_page_uids"_k);
    // A beast with auxiliary pages starts from its own skill page. A section whose category type
    // is not the plain beast type switches to the page with its auxiliary type id: with
    // "wing_page" mapped to 4, a section of type 4 opens "wing_page". If several pages carry the
    // id, the last one visited wins.
    if (auxPages.isTable() && auxPages.size() > 0) {
        chosen = page->beast->text("skill_page_uid"_k);
        if (sectionType && *sectionType != BoundBeastSkill::kStrTypeBeast && auxType) {
            for (const auto& [auxPage, id] : auxPages.fields()) {
                if (id.integer() == *auxType)
                    chosen = auxPage;
            }
        }
    }
    // Reached with nothing chosen when the beast has no auxiliary pages or names no skill page of
    // its own.
    if (chosen.empty() && page->skill_section)
        chosen = page->skill_section->page_ref();
    if (chosen.empty())
        return fromCategory();
    // The empty display name does not blank the title, since _getTitle reads it from the page
    // model.
    return NodePageCategory{.scene_file = std::nullopt, .page_ref = chosen, .display_name = ""};
}

void BeastSkillSceneController::_buildNodeGroup(const NodeTopic& topic) {
    const Ref<AnchoredBeastSkillTopic> label =
        make<AnchoredBeastSkillTopic>(_labelProps(topic), topic.uid, page_view_model);
    // The click handler is handed on to the node group, so it holds weak references; strong ones
    // could keep the controller and topic alive through their own handler. A click after the
    // controller is gone does nothing, while a vanished topic is passed on as null.
    const Weak<BeastSkillSceneController> weak = this;
    _addLabelNodeGroup(topic, std::string(kTopicTemplate), label,
                       [weak, uid = topic.uid, topicRef = Weak<AnchoredBeastSkillTopic>(label)] {
                           if (const Ref<BeastSkillSceneController> self = weak.lock())
                               self->skillSelected(uid, topicRef.lock());
                       });
}

// Needs the tip position that _addTip worked out; without loaded contents or a tip there is no
// header.
Ref<BasicRenderable> BeastSkillSceneController::_buildTipMessage() {
    if (!contents || !contents->tip)
        return {};
    return make<AnchoredBeastSkillHeader>(AnchoredProps{.world_top = contents->tip->world_top});
}

Ref<DocumentRenderable> BeastSkillSceneController::createOverlayDocument() {
    // The overlay is the controller's own, so it is handed the scene id rather than the controller, which would keep
    // itself alive through it.
    return make<DocumentRenderable>(
        DocumentProps{.ref = std::string(OverlayTemplateRml),
                      .view_ref = "beast_scene_overlay",
                      .params = {{"controller", scene_id}, {"view_model", Value(page_view_model.get())}}});
}

// A node whose model never resolved a skill opens nothing. "mastered" and "level" are fixed
// starting values here; the actual level travels in the view model.
void BeastSkillSceneController::skillSelected(std::string_view skill_uid, const Ref<AnchoredBeastSkillTopic>& topic) {
    const Ref<BeastSkillPageViewModel> page = pageViewModel();
    if (!page)
        return;
    const auto model = page->getNodeViewModel(skill_uid).as<BeastSkillViewModel>();
    if (!model || !model->skill)
        return;
    PageView::LoadModal("skill_purchase_popup",
                        {{"skill_uid", std::string(skill_uid)},
                         {"beast_uid", model->beast->uid()},
                         {"preset_slot_id", page->preset_slot_id ? Value(*page->preset_slot_id) : Value()},
                         {"mastered", false},
                         {"level", 1},
                         {"view_model", Value(model.get())},
                         {"anchored_skill_topic", Value(topic.get())}},
                        "v_hero_skill_purchase_popup.rml");
}

// Updates the topics in place rather than rebuilding the nodes, so positions and click handlers
// stay. It does nothing before the contents are loaded.
void BeastSkillSceneController::refresh() {
    const Ref<BeastSkillPageViewModel> page = pageViewModel();
    if (!page || !contents)
        return;
    for (const auto& [uid, renderable] : anchored_rml_renderables) {
        const auto group = renderable.as<NodeGroup>();
        // Renderables that are not node groups with a beast skill topic are passed over.
        const auto topic = group ? group->topic().as<AnchoredBeastSkillTopic>() : nullptr;
        if (!topic)
            continue;
        const auto model = page->getNodeViewModel(uid).as<BeastSkillViewModel>();
        if (!model)
            continue;
        model->update();
        topic->updateViewModel(model);
        // A topic without an element still gets its new model, so only the redraw is skipped.
        if (const Ref<rml::Element> element = topic->getElement())
            topic->formatTemplate(*element);
    }
}

} // namespace veldrane
