#pragma once

#include "base/Runtime.h"
#include "framework/data/Expectation.h"
#include "framework/net/NetRequest.h"
#include "platform/app/ZRTimer.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

/// The parts of a skill key: owner id and skill id, and the preset slot id for a key of three parts.
struct SkillKeyParts {
    std::string owner;
    std::string skill;
    std::optional<std::string> slot;
};

/// "hero_id.skill_id" or "hero_id.preset_slot_id.skill_id".
SkillKeyParts consumeSkillKey(std::string_view key);

/// Learn and downgrade taps on skills that wait to be sent. A tap shows its level at once through an expectation on the
/// record; taps on one skill leave as one request, at most one request is in flight, and an error takes every tap back.
class LearnSkillCache {
public:
    virtual ~LearnSkillCache() = default;

    struct Entry {
        /// Net levels tapped and not yet confirmed; negative for a net downgrade.
        int count = 0;
        /// The points that those levels take; negative when points come back.
        double skill_point_cost = 0;
        /// The confirmed level that count is counted from.
        int level = 0;
        int max = 0;
        /// The skill type id, as text.
        std::string type;
    };

    static constexpr double kMergeSeconds = 2;

    bool upgrade(std::string_view key, int levels = 1);
    /// Nothing for a negative count.
    std::optional<bool> downgrade(std::string_view key, std::optional<int> levels);
    /// Whether the skill may go one level down from the level shown; reads the records only.
    bool canDowngradeSkill(std::string_view key, int currentLevel) const;
    bool hasPending() const { return !_expected.empty(); }
    void processUpdates() { _tryNext(false); }
    void revert();
    void cleanup() { revert(); }

    const std::map<std::string, Entry>& entries() const { return cached_skills; }
    /// The level shown for a key while it has an entry.
    std::optional<int> shownLevel(std::string_view key) const;

protected:
    /// What one skill family knows of its keys, definitions and records.
    struct Skill {
        int max = 0;
        std::string type;
        std::string uid;
        std::function<double(int)> pointCost;
    };
    struct Records {
        /// The level of the key's record; none without a record.
        std::optional<int> level;
        /// Whether the key names a record at all (for the downgrade test).
        bool exists = false;
        /// Of the records the downgrade test scans, each skill id with its level.
        std::vector<std::pair<int, int>> scanned;
    };

    virtual SkillKeyParts split(std::string_view key) const = 0;
    virtual std::optional<Skill> skill(const SkillKeyParts& parts) const = 0;
    virtual std::optional<int> recordLevel(std::string_view key, const SkillKeyParts& parts) const = 0;
    virtual Records scan(std::string_view key, const SkillKeyParts& parts) const = 0;
    /// Cumulative requirements of a skill id at a level: required skill uid to level.
    virtual std::map<std::string, int> cumulativeReqs(int skillId, int level) const = 0;
    virtual double availablePoints(const SkillKeyParts& parts, const Skill& skill) const = 0;
    virtual Expectation expect(std::string_view key, const SkillKeyParts& parts, int level) const = 0;
    virtual NetRequest request(const SkillKeyParts& parts, int count) const = 0;
    virtual bool inFlight() const { return _onreq; }
    /// False for a family whose skills are never lowered level by level.
    virtual bool takesDowngrades() const { return true; }

    void _tryNext(bool forceSend);
    void _reqUpgrade(const std::string& key);

    std::map<std::string, Entry> cached_skills;
    std::deque<std::string> _skillQueue;
    bool _onreq = false;
    std::deque<Expectation> _expected;
    std::optional<std::size_t> _cache_queue_timer_count;
    Ref<ZRTimer> _cache_queue_timer;
    Lifetime _lifetime;
};

/// Hero skill learns and downgrades, of learned skills and of skills in presets.
class LearnHeroSkillCache final : public LearnSkillCache, public Singleton<LearnHeroSkillCache> {
public:
    using Singleton::GetInstance;
    /// The net cost of the waiting entries of that type id: only preset keys when the flag is set, only the others
    /// when not.
    double cachedSkillPointsByType(std::string_view skillType, bool preset) const;

private:
    SkillKeyParts split(std::string_view key) const override { return consumeSkillKey(key); }
    std::optional<Skill> skill(const SkillKeyParts& parts) const override;
    std::optional<int> recordLevel(std::string_view key, const SkillKeyParts& parts) const override;
    Records scan(std::string_view key, const SkillKeyParts& parts) const override;
    std::map<std::string, int> cumulativeReqs(int skillId, int level) const override;
    double availablePoints(const SkillKeyParts& parts, const Skill& skill) const override;
    Expectation expect(std::string_view key, const SkillKeyParts& parts, int level) const override;
    NetRequest request(const SkillKeyParts& parts, int count) const override;
};

/// Beast skill learns and downgrades of every beast, learned and in presets.
class LearnBeastSkillCache final : public LearnSkillCache, public Singleton<LearnBeastSkillCache> {
public:
    using Singleton::GetInstance;
    static SkillKeyParts ConsumeBeastSkillKey(std::string_view key) { return consumeSkillKey(key); }
    double cachedSkillPointsByType(std::string_view skillTypeId, bool preset) const;

private:
    SkillKeyParts split(std::string_view key) const override { return ConsumeBeastSkillKey(key); }
    std::optional<Skill> skill(const SkillKeyParts& parts) const override;
    std::optional<int> recordLevel(std::string_view key, const SkillKeyParts& parts) const override;
    Records scan(std::string_view key, const SkillKeyParts& parts) const override;
    std::map<std::string, int> cumulativeReqs(int skillId, int level) const override;
    double availablePoints(const SkillKeyParts& parts, const Skill& skill) const override;
    Expectation expect(std::string_view key, const SkillKeyParts& parts, int level) const override;
    NetRequest request(const SkillKeyParts& parts, int count) const override;
};

/// The player's account skill learns, and the reset of a whole tree with an item.
class LearnPlayerSkillCache final : public LearnSkillCache, public Singleton<LearnPlayerSkillCache> {
public:
    using Singleton::GetInstance;
    /// The pending cost of the entries whose tree is paid by the same progression as that type id.
    double cachedSkillPointsByType(std::string_view skillType) const;
    bool isNetReqActive() const { return _onreq; }

    /// Shows the category's learned skills at level 0 and asks the server to reset them with the item. With both an
    /// owner and a callback the request is one the owner waits for, and the callback runs on its answer.
    bool resetSkillTree(int categoryId, int itemId, bool buy, RequestOwner wait_req_owner = {},
                        std::function<void()> wait_req_callback = {});
    bool hasPendingReset() const { return !_resets.empty(); }

private:
    SkillKeyParts split(std::string_view key) const override { return {{}, std::string(key), std::nullopt}; }
    std::optional<Skill> skill(const SkillKeyParts& parts) const override;
    std::optional<int> recordLevel(std::string_view key, const SkillKeyParts& parts) const override;
    Records scan(std::string_view key, const SkillKeyParts& parts) const override;
    std::map<std::string, int> cumulativeReqs(int skillId, int level) const override;
    double availablePoints(const SkillKeyParts& parts, const Skill& skill) const override;
    Expectation expect(std::string_view key, const SkillKeyParts& parts, int level) const override;
    NetRequest request(const SkillKeyParts& parts, int count) const override;
    bool takesDowngrades() const override { return false; }

    /// The expectations of each reset in flight, kept apart from the taps' own so that a reset's answer touches no tap.
    std::map<int, std::vector<Expectation>> _resets;
    int _lastReset = 0;
};

} // namespace veldrane
