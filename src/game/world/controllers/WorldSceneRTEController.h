#pragma once

#include <string_view>

namespace veldrane {

class PublicWorldController;

/// Ties the live world controller to what the server pushes: tile updates, other players' marches, the player's own
/// marches as synced records, and the alliance events that change what the map shows.
namespace WorldSceneRTEController {

inline constexpr std::string_view kTileUpdated = "EVENT_TILE_UPDATED";
inline constexpr std::string_view kMarchUpdated = "EVENT_MARCH_UPDATED";
// The alliance's own pushes, under the names the server gives them.
inline constexpr std::string_view kAllianceMemberUpdated = "EVENT_ALLIANCE_MEMBER_UPDATE";
inline constexpr std::string_view kAllianceJoin = "EVENT_ALLIANCE_JOINED";

void register_listeners(PublicWorldController& controller);

} // namespace WorldSceneRTEController

} // namespace veldrane
