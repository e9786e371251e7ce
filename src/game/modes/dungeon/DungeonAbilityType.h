#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// An ability that heroes use in the explorer dungeon, trained through a research of its own.
class DungeonAbilityType final : public StaticRecord<DungeonAbilityType> {
public:
    /// The training research of an ability is named by this and the ability's uid.
    static constexpr std::string_view kTrainingResearchPrefix = "research_edr_";

    /// Whether the uid names the training of an ability that exists.
    static bool IsValidResearch(std::string_view researchUid) {
        return researchUid.starts_with(kTrainingResearchPrefix) &&
               GetByUID(researchUid.substr(kTrainingResearchPrefix.size()));
    }
    /// The uids of the training researches of all abilities.
    static std::vector<std::string> GetAllResearches() {
        std::vector<std::string> uids;
        for (const DungeonAbilityType* ability : GetAll())
            uids.push_back(std::string(kTrainingResearchPrefix) + ability->uid());
        return uids;
    }
};

} // namespace veldrane
