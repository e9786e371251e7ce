/*
 * Supplies the view models behind the player's skill pages: one node model for each known skill
 * and one page model for each category and section, both kept in a shared cache. A node derives
 * its state, image and lock reason from the skill's definition and the learned levels each time it
 * is updated. A page collects the nodes it has been asked for. If it was built to listen, it also
 * runs its registered callbacks when a learned skill changes, between start and stop.
 */
#include "game/skills/player/PlayerSkillPages.h"

#include "base/Runtime.h"
#include "framework/engine/Localizator.h"
#include "game/city/empire/UserAbility.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/Skills.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

/// Node view models by skill uid and page view models by category and section, kept while the game runs.
struct PlayerSkillModels {
    std::map<std::string, Ref<PlayerSkillViewModel>, std::less<>> nodes;
    std::map<std::string, Ref<PlayerSkillPageViewModel>, std::less<>> pages;
};

PlayerSkillModels& models() {
    return Runtime::get<PlayerSkillModels>();
}

} // namespace

// A known uid yields the same object each time, refreshed before it is returned, so holders of an
// earlier reference see the new state too. An unknown uid gets a new model that is neither cached
// nor updated, which keeps such names out of the cache.
Ref<PlayerSkillViewModel> PlayerSkillViewModel::Get(std::string_view skill_uid) {
    if (!PlayerSkill::Get(skill_uid))
        return make<PlayerSkillViewModel>(std::string(skill_uid));
    Ref<PlayerSkillViewModel>& cached = models().nodes[std::string(skill_uid)];
    if (!cached)
        cached = make<PlayerSkillViewModel>(std::string(skill_uid));
    cached->update();
    return cached;
}

// A cooldown counts as active here, and one matching ability among those connected to the skill is
// enough.
bool PlayerSkillViewModel::isAbilityActive() const {
    for (const int ability : AbilityDef::GetForConnectedIds(uid)) {
        if (const Ref<UserAbility> record = AbilityDef::GetUserAbility(ability);
            record && (record->isActive() || record->isCooldown()))
            return true;
    }
    return false;
}

// Starts from the favourable state, mastered or enabled, and then lets the unmet requirements of
// the next level lower it. An unknown uid leaves all fields as they were.
void PlayerSkillViewModel::update() {
    const PlayerSkill* found = PlayerSkill::Get(uid);
    if (!found)
        return;
    skill = found;
    const int learned = BoundPlayerSkill::GetLevel(uid);
    const int top = found->getMaxLevel();
    level = learned;
    max = top;
    name = found->getName();
    description = found->description();
    is_mastered = learned >= top;
    skill_level_data = found->levelData(learned);
    // At 10 of 10 the next level would be 11, above the top, so its data is left empty.
    next_skill_level_data = learned + 1 > top ? Fields() : found->levelData(learned + 1);
    node_state = is_mastered ? NodeState::MAX : NodeState::ENABLED;
    feature_state = FeatureState::UNLOCKED;
    std::optional<std::string> shown;
    std::string reason;
    if (!is_mastered) {
        // Requirements that name no player skill are passed over, and the first unmet one ends the
        // search, as one is enough to disable the node.
        for (const auto& [required, needed] : found->getRequirements(learned + 1)) {
            if (PlayerSkill::Get(std::string_view(required)) && BoundPlayerSkill::GetLevel(required) < needed) {
                node_state = NodeState::DISABLED;
                shown = found->locked_image();
                reason = localize("research_locked_requirements_not_met");
                break;
            }
        }
        // Checked after the skills so that its reason replaces theirs when both are unmet. Only
        // this case locks the feature: with level 12 needed and 9 reached, the node is disabled,
        // locked, and names level 12.
        const int playerLevel = next_skill_level_data.integer("req_level"_k);
        if (PlayerSkillProgression::GetPlayerLevel() < playerLevel) {
            node_state = NodeState::DISABLED;
            feature_state = FeatureState::LOCKED;
            shown = found->locked_image();
            reason = fmt::format("{} {}", localize("requires_txt"),
                                 localize("hero_level_txt", {{"hero_level", playerLevel}}));
        }
    }
    // Falls back in steps: the locked image if one was chosen and is not empty, then the image of
    // the learned level, then that of level 1.
    if (!shown || shown->empty()) {
        const std::string current = skill_level_data.text("image"_k);
        shown = current.empty() ? found->getImage(1) : current;
    }
    image = shown;
    key = found->id();
    group_state = GroupState::ENABLED;
    // Both fields carry the same text, which is empty when nothing holds the next level back.
    cannot_level_up_reason = reason;
    requires_text = reason;
    cannot_level_down_reason.reset();
    is_ability_skill = found->isAbilitySkill();
}

// Names not handled here go on to the base class, so a new field of this model needs its own case.
Value PlayerSkillViewModel::getField(Key field) const {
    const std::string_view name = field.text();
    if (name == "key")
        return key;
    if (name == "is_ability_skill")
        return is_ability_skill;
    if (name == "is_mastered")
        return is_mastered;
    if (name == "description")
        return description;
    if (name == "cannot_level_up_reason")
        return cannot_level_up_reason;
    return NodeViewModel::getField(field);
}

Ref<PlayerSkillPageViewModel> PlayerSkillPageViewModel::GetInstance(const PlayerSkillCategory& category,
                                                                    const PlayerSkillSection* skillSection,
                                                                    bool listen_for_updates) {
    // Category "a" with section "b" is kept under "ab", and without a section under "a". The
    // listening flag is not part of the key, so the call that first creates a page settles it.
    const std::string key = category.uid() + (skillSection ? skillSection->uid() : std::string());
    Ref<PlayerSkillPageViewModel>& cached = models().pages[key];
    if (!cached)
        cached = make<PlayerSkillPageViewModel>(category, skillSection, listen_for_updates);
    return cached;
}

PlayerSkillPageViewModel::PlayerSkillPageViewModel(const PlayerSkillCategory& category,
                                                   const PlayerSkillSection* skillSection, bool listen_for_updates)
    : category(category), skill_section(skillSection), listen_for_updates(listen_for_updates) {}

int PlayerSkillPageViewModel::getNodeLevel(std::string_view node_uid) const {
    return PlayerSkill::Get(node_uid) ? BoundPlayerSkill::GetLevel(node_uid) : 0;
}

NodeRequirements PlayerSkillPageViewModel::getNodeRequirements(std::string_view node_uid, int node_level) const {
    NodeRequirements requirements;
    if (const PlayerSkill* skill = PlayerSkill::Get(node_uid)) {
        for (const auto& [uid, needed] : skill->getRequirements(node_level))
            requirements[uid] = static_cast<int>(needed);
    }
    return requirements;
}

// The section is not included, so all section pages of a category give the same id.
std::string PlayerSkillPageViewModel::getId() const {
    return category.uid();
}

void PlayerSkillPageViewModel::start() {
    NodePageViewModel::start();
    // The test for a live connection keeps a repeated start from adding a second listener, which
    // would run each callback twice.
    if (listen_for_updates && !_listener.connected())
        _listener = BoundPlayerSkill::_addListener(
            guard([this](const BoundPlayerSkill::Notice& notice) { onSkillChanged(notice.key); }));
}

// Only the connection ends; registered callbacks stay in _updates and work again after the next
// start.
void PlayerSkillPageViewModel::stop() {
    if (listen_for_updates)
        _listener.disconnect();
}

void PlayerSkillPageViewModel::onSkillChanged(const std::string& key) {
    // A record that has gone redraws nothing.
    if (!BoundPlayerSkill::Get(Value(key).integer()))
        return;
    // Runs over a copy of the set, so a callback may register or unregister callbacks without
    // disturbing the loop. One removed during the loop is still called in this round.
    for (const PageUpdateCallback& callback : std::set(_updates))
        (*callback)();
}

void PlayerSkillPageViewModel::registerAllSkillUpdate(const PageUpdateCallback& callback) {
    // Such a page does not attach a listener in start, so a callback accepted here would wait for
    // a call that does not come.
    if (!listen_for_updates) {
        log::critical("cannot listen for updates without this setting");
        return;
    }
    // Null callbacks are kept out because onSkillChanged dereferences each entry without a test.
    if (callback)
        _updates.insert(callback);
}

void PlayerSkillPageViewModel::unregisterAllSkillUpdate(const PageUpdateCallback& callback) {
    _updates.erase(callback);
}

// Reaches only nodes that this page has already fetched through _updateNodeViewModel.
void PlayerSkillPageViewModel::updateAllNodeViewModels() {
    for (const auto& [uid, model] : node_view_models) {
        if (const Ref<PlayerSkillViewModel> skill = model.as<PlayerSkillViewModel>())
            skill->update();
    }
}

// An empty uid gives no model. Any other uid gives one, already refreshed by Get if the skill is
// known, and it is recorded so that later bulk updates include it.
Ref<NodeViewModel> PlayerSkillPageViewModel::_updateNodeViewModel(std::string_view node_uid) {
    if (node_uid.empty())
        return {};
    const Ref<PlayerSkillViewModel> model = PlayerSkillViewModel::Get(node_uid);
    node_view_models[std::string(node_uid)] = model;
    return model;
}

} // namespace veldrane
