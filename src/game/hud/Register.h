#pragma once

namespace veldrane::Hud {

void Register();

} // namespace veldrane::Hud
