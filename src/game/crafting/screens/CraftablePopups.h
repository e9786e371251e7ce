#pragma once

namespace veldrane::CraftablePopups {

/// The popups that show one craftable: a core or piece, a material, a gem, or a recipe at one quality.
void Register();

} // namespace veldrane::CraftablePopups
