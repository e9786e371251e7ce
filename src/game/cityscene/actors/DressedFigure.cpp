/*
 * Drives a body sprite and an optional clothing sprite as one figure. Frame rate, loop, clip and
 * flip go to both through forEachSprite, which keeps them in step, while tints and files are set
 * for each apart.
 */
#include "game/cityscene/actors/DressedFigure.h"

#include "game/cityscene/settings/MapConstantsVariant.h"

namespace veldrane {

using namespace scenegraph;

template <class F> void DressedFigure::forEachSprite(F action) {
    action(*body);
    if (clothing)
        action(*clothing);
}

DressedFigure::DressedFigure(double framesPerSecond, bool hasClothing)
    : body(make<AnimatedSprite>()), clothing(hasClothing ? make<AnimatedSprite>() : nullptr) {
    forEachSprite([&](AnimatedSprite& sprite) { sprite.setFrameRate(framesPerSecond); });
    addChild(make<SpriteNode>(body));
    if (!clothing)
        return;
    const auto clothingNode = make<SpriteNode>(clothing);
    // The clothing shares the body's place, so a sort order and a z offset of its own set it apart
    // from the body.
    clothingNode->setSortOrder(1);
    clothingNode->setPosition({0, 0, MapConstantsVariant::MAP_Z_OFFSET_INC_VAL});
    addChild(clothingNode);
}

void DressedFigure::addAnimation(const std::string& name, std::string_view bodyFile) {
    body->addAnimation(name, bodyFile);
    // Cuts at the last dot, so "walk.xml" gives "walk_clothing.xml". A name without a dot is kept
    // whole, since rfind then yields npos.
    if (clothing)
        clothing->addAnimation(name, std::string(bodyFile.substr(0, bodyFile.rfind('.'))) + "_clothing.xml");
}

void DressedFigure::play(std::string_view name, int startFrame, bool loop) {
    forEachSprite([&](AnimatedSprite& sprite) {
        sprite.setLoop(loop);
        sprite.play(name, startFrame);
    });
}

void DressedFigure::setFlipped(bool flipped) {
    forEachSprite([&](AnimatedSprite& sprite) { sprite.setFlipHorizontal(flipped); });
}

void DressedFigure::setTints(const ColorB& bodyTint, const ColorB& clothingTint) {
    body->setTint(bodyTint);
    if (clothing)
        clothing->setTint(clothingTint);
}

} // namespace veldrane
