#pragma once

/// A developer page that lists the tutorial sequences the server knows, marks the player's, filters them by the typed
/// id and opens the slices of the one picked. Development builds only.
namespace veldrane::DeveloperSequences {

inline constexpr const char* kDocument = "FTE_developer_sequences.rml";
inline constexpr const char* kSlicesView = "FTE_developer_slices";

void Register();

} // namespace veldrane::DeveloperSequences
