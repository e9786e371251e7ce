#pragma once

namespace veldrane::BuildingPages {

/// Names the pages, menus and go-to of buildings, and the records that only they read.
void Register();

} // namespace veldrane::BuildingPages
