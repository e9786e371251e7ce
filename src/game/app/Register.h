#pragma once

namespace veldrane::AppServices {

void Register();

} // namespace veldrane::AppServices
