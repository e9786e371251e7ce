/*
 * Makes a civilian whose sex and colours are rolled once, at construction, and who walks until
 * touched. A touch stops the mover and plays a gesture, and the connection to the end of that
 * animation doubles as the poked state: while it lives, changes of direction and further touches
 * are ignored. When the gesture ends, the connection is dropped, the mover starts again and the
 * walk is chosen afresh.
 */
#include "game/cityscene/actors/CityPerson.h"

#include "base/Random.h"
#include "base/math/ColorUtils.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"

namespace veldrane {

namespace {

constexpr int kExcitedPercent = 30;

ColorB randomColor(int low, int high) {
    const auto channel = [&] { return static_cast<double>(Random::GetInstance().integer(low, high)); };
    return {channel(), channel(), channel()};
}

ColorB randomSkin() {
    const double paleness = Random::GetInstance().integer(192, 255);
    // Green and blue share one roll, so the skin runs from pink at 192 to white at 255.
    return {255, paleness, paleness};
}

SoundEntry voiceOf(bool male) {
    if (male)
        return Sounds::cityPokeMale;
    const bool isExcited = Random::GetInstance().integer(1, 100) <= kExcitedPercent;
    return isExcited ? Sounds::cityPokeFemaleExcited : Sounds::cityPokeFemale;
}

} // namespace

// The colour depends on _male, which must therefore stay declared before _color in the class:
// members are initialised in that order.
CityPerson::CityPerson(const Ref<const scenegraph::Path>& path)
    : PathWalker(path), _male(Random::GetInstance().integer(0, 1) == 0),
      _color(_male ? randomColor(64, 128) : randomColor(192, 255)), _skinColor(randomSkin()) {
    _figure->addAnimation("walk_up", _male ? "civilian_walk_north_west.xml" : "civilian_female_walk_north_west.xml");
    _figure->addAnimation("walk_down", _male ? "civilian_walk_south_east.xml" : "civilian_female_walk_south_east.xml");
    _figure->addAnimation("touch_up",
                          _male ? "civilian_touched_north_west.xml" : "civilian_female_touched_north_west.xml");
    _figure->addAnimation("touch_down",
                          _male ? "civilian_touched_south_east.xml" : "civilian_female_touched_south_east.xml");
    updateColors();
    _node->addChild(_figure);
    _mover->start(speed());
}

void CityPerson::unload() {
    // Dropped first, so that no end of an animation can call back into a person without a figure.
    _poked.disconnect();
    _figure.reset();
    PathWalker::unload();
}

void CityPerson::updateColors() {
    _figure->setTints(ColorUtils::blendColorB(_skinColor, _baseColor), ColorUtils::blendColorB(_color, _baseColor));
}

void CityPerson::updateDirection() {
    if (isPoked())
        return;
    const Vector3f& velocity = _mover->getVelocity();
    // The art shows up-left and down-right. A velocity of (-1, 1) uses walk_up as drawn, while (1,
    // 1) uses the same animation mirrored.
    const bool goesAsDrawn = (velocity.x < 0 && velocity.y > 0) || (velocity.x >= 0 && velocity.y <= 0);
    _figure->setFlipped(!goesAsDrawn);

    const std::string_view walk = velocity.y < 0 ? "walk_down" : "walk_up";
    // A walk that is already running is left alone, so it does not start over at each change of
    // velocity.
    if (_figure->body->getActiveAnimation() != walk || !_figure->body->isPlaying())
        _figure->play(walk);
}

bool CityPerson::touchedInRadius(const scenegraph::Camera& camera, PointF position) const {
    return (ZRGraphics::windowToDevice(_figure->getScreenPosition(camera)) - position).getLength() <= radius;
}

void CityPerson::touch(const scenegraph::Camera& camera, PointF position) {
    if (isPoked() || !touchedInRadius(camera, position))
        return;
    _mover->stop();
    AudioEngine::GetInstance().playSound(voiceOf(_male));
    _figure->play(_figure->body->getActiveAnimation() == "walk_up" ? "touch_up" : "touch_down", 0, false);
    _poked = _figure->body->onAnimationFinished.connect([this](const std::string&) { onPokeAnimFinished(); });
}

void CityPerson::onPokeAnimFinished() {
    // Must come before updateDirection, which returns at once while the person counts as poked and
    // would leave the gesture on a walking figure.
    _poked.disconnect();
    _mover->start(speed());
    updateDirection();
}

} // namespace veldrane
