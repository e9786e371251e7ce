#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class UnlockManager;

/// Which nodes of one research tree are shown, and which newly available nodes the player has already seen unlocked
/// on this device.
class ResearchUnlockManager {
public:
    static constexpr std::string_view kSeenFile = "unlocked_research_nodes.dat";
    /// Research uid to whether its node just became available.
    using Candidates = std::map<std::string, bool, std::less<>>;

    /// A tree that the player may not see makes a manager that shows every node. `level` answers a node's level.
    ResearchUnlockManager(std::int64_t userId, std::string_view categoryUid,
                          std::function<int(std::string_view uid)> level);
    ~ResearchUnlockManager();

    void refreshUnlocks();
    bool isResearchVisible(std::string_view uid) const;
    /// Leaves true only the nodes whose unlock effect is to play now, and remembers them as seen.
    void checkUnlockedNodesForEffect(Candidates& candidates, bool always) const;

    std::int64_t user_id = 0;
    std::unique_ptr<UnlockManager> unlock_manager;
};

/// The bonus lines of a research level.
namespace ResearchInfoUtil {

struct BonusLine {
    std::string name;
    std::string amount;
};
struct RankUpInfo {
    std::vector<BonusLine> current;
    std::vector<BonusLine> next;
};

/// The lines of the level and of the next. Before the first level, the first level's bonuses at 0.
RankUpInfo GetRankUpInfo(std::string_view researchUid, int level);

} // namespace ResearchInfoUtil

} // namespace veldrane
