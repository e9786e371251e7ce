#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

struct RecommendedQuest {
    /// Levels by building uid.
    CountMap recommended_buildings;
};

/// A story quest that the player has been given, keyed by the quest's id.
class EmpireQuest final : public SyncedRecord<EmpireQuest> {
public:
    /// The open quests of a category, by priority.
    static std::vector<RecommendedQuest> GetRecommendedQuestsByCategory(std::string_view /*category*/) {
        NOT_BUILT("EmpireQuest::GetRecommendedQuestsByCategory");
        return {};
    }
    static std::optional<RecommendedQuest> GetFirstRecommendedQuestByCategory(std::string_view category) {
        const auto quests = GetRecommendedQuestsByCategory(category);
        return quests.empty() ? std::nullopt : std::optional(quests.front());
    }

    int status() const { return integer("status"_k); }
};

} // namespace veldrane
