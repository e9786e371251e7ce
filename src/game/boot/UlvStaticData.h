#pragma once

namespace veldrane::UlvStaticData {

/// Declares the sheet classes that no feature registers, and the sheets of constants.
void RegisterSimple();

} // namespace veldrane::UlvStaticData
