#pragma once

#include <optional>
#include <string>

/// What this deployment shows of rallies.
namespace veldrane {
class DocumentController;
}

namespace veldrane::RallyVariant {

/// The list of the alliance's rallies and defences. The war academy's own page in this build is the general building
/// page, which lists no wars, so the list opens on a page of its own with the academy's data.
inline constexpr std::string_view kWarListPage = "alliance_war_list.rml";
inline constexpr std::string_view kWarAcademyUid = "building_c_urban_waracademy";
/// Whether a rally's start and a join open screens of their own in this deployment; neither does.
inline constexpr bool OpenRallyStartMarch = false;
inline constexpr bool OpenRallyJoinMarch = false;

/// The buttons of the rally-time popup: set and cancel bound to the document's `setTime` and `cancel`.
void ConfigureRallyTimeActionButtons(DocumentController& document);

/// Opens the list of the alliance's rallies (role 1) or defences (role 2) of a category (by default every category),
/// of one group type or all.
void OpenWarPage(int role, int category = 0, const std::optional<std::string>& warGroupType = {});

} // namespace veldrane::RallyVariant
