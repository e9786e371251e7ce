#pragma once

#include "base/Signal.h"
#include "framework/core/tasks/Task.h"
#include "framework/data/Fields.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace veldrane {

class HeroSkill;
class SkillGraph;
class SyncedData;

/// One hero skill in a graph, at the level that the graph's source holds.
struct SkillNode {
    int id = 0;
    std::string uid;
    const HeroSkill* heroSkill = nullptr;
    int currentLevel = 0;
    int maxLevel = 0;
    /// Levels of this skill that other skills require.
    std::set<int> levels;
};

/// Whether the level after `level` can be learned.
struct SkillCheck {
    const SkillNode* skill = nullptr;
    int level = 0;
    bool available = false;
    bool isMax = false;
    std::optional<bool> meets_skill_requirements;
    std::optional<bool> meets_hero_level_requirements;
    std::optional<bool> meets_ascended_req;
};

/// The hero skills of one hero and one source of levels (its learned skills, a gear preset or a skill preset), kept
/// current from the synced records: each change re-checks the skill it touches and tells the listeners.
class SkillGraph final : public Object {
public:
    using Callback = std::function<void(const SkillCheck&)>;
    using Filter = std::function<bool(const SkillNode&)>;
    struct Reach {
        int level = 0;
        double points = 0;
    };

    /// `gearPresetSlot` is the gear preset's `slot_id`; a skill preset slot, as the player counts it, wins over it.
    SkillGraph(int heroId, std::optional<int> gearPresetSlot, std::optional<int> skillPresetSlot);

    Connection _addListener(Callback listener) { return _onCheck.connect(std::move(listener)); }
    void _buildSkillGraph();
    /// One synced skill record by its key; null when it was deleted.
    void _update(std::string_view key, const SyncedData* record);
    void setLevel(int skillId, int level);
    /// Checks the next level of each node that passes, one node a turn, in a task that stops with the graph.
    void checkAllNextLevel(Filter filter = {}, Callback callback = {});
    /// For level + 1. Without a callback the listeners hear of it.
    SkillCheck checkNextLevel(int skillId, int level, const Callback& callback = {});
    Reach checkReqForMultipleLevels(int skillId, int firstLevel, double budget) const;
    Reach getAvailableAutoFillPoints(int skillId, int currentLevel, double points) const;

    int heroId() const { return _heroId; }
    const SkillNode* node(int skillId) const;
    const std::map<int, SkillNode>& nodes() const { return _nodes; }
    /// The slot under which its preset records are stored; nothing for the learned skills.
    std::optional<int> storedSlot() const { return _storedSlot; }
    bool isRechecking() const;

    /// The registrations that the owning hero made, dropped with the graph.
    std::vector<Connection> listening;

private:
    SkillCheck checkReq(const SkillNode& node, int level, const Callback& callback);
    SkillCheck checkLevelReqs(const SkillNode& node, int level) const;

    int _heroId;
    std::optional<int> _storedSlot;
    std::map<int, SkillNode> _nodes;
    std::map<std::string, int, std::less<>> _idsByUid;
    Signal<const SkillCheck&> _onCheck;
    std::vector<ScopedTask> _rechecks;
};

} // namespace veldrane
