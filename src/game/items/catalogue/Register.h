#pragma once

namespace veldrane::Catalogue {

void Register();

} // namespace veldrane::Catalogue
