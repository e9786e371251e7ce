#pragma once

#include "base/Ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class SyncedData;

/// The research records of the current research context: the alliance's while its research screens show, else the
/// player's own.
namespace ResearchDatabase {

/// What the research screens read of one record of either class.
struct Record {
    int research_id = 0;
    /// While a level runs, that level.
    int level = 0;
    double starts = 0;
    double completion_time = 0;
    /// `level`, less the one being researched.
    int max_unlocked_level = 0;
    /// The research's category name; empty when the sheet lacks the research.
    std::string category;

    /// Whether the completion time lies ahead.
    bool isActive() const;
};

bool IsAllianceContext();
/// The completed level, less the one being researched; 0 without a record.
int GetLevel(std::string_view researchUidOrId);
/// The record of that research, if there is one.
std::optional<Record> Get(int researchId);
std::vector<Record> GetAll();

} // namespace ResearchDatabase

} // namespace veldrane
