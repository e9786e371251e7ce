#pragma once

#include "base/NotBuilt.h"
#include "base/Ref.h"

namespace veldrane {
class CityBuildingViewModel;
}

namespace veldrane::BuildingDocuments {

/// Opens the page of the city's building of that kind, or says that there is none.
inline void TryShow(std::string_view /*buildingUid*/, const Ref<CityBuildingViewModel>& /*viewData*/ = {},
                    std::string_view /*location*/ = {}) {
    NOT_BUILT("BuildingDocuments::TryShow");
}

} // namespace veldrane::BuildingDocuments
