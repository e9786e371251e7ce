#pragma once

#include <array>
#include <optional>
#include <string>

/// Names and images of resources, which may be given by internal name, currency uid or resource tile uid.
namespace veldrane::ResourceHelper {

struct GenerationBonus {
    std::string_view bonus;
    std::string_view resource;
};

inline constexpr std::array<GenerationBonus, 5> resource_bonus = {
    {{"food_gen", "food"}, {"wood_gen", "wood"}, {"stone_gen", "stone"}, {"ore_gen", "ore"}, {"coin_gen", "coin"}}};

/// A text key, or a plain English name. The first answer for each resource is kept.
std::optional<std::string> displayNameForResource(std::string_view resource);
/// These two are empty for what has no name.
std::string getLocalizedCurrencyName(std::string_view resource);
std::string getLocalizedResourceName(std::string_view resource);
/// An image once found is kept.
std::optional<std::string> imageNameForResource(std::string_view resource, bool reduced = false);

/// Terrains count from 1.
std::optional<std::string_view> resourceTileUIDByIndex(int index);
bool isTerrainResourceTile(std::string_view uid);

} // namespace veldrane::ResourceHelper
