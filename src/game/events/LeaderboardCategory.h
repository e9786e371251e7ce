#pragma once

#include "base/Markup.h"
#include "framework/data/StaticData.h"

#include <optional>

namespace veldrane {

/// A category of the leaderboards: power, kills and the others of the sheets.
class LeaderboardCategory final : public StaticRecord<LeaderboardCategory> {
public:
    static constexpr int EMPIRE_LEADERBOARD_GROUP_ID = 0;
    static constexpr int ALLIANCE_LEADERBOARD_GROUP_ID = 1;
    static constexpr int EMPIRE_POWER_LEADERBOARD_CATEGORY_ID = 0;
    static constexpr int EMPIRE_TOTAL_KILLS_LEADERBOARD_CATEGORY_ID = 1;

    /// Criteria left absent match every row; the others must equal the row's field in value and kind.
    struct Criteria {
        Value group_id;
        Value leaderboard_key;
        Value leaderboard_key_id;
        Value uid;
    };

    static std::vector<const LeaderboardCategory*> GetWhere(const Criteria& criteria);
    /// In ascending key id.
    static std::vector<const LeaderboardCategory*> GetBy(const Criteria& criteria);
    static const LeaderboardCategory* GetByKeyUid(const Value& groupId, const Value& keyUid);
    static const LeaderboardCategory* GetByKeyId(const Value& groupId, const Value& keyId);
    /// Ratios rounded to two places, times as timers, counts abbreviated; absent and empty values stay.
    static Value FormatValue(std::string_view valueType, const Value& value);

    int group_id() const { return integer("group_id"_k); }
    std::string leaderboard_key() const { return text("leaderboard_key"_k); }
    int leaderboard_key_id() const { return integer("leaderboard_key_id"_k); }
    std::string value_type() const { return text("value_type"_k); }
    Value formatValue(const Value& value) const { return FormatValue(value_type(), value); }
};

/// The rows of the leaderboards' overview.
namespace LeaderboardsCategoryVariant {

/// A click calls the page's `openCategory` with the two indices. The icon is not shown.
Markup getLeaderboardRowRml(int tabIndex, int categoryIndex, std::string_view title, std::string_view tag,
                            std::string_view name, const Value& value, int rank, std::string_view icon = {});
Markup getSpacerRml();

} // namespace LeaderboardsCategoryVariant

} // namespace veldrane
