#pragma once

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

class Beast;

/// The three beast locations with their buildings, gates, bonuses, covers and texts, falling back to the beast den
/// for anything unknown; the heal item to offer for a beast; and the resets of a beast's points in one skill tree.
namespace BeastUtils {

inline constexpr std::string_view DEFAULT_BUILDING_LOCATION = "beast_den";
inline constexpr std::string_view DEFAULT_BUILDING_UID = "building_u_dragon_den";
inline constexpr std::string_view DEFAULT_MULTIDEFENSE_FEATURE = "MultiBeastMarchFeature";
inline constexpr std::string_view DEFAULT_MULTIOFFENSE_FEATURE = "MultiBeastMarchV2Feature";
inline constexpr std::string_view DEFAULT_MULTIDEFENSE_BONUS = "unlock_multi_beast_defense";
inline constexpr std::string_view DEFAULT_MULTIOFFENSE_MARCH_BONUS = "max_beast_marches_bonus";
inline constexpr std::string_view DEFAULT_NAMESPACE = "BEAST";
inline constexpr std::string_view DEFAULT_BONUS_PREFIX_KEY = "BONUS_CATEGORY_PREFIX";
inline constexpr std::string_view DEFAULT_BONUS_PREFIX = "bonus_dragon";
inline constexpr std::string_view DEFAULT_FULLSCREEN_COVER_IMAGE = "astralshrine_bg.png";
inline constexpr std::string_view DEFAULT_SUBTYPE = "Beasts";

/// The feature gates and bonuses by which a beast building lets several beasts act at once.
struct MultiBeastGates {
    std::string multiDefenseFeature;
    std::string multiOffenseFeature;
    std::string multiDefenseBonus;
    std::string extraMarchBonus;
};

std::string GetBuildingUidFromLocation(std::string_view location);
std::string GetLocationFromBuildingUid(std::string_view buildingUid);
MultiBeastGates GetFeaturesAndBonusesFromBuildingUid(std::string_view buildingUid);
MultiBeastGates GetFeaturesAndBonusesFromLocation(std::string_view location);
/// The talvek conclave's beasts stay at home, and so do those of a place that is no beast location.
bool CanBeastMarchByLocation(std::string_view location);
std::string GetNamespaceByLocation(std::string_view location);
std::string GetBonusPrefixKeyByLocation(std::string_view location);
std::string GetDefaultBonusPrefixByLocation(std::string_view location);
std::string GetFullscreenCoverImageByLocation(std::string_view location);
/// The beast den for a beast without a location.
std::string GetLocationByBeastId(int beastId);
/// Nothing when the beast's unit stands where no beast building is.
std::optional<std::string> GetBuildingUIDByBeastId(int beastId);
/// The text key for the beasts of that location: the den's keys as they are, the others' with the location in front.
std::string FormatLocKey(std::string_view key, std::optional<std::string_view> location);
/// The uid of the instant heal item to offer; nothing without a kind of beast.
std::optional<std::string> GetInstantHealPopupItem(const Beast* beast, std::string_view location);

/// Asks, and then takes back the beast's points in that tree.
void ResetSkill(std::optional<int> beastId, std::string_view categoryUid, std::function<void()> onunload_func = {});
/// The same for the points of one skill preset slot.
void ResetPresetSkill(std::optional<int> beastId, std::string_view categoryUid, int presetSlotId,
                      std::function<void()> onunload_func = {});

} // namespace BeastUtils

} // namespace veldrane
