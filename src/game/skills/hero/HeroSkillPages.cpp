/*
 * Builds what the hero skill pages show, from a page source that names a hero, another hero shown
 * in its place, or one of two kinds of preset. The source is reduced to an identity, skill levels
 * and available points, with the same order of precedence each time: preset slot, hero preset,
 * override hero, hero. Node view models combine those levels with the skill graph's answer and the
 * unlock groups. A started page listens to its hero's skill graph, rebuilds the node that changed
 * and hands the new model to the callbacks registered for that node.
 */
#include "game/skills/hero/HeroSkillPages.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPreset.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/progression/model/UnlockManager.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/hero/HeroSkillHeader.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

// Goes through Value so that an id held as a double gets the text form of Value, not the one fmt
// gives a double.
std::string idText(double number) {
    return Value(number).text();
}

int typeIdOf(std::string_view skill_type_str) {
    return Value(BoundHeroSkill::GetSkillType(skill_type_str)).integer();
}

/// The hero whose records hold the page's skills: none for a hero the player does not own.
int heroIdOf(const HeroSkillPageSource& source) {
    return source.hero ? source.hero->id() : 0;
}

/// Whether the override is one of the player's own heroes, of the same user as the page's.
Ref<Hero> ownOverride(const HeroSkillPageSource& source) {
    if (!source.override_hero || !source.hero || source.hero->user_id() != source.override_hero->user_id())
        return nullptr;
    // The lookup takes the hero id alone, so the user ids are compared first; otherwise another
    // user's hero could be mistaken for one of the player's.
    return Hero::Get(source.override_hero->id());
}

} // namespace

// Pages

const HeroSkillPage* HeroSkillPage::GetBySkillId(int skill_id) {
    // The page's node table is looked up by the decimal text of the id, so skill 12 is sought as
    // "12". The first page that has it wins, and null means no page does.
    const std::string key = std::to_string(skill_id);
    for (const HeroSkillPage* page : GetAll()) {
        if (page->field("nodeIds"_k)[Key(key)].truthy())
            return page;
    }
    return nullptr;
}

// Unlock groups

HeroSkillUnlockManager::HeroSkillUnlockManager(Ref<Hero> owner, UnlockManager::LevelFunction get_level_func)
    : hero(std::move(owner)) {
    // Each skill type gets one manager, shared by all uids of that type, so refreshing it for one
    // skill refreshes its whole type. A uid listed under two types ends up with the manager of the
    // type visited last.
    for (const auto& [type, uids] : HeroSkill::GetSkillsPerType()) {
        UnlockManager::Elements elements;
        for (const std::string& uid : uids) {
            if (const HeroSkill* skill = HeroSkill::Get(uid))
                elements[uid] =
                    UnlockManager::createElementData(uid, skill->field("unlock_group"_k), skill->field("levels"_k));
        }
        const auto manager = std::make_shared<UnlockManager>(std::move(elements), get_level_func);
        skill_unlock_managers[type] = manager;
        // Uids without a skill record are mapped as well, though they have no element in the
        // manager.
        for (const std::string& uid : uids)
            uid_unlock_map[uid] = manager;
    }
}

void HeroSkillUnlockManager::refreshUnlocks() {
    for (const auto& [type, manager] : skill_unlock_managers)
        manager->refreshUnlocks();
}

// A skill must pass two tests: its own visibility for the hero, then that of its unlock group. The
// first is cheaper in that it returns before any group is refreshed. A uid that no type lists
// counts as visible and is only logged.
bool HeroSkillUnlockManager::isSkillVisible(std::string_view uid) {
    const auto found = uid_unlock_map.find(uid);
    if (found == uid_unlock_map.end()) {
        log::warning("Checking the visiblity for a uid not in the original map! Returning true. uid: %s", uid);
        return true;
    }
    const HeroSkill* skill = HeroSkill::Get(uid);
    if (skill && !skill->isVisible(hero.get()))
        return false;
    // The groups follow the levels of the moment.
    found->second->refreshUnlocks();
    return found->second->isElementVisible(uid);
}

// Node view models

std::string HeroSkillViewModel::GetId(const HeroSkillPageSource& source) {
    // Without a hero the id part is 0. The prefixes keep the kinds of source apart, so a hero
    // shown as an override never shares an identity with the same hero shown as the page's own.
    // The header view model returns this text as its own id, so a change of format or order
    // reaches both.
    const int heroId = heroIdOf(source);
    if (source.skill_preset_slot)
        return fmt::format("HeroSkillPreset.{}.{}", heroId,
                           HeroSkillPreset::getPresetSlotId(*source.skill_preset_slot));
    if (source.hero_preset)
        return fmt::format("HeroPreset.{}.{}", source.hero_preset->hero_id(), source.hero_preset->slot_id());
    if (const Ref<Hero>& other = source.override_hero)
        return fmt::format("OtherHero.{}.{}.{}", idText(other->user_id()), idText(other->empire_id()), other->id());
    if (const Ref<Hero>& hero = source.hero)
        return fmt::format("UserHero.{}.{}.{}", idText(hero->user_id()), idText(hero->empire_id()), hero->id());
    return "UserHero.nil";
}

int HeroSkillViewModel::GetSkillLevel(std::string_view uid, const HeroSkillPageSource& source) {
    if (source.skill_preset_slot)
        return PresetHeroSkill::GetLevel(uid, heroIdOf(source),
                                         HeroSkillPreset::getPresetSlotId(*source.skill_preset_slot));
    if (source.hero_preset)
        return PresetHeroSkill::GetLevel(uid, heroIdOf(source), source.hero_preset->slot_id());
    if (const Ref<Hero>& other = source.override_hero) {
        // An override hero that carries its own skill table is read from it; the bound records are
        // asked only when there is no such table.
        const Value skills = other->field("skills"_k);
        if (skills.isTable())
            return skills[Key(uid)]["level"_k].integer();
        return BoundHeroSkill::GetLevel(uid, other->id());
    }
    return source.hero ? BoundHeroSkill::GetLevel(uid, source.hero->id()) : 0;
}

// The graph answers for the page's hero, or for an override that belongs to the same user. Another
// user's hero has no graph here, so its state is worked out from the level alone. An unknown uid
// gives back the level, neither available nor at maximum.
HeroSkillViewModel::SkillData HeroSkillViewModel::GetSkillData(std::string_view uid, int level,
                                                               const HeroSkillPageSource& source) {
    const HeroSkill* skill = HeroSkill::Get(uid);
    if (!skill)
        return {level, false, false};
    const std::optional<int> gearSlot =
        source.hero_preset ? std::optional(source.hero_preset->slot_id()) : std::nullopt;
    Ref<Hero> graphOwner = ownOverride(source);
    // With an override present the page's own hero must not step in, or its graph would answer for
    // a different hero.
    if (!graphOwner && !source.override_hero)
        graphOwner = source.hero;
    if (graphOwner) {
        const SkillCheck check =
            graphOwner->skillGraph(gearSlot, source.skill_preset_slot)->checkNextLevel(skill->id(), level);
        if (check.skill)
            return {check.level, check.available, check.isMax};
    }
    // Used without a graph or when the graph returns no skill: level 3 of 5 gives available and
    // not max, level 5 of 5 gives both, and level 0 of 5 gives neither.
    return {level, level > 0, level == skill->getMaxLevel()};
}

Ref<HeroSkillViewModel> HeroSkillViewModel::Get(std::string_view uid, const std::optional<SkillData>& given,
                                                const HeroSkillPageSource& source, std::string_view skill_type_str,
                                                HeroSkillUnlockManager* unlock_manager) {
    const Ref<HeroSkillViewModel> model = make<HeroSkillViewModel>(std::string(uid));
    const HeroSkill* skill = HeroSkill::Get(uid);
    // The result is never null: an unknown uid yields a model that has its uid and none of the
    // fields set below.
    if (!skill)
        return model;
    const int level = GetSkillLevel(uid, source);
    // Given data spares a second question to the graph. Only its availability and maximum flags
    // are used; the level comes from the source either way.
    const SkillData data = given ? *given : GetSkillData(uid, level, source);
    // Rows are read from level 1 up, so a skill without points uses row 1, while one at level 4
    // uses row 4.
    const int rowLevel = std::max(level, 1);
    const Fields row = skill->levelData(rowLevel);
    model->hero_skill = skill;
    model->level = level;
    model->max = skill->getMaxLevel();
    model->name = skill->getName();
    model->skill_preset_slot = source.skill_preset_slot;
    model->hero_preset = source.hero_preset;
    model->skill_type = BoundHeroSkill::GetSkillType(skill_type_str);
    // The level 1 image serves at every level, unless the locked image replaces it further down.
    model->image = skill->getLevelImage(1);
    model->frame_image = row.nonEmptyText("frame_image"_k);
    const Hero* hero = source.hero.get();
    // At maximum there is no further level to require, so the locks are not checked and both
    // required levels are set to 1.
    if (data.isMax) {
        model->node_state = NodeState::MAX;
        model->group_state = GroupState::ENABLED;
        model->feature_state = FeatureState::UNLOCKED;
        model->next_level = 1;
        model->ascend_level = 1;
    } else {
        model->next_level = row.integer("req_level"_k);
        model->ascend_level = row.integer("ascended_req_level"_k);
        const bool ascendedLocked =
            hero && skill->isAscendedType() &&
            skill->ascendLevelLocked(Hero::GetAscendedLevel(hero->id(), model->skill_type), rowLevel);
        // A missing hero counts as locked, and testing it first keeps the null pointer out of
        // levelLocked.
        const bool levelLocked = !hero || skill->levelLocked(hero, std::nullopt, rowLevel) || ascendedLocked;
        // A skill with points is never shown locked.
        const bool enabled = (data.available && !levelLocked) || level > 0;
        model->node_state = enabled ? NodeState::ENABLED : NodeState::DISABLED;
        model->group_state = enabled ? GroupState::ENABLED : GroupState::DISABLED;
        // Being disabled is not the same as being locked. At level 0 with the hero level met but
        // the graph saying unavailable, the node is disabled, yet its feature stays unlocked and
        // no requirement text is made.
        if (!enabled && levelLocked) {
            model->feature_state = FeatureState::LOCKED;
            if (!skill->locked_image().empty())
                model->image = skill->locked_image();
            // An ascended skill names the level of its own type: type "Combat" with a required
            // level of 5 uses the key "hero_combat_level_txt" and the number 5. Others use the
            // general hero level text.
            const std::string type = skill->type();
            const std::string lock =
                skill->isAscendedType() && !type.empty()
                    ? localize("hero_" + strings::lower(type) + "_level_txt", {{"hero_level", model->ascend_level}})
                    : localize("hero_level_txt", {{"hero_level", model->next_level}});
            model->requires_text = fmt::format("{} {}", localize("requires_txt"), lock);
        } else {
            model->feature_state = FeatureState::UNLOCKED;
        }
    }
    // Comes last so that hiding overrides the group state chosen above, even for a skill at
    // maximum. The node and feature states stay as they are.
    if (unlock_manager && !unlock_manager->isSkillVisible(uid))
        model->group_state = GroupState::HIDDEN;
    return model;
}

// Answers the fields that only hero skills have and leaves other names to the base class. Without
// a preset slot the value is empty.
Value HeroSkillViewModel::getField(Key field) const {
    const std::string_view name = field.text();
    if (name == "ascend_level")
        return ascend_level;
    if (name == "next_level")
        return next_level;
    if (name == "skill_type")
        return skill_type;
    if (name == "skill_preset_slot")
        return skill_preset_slot ? Value(*skill_preset_slot) : Value();
    return NodeViewModel::getField(field);
}

// The page view model

std::string HeroSkillPageViewModel::GetId(std::string_view skill_type_str, const HeroSkillSection* section,
                                          const HeroSkillPageSource& source) {
    // The parts are joined without a separator: source "HeroPreset.4.2", type "Combat" and no
    // section give "HeroPreset.4.2Combatnil".
    return HeroSkillViewModel::GetId(source) +
           (skill_type_str.empty() ? std::string("nil") : std::string(skill_type_str)) +
           (section ? section->uid() : std::string("nil"));
}

double HeroSkillPageViewModel::GetAvailablePoints(std::string_view skill_type_str, const HeroSkillPageSource& source) {
    const int typeId = typeIdOf(skill_type_str);
    if (source.skill_preset_slot) {
        if (!source.hero)
            return 0;
        const Ref<HeroSkillPreset> preset = HeroSkillPreset::SafeGet(source.hero->id(), *source.skill_preset_slot);
        // A preset spends from the hero's whole total, not from what the hero has left: with 10
        // points in total and 4 assigned in the preset, 6 are available.
        return Hero::GetTotalPoints(*source.hero, typeId) -
               HeroSkillPreset::GetAssignedPresetPoints(preset.get(), typeId);
    }
    if (source.hero_preset)
        return source.hero ? source.hero->availPresetSkillPointsByType(source.hero_preset->slot_id(), typeId) : 0;
    const Ref<Hero>& shown = source.override_hero ? source.override_hero : source.hero;
    return shown ? Hero::GetAvailablePoints(*shown, typeId) : 0;
}

HeroSkillPageViewModel::HeroSkillPageViewModel(std::string type, const HeroSkillSection* section,
                                               HeroSkillPageSource pageSource, std::function<void()> closed,
                                               Weak<HeroSkillHeaderViewModel> parent)
    : skill_type_str(std::move(type)), skill_section(section), source(std::move(pageSource)),
      on_closed(std::move(closed)), parent_view_model(std::move(parent)) {
    // Reads the member source, since the parameter has been moved from. The level function
    // captures this page, so the unlock manager must not outlive it; the page owns it for that
    // reason.
    unlock_manager = std::make_unique<HeroSkillUnlockManager>(
        source.hero, [this](std::string_view uid) { return getNodeLevel(uid); });
}

int HeroSkillPageViewModel::getNodeLevel(std::string_view node_uid) const {
    if (!source.hero)
        return 0;
    HeroSkillPageSource own = source;
    // Unlock groups follow the player's own hero, so the override is dropped from a copy of the
    // source. A preset slot or hero preset stays and still decides which levels count.
    own.override_hero = nullptr;
    return HeroSkillViewModel::GetSkillLevel(node_uid, own);
}

// An unknown skill has no requirements and gives an empty map.
NodeRequirements HeroSkillPageViewModel::getNodeRequirements(std::string_view node_uid, int node_level) const {
    NodeRequirements requirements;
    if (const HeroSkill* skill = HeroSkill::Get(node_uid)) {
        for (const auto& [uid, needed] : skill->getRequirementsForSkill(node_level))
            requirements[uid] = static_cast<int>(needed);
    }
    return requirements;
}

std::string HeroSkillPageViewModel::getId() const {
    return GetId(skill_type_str, skill_section, source);
}

// The parent is held weakly because the header view model owns its pages, and a strong reference
// back would keep both alive. Once the parent is gone, the call does nothing.
void HeroSkillPageViewModel::freezeAction() {
    if (const Ref<HeroSkillHeaderViewModel> parent = parent_view_model.lock())
        parent->freezeAction();
}

void HeroSkillPageViewModel::unfreezeAction() {
    if (const Ref<HeroSkillHeaderViewModel> parent = parent_view_model.lock())
        parent->unfreezeAction();
}

void HeroSkillPageViewModel::start() {
    NodePageViewModel::start();
    // The connection check keeps a repeated start from adding a second listener, which would run
    // each update twice.
    if (source.hero && !update_skill_node.connected()) {
        const std::optional<int> gearSlot =
            source.hero_preset ? std::optional(source.hero_preset->slot_id()) : std::nullopt;
        // Takes the graph of the same gear slot and preset slot that GetSkillData reads for the
        // page's hero, so updates and first reads agree.
        update_skill_node =
            source.hero->skillGraph(gearSlot, source.skill_preset_slot)
                ->_addListener(guard([this](const SkillCheck& check) { _heroSkillGlobalUpdate(check); }));
    }
    if (const Ref<HeroSkillHeaderViewModel> parent = parent_view_model.lock())
        parent->start();
}

void HeroSkillPageViewModel::stop() {
    update_skill_node.disconnect();
    if (const Ref<HeroSkillHeaderViewModel> parent = parent_view_model.lock())
        parent->stop();
}

void HeroSkillPageViewModel::cleanup() {
    // Ends the graph listener and stops the parent before the base class cleans up.
    stop();
    NodePageViewModel::cleanup();
}

void HeroSkillPageViewModel::close() {
    if (on_closed)
        on_closed();
}

// Builds a fresh model and replaces the stored one, without running the update callbacks. An empty
// uid gives null and stores nothing.
Ref<NodeViewModel> HeroSkillPageViewModel::_updateNodeViewModel(std::string_view node_uid) {
    if (node_uid.empty())
        return {};
    const Ref<HeroSkillViewModel> model =
        HeroSkillViewModel::Get(node_uid, std::nullopt, source, skill_type_str, unlock_manager.get());
    node_view_models[std::string(node_uid)] = model;
    return model;
}

void HeroSkillPageViewModel::_heroSkillGlobalUpdate(const SkillCheck& check) {
    if (!check.skill || check.skill->uid.empty())
        return;
    const std::string uid = check.skill->uid;
    const Ref<HeroSkillViewModel> model =
        HeroSkillViewModel::Get(uid, HeroSkillViewModel::SkillData{check.level, check.available, check.isMax}, source,
                                skill_type_str, unlock_manager.get());
    // Stored before the callbacks run, so one that looks the node up finds the new model. It is
    // stored even when nobody is registered for the node.
    node_view_models[uid] = model;
    const auto callbacks = node_view_model_updates.find(uid);
    if (callbacks == node_view_model_updates.end())
        return;
    // Loops over a copy, as a callback may add or remove registrations for this node and so
    // invalidate the iterators of the original set. One added meanwhile is first called at the
    // next update.
    for (const NodeUpdateCallback& callback : std::set(callbacks->second))
        (*callback)(model);
}

} // namespace veldrane
