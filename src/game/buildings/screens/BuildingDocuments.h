#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"

namespace veldrane {
class CityBuildingViewModel;
class SyncedBuilding;
} // namespace veldrane

namespace veldrane::BuildingDocuments {

/// Opens that view as a pointer at the building, unless its slot has one.
inline void AddBuildingPointer(const Ref<SyncedBuilding>&, std::string_view /*pointerView*/) {
    NOT_BUILT("BuildingDocuments::AddBuildingPointer");
}

/// Opens the page of the city's building of that kind, or says that there is none.
inline void TryShow(std::string_view /*buildingUid*/, const Ref<CityBuildingViewModel>& /*viewData*/ = {},
                    std::string_view /*location*/ = {}) {
    NOT_BUILT("BuildingDocuments::TryShow");
}

} // namespace veldrane::BuildingDocuments
