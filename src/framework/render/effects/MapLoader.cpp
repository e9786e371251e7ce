/*
 * Keeps at most one tile map: opening first unloads the old one and then makes every layer
 * visible, and closing empties the layer set, so drawing has nothing to loop over.
 */
#include "framework/render/effects/MapLoader.h"

namespace veldrane {

void MapLoader::open(std::string file, std::string name) {
    close();
    map = make<scenegraph::TileMap>(std::move(file), std::move(name));
    map->load();
    for (int layer = 0; layer < getNumLayers(); ++layer)
        _visibleLayers.insert(layer);
}

void MapLoader::close() {
    if (map)
        std::exchange(map, nullptr)->unload();
    _visibleLayers.clear();
}

void MapLoader::onDraw(const scenegraph::Camera& camera) {
    for (const int layer : _visibleLayers)
        map->drawLayer(camera, layer);
}

} // namespace veldrane
