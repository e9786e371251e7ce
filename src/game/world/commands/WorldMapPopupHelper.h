#pragma once

#include "base/Value.h"

#include <optional>
#include <string>

namespace veldrane {

class WorldMapTile;

/// Which tiles open a popup at once when tapped, in place of a radial menu.
namespace WorldMapPopupHelper {

struct InstantPopup {
    std::string view;
    Value params;
    /// In place of the view, a document opened as a modal popup.
    std::string document;
};

/// Nothing for a tile that opens its radial menu.
std::optional<InstantPopup> GetInstantPopupData(const WorldMapTile& tile);

} // namespace WorldMapPopupHelper

} // namespace veldrane
