#pragma once

#include "base/Value.h"

namespace veldrane {

/// The one way to a building's own page. The radial menu and the pointers are in `menu/BuildingOverlays.h`.
namespace BuildingDocuments {

/// Opens the page, or else the popup that says what stands in its way.
///
/// `building_data` is `CityBuildingViewModel::toValue()`, by default of the city's lowest building of the kind. With a
/// location, a locked slot shows how it is unlocked. The extra parameters are `skip_radial_menu`, the `title` and
/// `page` of a beast building, and whatever the barracks and the missile silo are to receive.
void TryShow(std::string_view building_uid, Value building_data = {}, std::string_view building_location = {},
             const Value& extra_params = {});
/// Empty for a kind without a document.
std::string_view GetRmlName(std::string_view building_uid);
bool IsLocked(std::string_view building_uid);

} // namespace BuildingDocuments

namespace ResourceBuildingPageVariant {

/// For the kind that the data's `building_uid` names.
void OpenBuildingInfo(const Value& data);

} // namespace ResourceBuildingPageVariant

} // namespace veldrane
