#pragma once

#include "framework/data/StaticData.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeProgressionPage.h"

#include <set>

namespace veldrane {

class PlayerSkill;
class PlayerSkillCategory;
class PlayerSkillSection;

/// The grid of one player skill tree: `nodes` and `passthrough_nodes` keyed by "row,column", `links` by two such keys.
class PlayerSkillPage final : public StaticRecord<PlayerSkillPage, NodePageRecord> {
public:
    /// The same lists as a free-layout page.
};

/// What one node of the player skill tree shows: the learned level, the lock and its reason.
class PlayerSkillViewModel final : public NodeViewModel {
public:
    /// The cached one, evaluated again; an empty one (not cached) for a uid that names no player skill.
    static Ref<PlayerSkillViewModel> Get(std::string_view skill_uid);

    explicit PlayerSkillViewModel(std::string uid) : NodeViewModel(std::move(uid)) {}

    /// Whether an ability that the skill helps unlock runs or cools down.
    bool isAbilityActive() const;
    void update();

    int key = 0;
    const PlayerSkill* skill = nullptr;
    Fields skill_level_data;
    Fields next_skill_level_data;
    bool is_ability_skill = false;
    bool is_mastered = false;
    std::string description;
    std::string cannot_level_up_reason;
    std::optional<std::string> cannot_level_down_reason;

    Value getField(Key key) const override;
};

/// One player skill category as the tree shows it.
class PlayerSkillPageViewModel final : public NodePageViewModel {
public:
    /// Cached by category and section; the first request fixes whether it listens.
    static Ref<PlayerSkillPageViewModel> GetInstance(const PlayerSkillCategory& category,
                                                     const PlayerSkillSection* skillSection, bool listen_for_updates);

    PlayerSkillPageViewModel(const PlayerSkillCategory& category, const PlayerSkillSection* skillSection,
                             bool listen_for_updates);

    int getNodeLevel(std::string_view node_uid) const override;
    NodeRequirements getNodeRequirements(std::string_view node_uid, int node_level) const override;
    std::string getId() const override;
    void freezeAction() override {}
    void unfreezeAction() override {}
    void start() override;
    void stop() override;
    /// Dots and links of a free-layout page start hidden.
    bool isInitiallyVisible() const override { return false; }

    /// Only a page that listens takes callbacks.
    void registerAllSkillUpdate(const PageUpdateCallback& callback);
    void unregisterAllSkillUpdate(const PageUpdateCallback& callback);
    void updateAllNodeViewModels();

    const PlayerSkillCategory& category;
    const PlayerSkillSection* skill_section = nullptr;
    const bool listen_for_updates;

protected:
    Ref<NodeViewModel> _updateNodeViewModel(std::string_view node_uid) override;

private:
    void onSkillChanged(const std::string& key);

    std::set<PageUpdateCallback> _updates;
    Connection _listener;
};

} // namespace veldrane
