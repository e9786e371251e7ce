#pragma once

namespace veldrane::Features {

/// Names every record class, document, view, scene, controller and hook of the game. It reads no sheet, sends no
/// request and shows nothing: work of that kind belongs in a controller, which starts once the player's records are in.
void Register();

/// Reads the sheets of the content and applies the settings that they hold.
void LoadSheets();

} // namespace veldrane::Features
