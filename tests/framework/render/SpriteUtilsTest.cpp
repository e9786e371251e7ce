/*
 * Checks the sprite helpers against fixed values: one sums up a row of piece sizes, the others
 * take a sprite or node that may be null and a record of settings. A null reference yields a new
 * object, while a given one is filled in place and returned, which the tests tell apart by
 * comparing references.
 */
#include "framework/render/sprites/SpriteUtils.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(SpriteUtils, PiecesSideBySideAddTheirWidthsUnderTheTallest) {
    // Widths add up, 10 + 30 + 5 = 45, while the height is the largest of 40, 20 and 60.
    EXPECT_EQ(SpriteUtils::GetMaxBoundingBox({{10, 40}, {30, 20}, {5, 60}}), (SizeF{45, 60}));
    EXPECT_EQ(SpriteUtils::GetMaxBoundingBox({}), (SizeF{0, 0}));
}

TEST(SpriteUtils, ASpriteAndItsNodeAreMadeOrFilledFromOneRecord) {
    TestClient client;
    const SpriteUtils::SpriteInfo info{.texture = "ed_ability_mend.svg",
                                       .flipX = true,
                                       .name = "wall",
                                       .position = {3, 4, 0},
                                       .dimension = SizeF{20, 30}};
    const Ref<scenegraph::Sprite> made = SpriteUtils::PrepareSprite({}, info);
    EXPECT_TRUE(made->isFlippedHorizontally());
    EXPECT_EQ(made->getDimensions(), (SizeF{20, 30}));
    EXPECT_EQ(made->getTextureName(), "ed_ability_mend.svg");

    const auto kept = make<scenegraph::Sprite>();
    // This record gives no dimension, so the size falls back to that of the texture.
    EXPECT_EQ(SpriteUtils::PrepareSprite(kept, {.texture = "ed_ability_mend.svg"}), kept) << "filled, not replaced";
    EXPECT_FALSE(kept->isFlippedHorizontally());
    EXPECT_EQ(kept->getDimensions(), SpriteUtils::GetDimensionFromTexture("ed_ability_mend.svg"));

    const auto node = make<scenegraph::SpriteNode>();
    EXPECT_EQ(SpriteUtils::PrepareSpriteNode(node, made, info), node);
    EXPECT_EQ(node->getSprite(), made);
    EXPECT_EQ(node->getName(), "wall");
    EXPECT_EQ(node->getPosition(), (Vector3f{3, 4, 0}));
    EXPECT_EQ(SpriteUtils::PrepareSpriteNode({}, made, info)->getName(), "wall");
}

} // namespace
} // namespace veldrane
