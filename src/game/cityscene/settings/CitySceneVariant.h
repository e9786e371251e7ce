#pragma once

#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <string>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Camera;
}

class MapScene;
struct CityTheme;

/// What this deployment does at fixed points in the life of a city scene.
namespace CitySceneVariant {

/// Sets the camera's start, and adds the effect layers and the sky.
void onInit(MapScene& scene);
void onFinalize(MapScene& scene);
void onCalculateMapDimensions(MapScene& scene);
inline void onLoadCitySceneMap(MapScene&, const CityTheme&) {}
void onUnloadCitySceneMap(MapScene& scene);
void onBeginCitySceneVariant(MapScene& scene);
inline void onEndCitySceneVariant() {}
void onCitySceneUpdate(MapScene& scene, double dt);
inline void onCitySceneDraw(scenegraph::Camera&) {}
void SetCityColor(MapScene& scene, const ColorB& city_color, const ColorB& building_color);
/// For a press that no building took.
inline void onCursorPress(MapScene&, PointF /*location*/) {}

/// The ids of the documents that fade while the map scrolls fast.
inline std::vector<std::string> TransparentDocs() {
    return {};
}

} // namespace CitySceneVariant

} // namespace veldrane
