#include "game/app/DoubleTap.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/map/MapScene.h"
#include "platform/scenegraph/graph/CompositeSprite.h"

#include <utility>

namespace veldrane {

using scenegraph::CompositeSprite;

namespace {

constexpr double kBlinkMin = 0;
constexpr double kBlinkMax = 0.5;
constexpr double kBlinkSpeed = 5;
constexpr double kFlickerSpeed = 3;
constexpr ColorB kInstantUpgradeColor{217, 217, 25};
constexpr double kInstantUpgradeSeconds = 2;
/// A longer frame leaves the highlights as they are, so that they do not jump.
constexpr double kLongestFrame = 0.25;
/// A flickering building's glow changes twenty times a second, not every frame: each change has the display fill the
/// whole building again, which at a close zoom is most of the view.
constexpr double kFlickerStepSeconds = 1.0 / 20;

void oscillate(Blinker::Oscillation& phase, double dt, double speed) {
    phase = Blinker::processOscillateBlink(dt, phase.value, phase.direction, speed);
}

} // namespace

void MapScene::resetHighlights() {
    endBlinkingOnTile();
    endAllFlickers();
    _targetComposite = make<CompositeSprite>();
    _blink = {};
    _flashTimer = _totalFlashTime = 0;
}

void MapScene::setTargetBuilding(const Ref<RenderBuilding>& building, const ColorB& color) {
    const std::string art = building ? building->getAssetName() : std::string();
    if (art.empty())
        return;
    _targetComposite->setReference(art);
    _targetColor = color;
    targetBuilding = building;
}

void MapScene::flash(const Ref<RenderBuilding>& building, const ColorB& color, double seconds) {
    _flashTimer = _totalFlashTime = seconds;
    setTargetBuilding(building, color);
}

void MapScene::startFlashOnSlot(int slotId) {
    if (const Ref<RenderBuilding> building = getRenderSlotById(slotId))
        flash(building, CitySceneConstantsVariant::flash_color, GameUtils::DOUBLE_TAP_INTERVAL);
}

void MapScene::setInstantUpgradeEffect(int slotId) {
    if (const Ref<RenderBuilding> building = getRenderSlotById(slotId)) {
        building->triggerInstantUpgradeEffect();
        flash(building, kInstantUpgradeColor, kInstantUpgradeSeconds);
    }
}

void MapScene::startBlinkingOnTile(int slotId) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (!building)
        return;
    if (targetBuilding)
        targetBuilding->stopBlinkingOnTouch();
    setTargetBuilding(building, CitySceneConstantsVariant::flash_color);
    // The pulse takes the place of a flash still running, from the tap that ended the step before: that flash's end
    // would otherwise drop the pulse's building, and the lesson's box would pass its taps to no building.
    if (targetBuilding == building)
        _flashTimer = _totalFlashTime = 0;
    _blinking = true;
}

void MapScene::endBlinkingOnTile() {
    targetBuilding.reset();
    _blinking = false;
}

double MapScene::getBlinkingPercent() const {
    if (_blinking)
        return (1 - _blink.value) * kBlinkMin + _blink.value * kBlinkMax;
    return _flashTimer > 0 ? _flashTimer / _totalFlashTime : 0;
}

void MapScene::processBlinkingTiles(double dt) {
    if (dt > kLongestFrame)
        return;
    if (_blinking)
        oscillate(_blink, dt, kBlinkSpeed);
    if (_flashTimer > 0 && (_flashTimer -= dt) <= 0) {
        targetBuilding.reset();
        _flashTimer = 0;
    }
    for (auto& [slotId, flicker] : _flashingTiles) {
        flicker.sinceStep += dt;
        // A little short still counts, so that three frames of a sixtieth of a second make a step.
        if (flicker.sinceStep >= kFlickerStepSeconds - 1e-6)
            oscillate(flicker.phase, std::exchange(flicker.sinceStep, 0), kFlickerSpeed);
    }
}

int MapScene::flickerOnSlot(int slotId, const ColorB& color) {
    const Ref<RenderBuilding> building = getRenderSlotById(slotId);
    if (!building || _flashingTiles.contains(slotId))
        return slotId;
    const auto composite = make<CompositeSprite>();
    if (const std::string art = building->getAssetName(); !art.empty())
        composite->setReference(art);
    _flashingTiles[slotId] = {composite, building, color};
    return slotId;
}

void MapScene::endFlicker(int slotId) {
    _flashingTiles.erase(slotId);
}

void MapScene::endAllFlickers() {
    _flashingTiles.clear();
}

std::optional<ColorB> MapScene::getFlickerColor(int slotId) const {
    const auto found = _flashingTiles.find(slotId);
    return found != _flashingTiles.end() ? std::optional(found->second.color) : std::nullopt;
}

void MapScene::drawHighlights(const scenegraph::Camera& camera) {
    if (targetBuilding) {
        _blinker.onDraw(camera, targetBuilding->getPosition(), _targetComposite->getSprites(), _targetColor,
                        getBlinkingPercent());
    }
    for (const auto& [slotId, flicker] : _flashingTiles) {
        _blinker.onDraw(camera, flicker.target->getPosition(), flicker.composite->getSprites(), flicker.color,
                        flicker.phase.value);
    }
}

} // namespace veldrane
