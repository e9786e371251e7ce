#pragma once

/// The bookmark popup, in which the player names a place, and the list of bookmarks.
namespace veldrane::BookmarkScreens {

void Register();

} // namespace veldrane::BookmarkScreens
