#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// Opens "error_popup.rml" as a modal; both are text keys, and the title defaults to "error_popup_title".
void showErrorPopup(std::string_view message, std::string_view title = {});

/// After a building-move purchase: the city scene records the two slots and lets go of both buildings.
void reinitializeCityBuildingForEdit();
/// After a failed one: it forgets them.
void clearCityBuildingForEdit();

namespace GameUtils {

/// A running research.
struct ResearchEntry {
    int researchId = 0;
    double startTime = 0;
    double completionTime = 0;
};

/// The item store, offering the speed-ups of that research; `options` replaces the computed entries of its names.
Ref<rml::Document> LoadStorePopupForResearch(const ResearchEntry& research, const Value& options = {});
/// The speed-up parameters that `LoadStorePopupForResearch` passes before its options.
Value ResearchSpeedupParams(const ResearchEntry& research);

// Every id reads as a number; one that does not counts as 0, which never matches.
bool isMyCity(const Value& userId, const Value& empireId);
bool isAllianceMemberCity(const Value& userId, const Value& empireId, const Value& allianceId);
bool isAllianceGroupMemberCity(const Value& userId, const Value& empireId, const Value& allianceGroupId);
/// Of the current user record.
std::optional<std::string> MyChatID();

} // namespace GameUtils

} // namespace veldrane
