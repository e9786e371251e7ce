#pragma once

namespace veldrane::GameOptions {

/// Gives GameSettings every option of the game with its default. Runs once, before the first screen opens.
void Declare();

} // namespace veldrane::GameOptions
