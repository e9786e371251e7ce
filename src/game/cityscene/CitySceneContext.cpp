/*
 * Keeps a weak reference to the city scene that was set last, so a lookup yields null once that
 * scene is gone.
 */
#include "game/cityscene/CitySceneContext.h"

#include "game/cityscene/map/MapScene.h"

namespace veldrane {

Ref<MapScene> CitySceneContext::current() {
    return GetInstance()._current.lock();
}

void CitySceneContext::setCurrent(MapScene& scene) {
    GetInstance()._current = &scene;
}

} // namespace veldrane
