#pragma once

namespace veldrane::UlvSyncedData {

/// Declares every synced class with its server key and sync mode, and which of them are applied first. A class has
/// plain records unless its feature registers a type for it, before or after this call.
void Register();

} // namespace veldrane::UlvSyncedData
