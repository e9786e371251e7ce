/*
 * Builds the number shown on a level plate. A caller picks the plate size from the level, fetches
 * the plate and digit sprites through a shared cache, and then hangs the digits on the plate's
 * node. The same size must be used in every step, since it selects both the images and the
 * spacing.
 */
#include "game/world/LevelPlaque.h"

#include "base/Strings.h"
#include "game/world/tiles/TileTextConstantsVariant.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane::WorldUtils {

namespace {

// The first request for a size and image creates the sprite and fixes its dimensions; later
// requests ignore theirs. The reference stays valid as the map grows.
const Ref<scenegraph::Sprite>& sharedSprite(LevelSprites& sprites, PlaqueSize size, const std::string& image,
                                            SizeF dimensions) {
    Ref<scenegraph::Sprite>& sprite = sprites[{size, image}];
    if (!sprite) {
        sprite = make<scenegraph::Sprite>(image);
        sprite->setDimensions(dimensions);
    }
    return sprite;
}

} // namespace

PlaqueParams GetLevelParams() {
    using namespace TileTextConstantsVariant;
    return {
        .small = {"building_level_overlay.png", kPlaqueDimenSmall, kDigitSizeSmall, kDigitPosSmall, kCharSpacingSmall},
        .large = {"building_level_overlay_xxxx.png", kPlaqueDimenLarge, kDigitSizeLarge, kDigitPosLarge,
                  kCharSpacingLarge},
        .digitTemplate = "building_level_%d.png",
        .digitTint = kDigitTint,
    };
}

// Two digits fit the small plate: 99 is small, 100 is large.
PlaqueSize GetPlaqueSizeForLevel(int level) {
    return level < 100 ? PlaqueSize::Small : PlaqueSize::Large;
}

PlaqueDigits PopulatePlaqueSpriteDigits(PlaqueSize size, int level, const PlaqueParams& params,
                                        LevelSprites& level_sprites) {
    PlaqueDigits digits;
    // Negative levels are shown as 0.
    for (const char digit : std::to_string(std::max(level, 0))) {
        // Level 47 gives building_level_4.png and building_level_7.png.
        const std::string image = strings::replaceAll(params.digitTemplate, "%d", {&digit, 1});
        digits.push_back(sharedSprite(level_sprites, size, image, params[size].digitSize));
        // The sprite is shared, so the tint reaches every plaque that uses it.
        digits.back()->setTint(params.digitTint);
    }
    return digits;
}

Ref<scenegraph::Sprite> GetPlaqueSprite(PlaqueSize size, const PlaqueParams& params, LevelSprites& level_sprites) {
    if (params[size].plaque.empty())
        return {};
    return sharedSprite(level_sprites, size, std::string(params[size].plaque), params[size].plaqueDimen);
}

void AddPlaqueLevelDigits(const PlaqueDigits& sprite_digits, scenegraph::Node& plaque_node, const PlaqueParams& params,
                          PlaqueSize size) {
    const PlaqueParams::Metrics& metrics = params[size];
    // Centres the row: three digits start one step before digitPos, two start half a step before.
    Vector3f position = metrics.digitPos - metrics.charSpacing * ((static_cast<double>(sprite_digits.size()) - 1) / 2);
    for (const Ref<scenegraph::Sprite>& digit : sprite_digits) {
        const auto node = make<scenegraph::SpriteNode>(digit);
        node->setPosition(position);
        node->setSortOrder(1);
        plaque_node.addChild(node);
        position = position + metrics.charSpacing;
    }
}

} // namespace veldrane::WorldUtils
