#include "game/world/Register.h"

#include "framework/render/RenderHooks.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"

namespace veldrane::WorldFeature {

namespace {

/// Radial menus hang on the world map, and follow its zoom.
class WorldRadialMenuHooks final : public RadialMenuHooks {
    double getZoomLevel() const override {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world ? world->getZoomLevel() : kPlainZoomLevel;
    }
};

} // namespace

void Register() {
    Runtime::install<RadialMenuHooks, WorldRadialMenuHooks>();
    WonderBuff::Subclass();
    Province::_subclass();
    ProvinceTitle::_subclass();
}

} // namespace veldrane::WorldFeature
