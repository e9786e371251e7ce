#pragma once

namespace veldrane::Dialogs {

/// Names the controllers of the documents behind `CommonPopups`.
void Register();

} // namespace veldrane::Dialogs
