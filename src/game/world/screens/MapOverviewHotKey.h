#pragma once

#include <string_view>

/// The hot key of the map overview: a small document behind the others, shown over the scenes that ask for it.
namespace veldrane::MapOverviewHotKey {

inline constexpr std::string_view kDocument = "mapoverview_icon.rml";

void show();
void hide();
void cleanup();
bool isShown();

} // namespace veldrane::MapOverviewHotKey
