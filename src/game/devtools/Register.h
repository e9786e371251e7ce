#pragma once

/// The developer tools of a development build.
namespace veldrane::DevTools {

/// Makes the game's answers to the start-up's developer hooks the ones in use.
void Install();
/// Names the developer documents.
void Register();
/// Once the configuration is loaded: the commands, the console and the log viewer's record.
void Start();

} // namespace veldrane::DevTools
