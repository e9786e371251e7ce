#pragma once

namespace veldrane {
class AllianceWar;
}

/// The checks that refuse a war or a rally join before the formation opens.
namespace veldrane::MarchUtil {

/// Whether the target lies in the province of the player's city; otherwise, unless suppressed, says that wars stay
/// within the kingdom.
bool ValidateProvinceStatus(int defender_tile_province_id, bool suppress_popup = false);
/// Whether the player may join that rally; otherwise says why.
bool ValidateJoinRally(const AllianceWar& war);

} // namespace veldrane::MarchUtil
