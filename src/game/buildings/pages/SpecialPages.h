#pragma once

/// The pages of the wall, the watchtower, the embassy, the bestiary, the oracle temple and the banner stand.
namespace veldrane::SpecialPages {

void Register();

} // namespace veldrane::SpecialPages
