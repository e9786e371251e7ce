#pragma once

#include "platform/scenegraph/map/TileMap.h"

#include <set>

namespace veldrane {

/// Owns one tile map and draws the chosen layers of it. A scene forwards its begin, update and draw callbacks.
class MapLoader final {
public:
    void open(std::string file, std::string name = {});
    void close();

    int getNumLayers() const { return map ? map->getNumLayers() : 0; }
    /// All of them at first, counted from 0. Take one out to keep it from being drawn.
    std::set<int>& getVisibleLayers() { return _visibleLayers; }

    void onBeginScene() { map->prepareForRendering(); }
    void onUpdate(double dt) { map->process(dt); }
    void onDraw(const scenegraph::Camera& camera);

    /// Empty while closed. It knows its file and its name.
    Ref<scenegraph::TileMap> map;

private:
    std::set<int> _visibleLayers;
};

} // namespace veldrane
