#pragma once

/// The popups that research opens over any scene.
namespace veldrane::ResearchPopups {

void Register();

} // namespace veldrane::ResearchPopups
