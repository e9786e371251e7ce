#pragma once

/// The documents and views of registration and of the travel between the two cities.
namespace veldrane::AccountScreens {

void Register();

} // namespace veldrane::AccountScreens
