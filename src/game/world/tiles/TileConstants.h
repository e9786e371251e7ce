#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <string_view>

/// What the world's tiles are drawn with: node names, offsets, colours, sort orders and images. Vectors are in the
/// scene units of a tile's node.
namespace veldrane::TileConstants {

// Names set on nodes.
inline constexpr std::string_view kTileOverlayName = "tile_overlay";
inline constexpr std::string_view kNameBackgroundOverlayName = "name_background_overlay";
inline constexpr std::string_view kLevelOverlayName = "level_overlay";
// Keys of a tile's named nodes.
inline constexpr std::string_view kNameBackgroundOverlayCreatureName = "creature_name_background_overlay";
inline constexpr std::string_view kCreatureSkullOverlayName = "creature_skull_overlay";
inline constexpr std::string_view kHealthOverlayName = "health_overlay";
/// Timer texts hang under the frame.
inline constexpr std::string_view kHealthFrameOverlayName = "health_frame_overlay";
inline constexpr std::string_view kCreatureShadowName = "creature_shadow";

inline constexpr double kInvaderWonderXOffset = 0;
inline constexpr double kInvaderWonderYOffset = 100;
inline constexpr double kEmpireNameYOffset = -13;
inline constexpr double kNameBackgroundYOffset = -10;
inline constexpr double kCreatureTileHealthFramePosZ = 0;
inline constexpr double kCreatureTileHealthOverlayPosZ = 0.1;
inline constexpr double kCreatureTileHealthPosYBaseOffset = -25;
inline constexpr double kCreatureTileSkullPosZ = 0.2;
inline constexpr double kCreatureTileSkullPosXBaseOffset = -15;
inline constexpr double kCreatureTileSkullAlignmentXOffset = -10;
inline constexpr double kCreatureTileSkullYBaseScale = 1.7;
inline constexpr double kCreatureTileLevelTextReduction = 0.5;
/// The half width taken for a name that is not drawn.
inline constexpr double kSignTextWidth = 20;
inline constexpr double kCityOverlayIconSortOrderBottom = 1001;
inline constexpr double kCityOverlayIconSortOrderMiddle = 1002;
inline constexpr double kCityOverlayIconSortOrderTop = 1003;
inline constexpr int SACRED_WONDER_AREA = 2;

inline const ColorB kColorBlack{0, 0, 0, 255};
inline const ColorB kColorWhite{255, 255, 255, 255};
inline const ColorB kColorAlphaWhite{255, 255, 255, 150};
inline const ColorB kColorRed{255, 0, 0, 255};
/// An occupied tile.
inline const ColorB kColorLightRed{255, 190, 190, 255};
inline const ColorB kColorBlue{0, 0, 255, 255};
inline const ColorB kColorLightBlue{180, 180, 255, 255};
inline const ColorB kColorLightBlue2{110, 110, 200, 255};
inline const ColorB kColorLightBlue3{200, 200, 255, 255};
inline const ColorB kColorLightBlue4{220, 220, 255, 255};
/// The map outside the player's province or isolation group.
inline const ColorB kColorGrey{100, 100, 100, 255};
/// The names of creatures, markets and PvE cities.
inline const ColorB kColorLightOrange{255, 192, 168, 255};
inline const ColorB kColorGold{255, 215, 100, 255};
inline const ColorB kColorHealthBarLow{143, 10, 10, 255};
inline const ColorB kColorHealthBarMedium{214, 141, 0, 255};
inline const ColorB kColorHealthBarHigh{64, 214, 222, 255};
inline const ColorB kColorGlow{255, 240, 160, 200};
inline const ColorB kColorSelfName{120, 230, 120, 255};
inline const ColorB kColorAllyName{120, 190, 255, 255};
inline const ColorB kColorEnemyName{255, 130, 120, 255};

inline constexpr std::string_view kFontFace = "default";
/// A line of small text fits the name plate, which is 0.7 of its art's 14 units high.
inline constexpr double kFontSmall = 8;
inline constexpr double kFontMedium = 14;

/// Where the object of a tile stands on it, and its name below it.
inline const Vector3f kObjectOffset{0, 14, 0};
inline const Vector3f kNameOffset{0, -24, 0};
/// Where a level plaque stands, right of the tile's object, before the delegate's own offset. Far to the left it
/// would hang over the corner of the tile and seem to belong to the neighbour.
inline const Vector3f kLevelSpritePos{33, 1, 0};

inline const Vector3f kVecEmpty{0, 0, 0};
inline const Vector3f kVecBountyOverlay{0, 40, 0};
inline const Vector3f kVecCoinOverlay{6, 35, 0.1};
inline const Vector3f kVecProtectionSide{32, 0, 0};
inline const Vector3f kVecProtectionSideLeft{-32, 0, 0};
inline const Vector3f kVecProtectionTop{0, 4, 0};
inline const Vector3f kVecProtectionTop2{0, 36, 0};
inline const Vector3f kVecAncientTop{0, -16, 0};
inline const Vector3f kVecAncientTop2{0, 16, 0};
inline const Vector3f kVecOccupyYou{0, 42, 0};
inline const Vector3f kVecOccupyOther{0, 42, 0};
inline const Vector3f kVecTileSubImage{10, -8, 0};
inline const Vector3f kVecEmpireNameOffset{0, kEmpireNameYOffset, 0};
inline const Vector3f kVecCreatureNameOffset{0, -13, 0.1};
inline const Vector3f kVecDisplayGrid{0, -10, 0};
inline const Vector3f kVecMarketNameOffset{0, -13, 0.1};
inline const Vector3f kVecMarketNameBackgroundOffset{0, -23, 0.1};
inline const Vector3f kVecMarketHealthOffset{0, -38, 0.1};
inline const Vector3f kVecMarketHealthFrameOffset{0, -38, 0.2};
inline const Vector3f kVecMarketTimerOffset{0, 5.5, 0};
inline const Vector3f kVecMarketOccupyYou{0, 42, 0};
inline const Vector3f kVecMarketOffset{0, 15, 0};
inline const Vector3f kVecTeamIconOffset{0, 15, 0};
inline const Vector3f kVecRuinTimerNodeOffset{0, -38, 0};
inline const Vector3f kVecRuinTimerFrameOffset{0, -38, 0.1};
inline const Vector3f kVecRuinTimerOffset{0, 7, 0};
inline const Vector3f kVecRuinTimerFrameScale{0.4, 1, 1};
inline const Vector3f kVecResourceTileExpansionTimerNodeOffset{0, 26, 0};
inline const Vector3f kVecResourceTileExpansionTimerFrameOffset{0, 26, 0.1};
inline const Vector3f kVecResourceTileExpansionTimerScale{0.33, 0.33, 0.33};
inline const Vector3f kVecSignTextOffset{9, 0, 0.1};
inline const Vector3f kVecPveHealthBarScale{0.5, 0.7, 1};
inline const Vector3f kGoldTileTimerFrameOffset{0, -38, 0.2};
inline const Vector3f kGoldTileTimerFrameScale{0.65, 1, 1};
inline const Vector3f kGoldTileTimerOffset{0, 7.5, 0};
inline const Vector3f kCreatureTileLevelTextOffset{0, 7, 0};
inline const Vector3f kGiftTileAllianceEmblemOffsetCreature{-30, 25, 0};

/// The marker of a market that the player's hero is inside.
inline constexpr std::string_view kMarketOccupied = "hero_occupy.png";
inline constexpr std::string_view kAllianceCityWallBanner = "ac_wall_banner.png";

/// How an alliance emblem drawn as a composite shows, by its banner.
namespace ALLIANCE_EMBLEM_COMPOSITE_STATE {
inline constexpr std::string_view NO_BANNER = "default";
inline constexpr std::string_view RED_BANNER = "red";
inline constexpr std::string_view BLUE_BANNER = "blue";
inline constexpr std::string_view CITY_WALL_BANNER = "citywall";
} // namespace ALLIANCE_EMBLEM_COMPOSITE_STATE

/// The tint of an emblem's banner drawn as a plain image.
namespace ALLIANCE_EMBLEM_PNG_STATE {
inline const ColorB RED_BANNER = kColorLightRed;
inline const ColorB BLUE_BANNER = kColorLightBlue;
} // namespace ALLIANCE_EMBLEM_PNG_STATE

} // namespace veldrane::TileConstants
