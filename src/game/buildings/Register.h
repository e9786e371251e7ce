#pragma once

namespace veldrane::Buildings {

void Register();

} // namespace veldrane::Buildings
