#pragma once

namespace veldrane::ItemPopups {

/// Names the small popups that confirm a use or a price, or that show what a chest holds or gave.
void Register();

} // namespace veldrane::ItemPopups
