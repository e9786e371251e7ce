#pragma once

namespace veldrane::ReagentTableView {

/// The enchanters hall's list of reagents.
void Register();

} // namespace veldrane::ReagentTableView
