#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Size.h"
#include "base/math/Vector.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class Sprite;
} // namespace scenegraph

enum class PlaqueSize { Small, Large };

/// The plates and digits that plaques of one style share, by size and image. Whoever shows plaques keeps one.
struct LevelSprites final : std::map<std::pair<PlaqueSize, std::string>, Ref<scenegraph::Sprite>> {};

/// The style of a plaque.
struct PlaqueParams {
    struct Metrics {
        std::string_view plaque;
        SizeF plaqueDimen;
        SizeF digitSize;
        /// The middle of the number on the plate, and the step from one digit to the next.
        Vector3f digitPos;
        Vector3f charSpacing;
    };

    Metrics small;
    Metrics large;
    /// "%d" stands for the digit.
    std::string_view digitTemplate;
    ColorB digitTint;

    const Metrics& operator[](PlaqueSize size) const { return size == PlaqueSize::Small ? small : large; }
};

/// The plates that show the level of a building or a tile.
namespace WorldUtils {

using PlaqueDigits = std::vector<Ref<scenegraph::Sprite>>;

/// The style that the city and the world map share.
PlaqueParams GetLevelParams();
PlaqueSize GetPlaqueSizeForLevel(int level);
/// From the left.
PlaqueDigits PopulatePlaqueSpriteDigits(PlaqueSize size, int level, const PlaqueParams& params,
                                        LevelSprites& level_sprites);
/// Empty when the style has no plate of that size.
Ref<scenegraph::Sprite> GetPlaqueSprite(PlaqueSize size, const PlaqueParams& params, LevelSprites& level_sprites);
void AddPlaqueLevelDigits(const PlaqueDigits& sprite_digits, scenegraph::Node& plaque_node, const PlaqueParams& params,
                          PlaqueSize size);

} // namespace WorldUtils

} // namespace veldrane
