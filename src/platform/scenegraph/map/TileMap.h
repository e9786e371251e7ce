#pragma once

#include "base/math/Color.h"
#include "base/math/Shapes.h"
#include "base/math/Size.h"
#include "platform/scenegraph/map/Path.h"

#include <map>
#include <optional>
#include <span>

namespace veldrane::scenegraph {

class AnimatedSprite;
class Camera;
class Layer;

struct MapObject {
    int id = 0;
    std::string name;
    Vector3f translation;
    int layerId = 0;
    std::map<std::string, std::string, std::less<>> properties;

    std::optional<std::string> getProperty(std::string_view property) const;
};

/// A place on the map for the game to put something, described by one of the map's objects.
struct MapTarget {
    int objectId = 0;
    Vector3f position;
};

struct MapSprite {
    /// An image, or a frame animation if it ends in ".xml". Empty for a plain rectangle.
    std::string texture;
    Vector3f position;
    std::optional<SizeF> dimensions;
    ColorB color;
};

/// The contents of a map file. The placeholder is an empty square.
struct MapDescription final : Object {
    static Ref<MapDescription> Parse(std::string_view text);
    static Ref<MapDescription> Placeholder();

    Box extents;
    std::vector<std::vector<MapSprite>> layers;
    std::vector<MapSprite> sprites;
    std::vector<MapObject> objects;
    std::vector<MapTarget> targets;
    std::vector<Ref<const Path>> paths;
};

/// Layers of ground that are drawn one at a time, and what a map's author has marked on them. Empty until loaded.
class TileMap final : public Object {
public:
    explicit TileMap(std::string file, std::string name = {}) : _file(std::move(file)), _name(std::move(name)) {}

    const std::string& getName() const { return _name; }

    /// False when the file cannot be had and placeholders are off.
    bool load();
    void unload();
    bool isLoaded() const { return _loaded; }
    /// Loads the textures, which the first `drawLayer` would otherwise do.
    void prepareForRendering();
    /// Moves the animated tiles on.
    void process(double dt);

    int getNumLayers() const { return static_cast<int>(_description->layers.size()); }
    /// Holds until the map is unloaded.
    void setLayerTint(int index, const ColorB& tint);
    /// Draws on the current `DrawTarget`. Layers count from 0.
    void drawLayer(const Camera& camera, int index);

    const Vector3f& getMinExtents() const { return _description->extents.min; }
    const Vector3f& getMaxExtents() const { return _description->extents.max; }
    /// The map does not draw these: they are for the scene to sort among its own nodes.
    std::span<const MapSprite> getSprites() const { return _description->sprites; }
    std::span<const MapTarget> getTargets() const { return _description->targets; }
    std::span<const MapObject> getObjects() const { return _description->objects; }
    const MapObject* findObject(int id) const;
    std::span<const Ref<const Path>> getPaths() const { return _description->paths; }
    Ref<const Path> getPath(std::string_view name) const;

private:
    Ref<Layer> buildLayer(const std::vector<MapSprite>& tiles);

    std::string _file;
    std::string _name;
    bool _loaded = false;
    Ref<const MapDescription> _description = make<MapDescription>();
    std::vector<Ref<Layer>> _layers;
    std::vector<Ref<AnimatedSprite>> _animated;
    double _time = 0;
};

} // namespace veldrane::scenegraph
