// The level plaque over a building, and the upgrade arrow on it.

#include "framework/settings/GameSettings.h"
#include "game/buildings/model/BuildingLevelChecks.h"
#include "game/cityscene/buildings/RenderBuildingBase.h"
#include "game/cityscene/buildings/settings/RenderBuildingVariant.h"
#include "game/rules/requirements/Requirements.h"
#include "game/world/LevelPlaque.h"

namespace veldrane {

namespace {

// The plaque and the arrow are siblings under the overlay: 1002 against 1001 sorts the arrow after
// the plaque.
constexpr double kOverlayOrder = 1000;
constexpr double kPlaqueOrder = 1001;
constexpr double kUpgradeIconOrder = 1002;
/// The state by which art says where its plaque goes.
constexpr std::string_view kLevelState = "Level";
constexpr double kTextOffset = 2;

} // namespace

void RenderBuildingBase::addLevelText(int shownLevel, int max_level, const Ref<Node>& layer,
                                      LevelSprites* level_sprites) {
    if (!_view)
        return;
    if (RenderBuildingVariant::ignoreLevelTextVariant(*this) || shownLevel < 1 || shownLevel > max_level ||
        !level_sprites) {
        removeLevelText();
        return;
    }
    // The view may place the level itself; then no overlay is built here.
    if (_view->addLevelText(shownLevel))
        return;

    // Empties the overlay, so that no old plaque stays beside the new one. The arrow goes too,
    // until updateUpgradeIcon adds it again.
    removeLevelText();
    const PlaqueParams params = WorldUtils::GetLevelParams();
    const PlaqueSize size = WorldUtils::GetPlaqueSizeForLevel(shownLevel);
    const Ref<scenegraph::Sprite> plate = WorldUtils::GetPlaqueSprite(size, params, *level_sprites);
    // The layer is needed only while there is no overlay: one that was made is kept, emptied and
    // filled again.
    if (!plate || (!_overlayNode && !layer))
        return;

    if (!_overlayNode) {
        _overlayNode = make<Node>();
        _overlayNode->setSortOrder(kOverlayOrder);
        layer->addChild(_overlayNode);
    }
    updateLevelTextLayout();

    const auto plaque = make<scenegraph::SpriteNode>(plate);
    plaque->setSortOrder(kPlaqueOrder);
    plaque->setPosition(getLevelPosition());
    _overlayNode->addChild(plaque);
    WorldUtils::AddPlaqueLevelDigits(WorldUtils::PopulatePlaqueSpriteDigits(size, shownLevel, params, *level_sprites),
                                     *plaque, params, size);
}

// The arrow is removed by its own method first: removeAllChildren alone would leave
// _upgradeIconNode set, and addUpgradeIcon would then refuse to make a new one.
void RenderBuildingBase::removeLevelText() {
    if (_view)
        _view->removeLevelText();
    removeUpgradeIcon();
    if (_overlayNode)
        _overlayNode->removeAllChildren();
}

void RenderBuildingBase::updateLevelTextLayout() {
    if (!_overlayNode)
        return;

    auto placement = doesStateExist(kLevelState) ? _view->getOverrideAttributesForState(kLevelState) : std::nullopt;
    if (!placement) {
        Vector2f offset(RenderBuildingConstructionVariant::kTileParams::kWidth * 0.25 - 15, 0);
        // Art of 200 by 120 gives x = 200 / 4 = 50 and y = 2 - 120 / 4 = -28. Without a size, the
        // offset from the tile's width stands.
        if (const std::optional<SizeF> size = _view->getDimension())
            offset = {size->w / 4, kTextOffset - size->h / 4};
        placement = {RenderBuildingLevelVariant::getOverlayOffsetVariant(*this, offset.x, offset.y)};
    }

    _overlayNode->setPosition(getPosition() + placement->offset);
    // A computed placement carries an offset only, so the node then keeps the rotation and scale
    // it has.
    if (placement->rotation)
        _overlayNode->setRotation(*placement->rotation);
    if (placement->scale)
        _overlayNode->setScale(*placement->scale);
}

// Asks about the next level: a building at level 4 is checked for level 5. An empty uid is never
// upgradeable.
bool RenderBuildingBase::canUpgradeBuilding() const {
    return !uid.empty() && Requirements::checkBuildingUpgradeable(uid, level + 1);
}

void RenderBuildingBase::updateUpgradeIcon() {
    if (!_view)
        return;
    // The requirements come last, so they are not checked during construction or with the option
    // off.
    const bool shown = !constructing && GameSettings::IsBinaryOptionOn("upgrade_arrow"_k) && canUpgradeBuilding();
    if (_view->isUpgradeIconOverriden())
        shown ? _view->addUpgradeIcon() : _view->removeUpgradeIcon();
    else
        shown ? addUpgradeIcon() : removeUpgradeIcon();
}

void RenderBuildingBase::addUpgradeIcon() {
    // The arrow hangs on the overlay that addLevelText makes, so it has to wait for one; a second
    // call adds no second arrow.
    if (!_overlayNode || _upgradeIconNode)
        return;
    const auto& params = RenderBuildingVariant::gUpgradeParams;
    const auto arrow = make<scenegraph::Sprite>(params.kTexture);
    arrow->setDimensions(params.kSize);
    arrow->setTint(params.kTint);

    const auto node = make<scenegraph::SpriteNode>(arrow);
    node->setBillboard(params.billboard);
    node->setSortOrder(kUpgradeIconOrder);
    node->setPosition(params.kOffset);
    _overlayNode->addChild(node);
    _upgradeIconNode = node;
}

void RenderBuildingBase::removeUpgradeIcon() {
    if (_upgradeIconNode)
        std::exchange(_upgradeIconNode, nullptr)->removeFromParent();
}

} // namespace veldrane
