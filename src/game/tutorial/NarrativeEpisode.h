#pragma once

#include <functional>
#include <string>

/// A short story card between tutorial steps: its title and text, a tap to go on and a button to skip.
namespace veldrane::NarrativeEpisode {

inline constexpr const char* kDocument = "narrative_episode.rml";

/// Calls back once, when the card closes, with whether the player skipped it.
void Show(const std::string& uid, std::function<void(bool skipped)> onClose);
void Register();

} // namespace veldrane::NarrativeEpisode
