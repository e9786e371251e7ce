#pragma once

/// The popups about the wall and about invasions.
namespace veldrane::DefensePopups {

void Register();

} // namespace veldrane::DefensePopups
