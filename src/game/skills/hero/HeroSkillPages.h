#pragma once

#include "framework/data/StaticData.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeProgressionPage.h"

#include <functional>
#include <memory>

namespace veldrane {

class Hero;
class HeroPreset;
class HeroSkill;
class HeroSkillHeaderViewModel;
class HeroSkillSection;
struct SkillCheck;
class UnlockManager;

/// One laid-out page of a hero skill tree; `nodeIds` names the skills on it.
class HeroSkillPage final : public StaticRecord<HeroSkillPage, NodePageRecord> {
public:
    /// The page whose `nodeIds` holds the skill; null when none does.
    static const HeroSkillPage* GetBySkillId(int skill_id);
};

/// What a hero skill page is about: whose skills, kept where, shown in place of whom.
struct HeroSkillPageSource {
    /// Empty for a hero the player does not own.
    Ref<Hero> hero;
    std::optional<int> skill_preset_slot;
    Ref<HeroPreset> hero_preset;
    /// Another player's hero, or one of the player's own that is not the active one.
    Ref<Hero> override_hero;
};

/// Reveals the skills of each type group by group, for one hero.
class HeroSkillUnlockManager {
public:
    /// `get_level_func` answers a skill's level.
    HeroSkillUnlockManager(Ref<Hero> hero, std::function<int(std::string_view uid)> get_level_func);
    void refreshUnlocks();
    bool isSkillVisible(std::string_view uid);

    Ref<Hero> hero;

private:
    std::map<std::string, std::shared_ptr<UnlockManager>, std::less<>> skill_unlock_managers;
    std::map<std::string, std::shared_ptr<UnlockManager>, std::less<>> uid_unlock_map;
};

/// The node of one hero skill: its shown level, lock and images.
class HeroSkillViewModel final : public NodeViewModel {
public:
    /// The identity of a header: "UserHero.", "OtherHero.", "HeroPreset." or "HeroSkillPreset." and the ids.
    static std::string GetId(const HeroSkillPageSource& source);
    static int GetSkillLevel(std::string_view uid, const HeroSkillPageSource& source);
    /// What the graph of the page (or the record) says of the next level.
    struct SkillData {
        int level = 0;
        bool available = false;
        bool isMax = false;
    };
    static SkillData GetSkillData(std::string_view uid, int level, const HeroSkillPageSource& source);
    static Ref<HeroSkillViewModel> Get(std::string_view uid, const std::optional<SkillData>& data,
                                       const HeroSkillPageSource& source, std::string_view skill_type_str = {},
                                       HeroSkillUnlockManager* unlock_manager = nullptr);

    explicit HeroSkillViewModel(std::string uid) : NodeViewModel(std::move(uid)) {}

    Value getField(Key key) const override;

    int ascend_level = 1;
    std::optional<int> skill_preset_slot;
    Ref<HeroPreset> hero_preset;
    std::string skill_type;
    const HeroSkill* hero_skill = nullptr;
};

/// One hero skill page: one type, and perhaps one section, of one hero's tree, learned or in a preset.
class HeroSkillPageViewModel final : public NodePageViewModel {
public:
    static std::string GetId(std::string_view skill_type_str, const HeroSkillSection* section,
                             const HeroSkillPageSource& source);
    /// Possibly negative.
    static double GetAvailablePoints(std::string_view skill_type_str, const HeroSkillPageSource& source);

    HeroSkillPageViewModel(std::string skill_type_str, const HeroSkillSection* skill_section,
                           HeroSkillPageSource source, std::function<void()> on_closed,
                           Weak<HeroSkillHeaderViewModel> parent_view_model);

    int getNodeLevel(std::string_view node_uid) const override;
    NodeRequirements getNodeRequirements(std::string_view node_uid, int node_level) const override;
    std::string getId() const override;
    void freezeAction() override;
    void unfreezeAction() override;
    void start() override;
    void stop() override;
    void cleanup() override;
    void close() override;

    std::string skill_type_str;
    const HeroSkillSection* skill_section;
    HeroSkillPageSource source;
    std::function<void()> on_closed;
    Weak<HeroSkillHeaderViewModel> parent_view_model;
    std::unique_ptr<HeroSkillUnlockManager> unlock_manager;

protected:
    Ref<NodeViewModel> _updateNodeViewModel(std::string_view node_uid) override;

private:
    void _heroSkillGlobalUpdate(const SkillCheck& check);

    /// The listener on the hero's skill graph, while the page runs.
    Connection update_skill_node;
};

} // namespace veldrane
