#pragma once

/// The single-player prize cave.
namespace veldrane::PrizeCaves {

void Register();

} // namespace veldrane::PrizeCaves
