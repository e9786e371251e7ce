#pragma once

/// Errors of the X server about the game's window, which Xlib would otherwise answer by ending the process at once,
/// before the game could end in order: another program may destroy the window outright. A connection to the server
/// that is lost ends the process at once, with the log told why.
namespace veldrane::gfx::X11Errors {

/// Takes the X server's errors from now on, when the window is an X11 one; does nothing otherwise.
void Catch();
/// Whether the server has said that a window or a drawing surface of the game's is gone, since the last call.
bool TakeLostWindow();

} // namespace veldrane::gfx::X11Errors
