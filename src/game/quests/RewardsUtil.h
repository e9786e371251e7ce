#pragma once

#include "base/Markup.h"
#include "framework/core/containers/Counts.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class NamedBonus;
class StaticData;
struct QuestRewardRow;

namespace rml {
class Element;
}

/// One reward: its text and image, or neither when it is not shown.
struct RewardRow {
    std::optional<std::string> text;
    std::optional<std::string> image;
    double amount = 0;
    std::string uid;

    bool isShown() const { return text && !text->empty() && image && !image->empty(); }
};

/// Sums over several levels: bonuses and rewards.
struct MultiLevelRewards {
    CountMap benefits;
    CountMap rewards;
};

/// The rows of what a level, a research, a quest or a drop gives: currencies, items and named bonuses, bonuses told
/// as the new value, as the gain over the level below, or as before and after.
namespace RewardsUtil {

using BonusFormatter = std::function<RewardRow(const NamedBonus&, const std::string& uid, double amount)>;

/// The level's benefits, then its display rewards; only rows that are shown.
std::vector<RewardRow> GetRewards(const StaticData& source, int level, bool currentLevelOnly = false);
/// Every row of the level's alliance benefits; none for a source without them.
std::vector<RewardRow> GetAllianceRewards(const StaticData& source, int level, bool currentLevelOnly = false);
struct MultiLevelRows {
    std::vector<RewardRow> benefits;
    std::vector<RewardRow> rewards;
};
MultiLevelRows GetMultiLevelRewards(const StaticData& source, const MultiLevelRewards& totals, int endLevel);
RewardRow GetDiffTextAndImage(const std::string& uid, double amount, const CountMap* previous = nullptr,
                              const BonusFormatter& formatter = {});
/// By class name the uids of possible drops; the definitions sorted by kind.
std::vector<const StaticData*>
FilterRewardItems(const std::map<std::string, std::vector<std::string>, std::less<>>& drops);

} // namespace RewardsUtil

/// The table of a quest's rewards.
namespace QuestRewardTable {
void BuildTable(rml::Element& parent, const std::vector<QuestRewardRow>& entries);
}

namespace QuestRewardTableVariant {
Markup buildTableRML(const std::vector<QuestRewardRow>& entries);
}

namespace QuestDetailsVariant {
/// The position is not used.
Markup generateQuestRewardRML(const QuestRewardRow& entry, const Markup& background, std::string_view iconClass,
                              int position);
} // namespace QuestDetailsVariant

} // namespace veldrane
