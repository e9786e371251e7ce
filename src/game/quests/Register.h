#pragma once

namespace veldrane::QuestsFeature {

void Register();

} // namespace veldrane::QuestsFeature
