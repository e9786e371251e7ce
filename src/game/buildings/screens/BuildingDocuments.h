#pragma once

#include "base/NotBuilt.h"

namespace veldrane::BuildingDocuments {

/// Opens the page of the city's building of that kind, or says that there is none.
inline void TryShow(std::string_view /*buildingUid*/) {
    NOT_BUILT("BuildingDocuments::TryShow");
}

} // namespace veldrane::BuildingDocuments
