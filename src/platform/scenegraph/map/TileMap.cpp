/*
 * Reads a map file into a MapDescription and draws its tile layers. Parsing spreads each character
 * grid into separate sprites, so nothing later needs to know about grids. TileMap shares the
 * loaded description, answers lookups from it, and builds one Layer for each list of tiles when a
 * draw, a tint or prepareForRendering first needs them. Built layers match the description by
 * index, and both are replaced together in unload.
 */
#include "platform/scenegraph/map/TileMap.h"

#include "base/Numbers.h"
#include "platform/scenegraph/assets/AssetData.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>

namespace veldrane::scenegraph {

namespace {

constexpr double kPlaceholderReach = 1024;
constexpr char kNoTile = '.';

MapSprite readSprite(const AssetData& data) {
    return {data["texture"].text(""), data["position"].vector(), data["size"].size(), data["color"].color()};
}

std::map<char, MapSprite> readTileKinds(const AssetData& grid, SizeF cell) {
    std::map<char, MapSprite> kinds;
    for (const AssetData& tile : grid["tile"].items()) {
        const std::string symbol = tile["symbol"].text();
        if (symbol.size() != 1)
            tile["symbol"].fail("must be one character");
        // A symbol declared twice keeps its last declaration.
        MapSprite& kind = kinds[symbol[0]] = readSprite(tile);
        // A tile without a size of its own fills one cell.
        kind.dimensions = kind.dimensions.value_or(cell);
    }
    return kinds;
}

void readGrid(const AssetData& grid, std::vector<MapSprite>& tiles) {
    const std::vector<double> size = grid["cell"].numbers(2, 2);
    const SizeF cell(size[0], size[1]);
    const bool isometric = grid["isometric"].flag(false);
    // Steps from one column and one row to the next, with y up. A 64 by 32 isometric cell steps
    // (32, -16) across and (-32, -16) down; a straight one steps (64, 0) and (0, -32).
    const Vector3f across = isometric ? Vector3f(cell.w / 2, -cell.h / 2, 0) : Vector3f(cell.w, 0, 0);
    const Vector3f down = isometric ? Vector3f(-cell.w / 2, -cell.h / 2, 0) : Vector3f(0, -cell.h, 0);
    const std::map<char, MapSprite> kinds = readTileKinds(grid, cell);

    Vector3f rowStart = grid["origin"].vector();
    for (const AssetData& row : grid["row"].items()) {
        Vector3f position = rowStart;
        for (const char symbol : row["tiles"].text()) {
            // The kind's own position is an offset from its cell's place. Declared kinds are
            // looked up first, so a map that declares '.' as a tile gets that tile instead of a
            // gap.
            if (const auto kind = kinds.find(symbol); kind != kinds.end())
                tiles.emplace_back(kind->second).position += position;
            else if (symbol != kNoTile)
                row["tiles"].fail(std::string("has the undeclared symbol ") + symbol);
            // Gaps advance the position too, so they hold their column.
            position += across;
        }
        rowStart += down;
    }
}

// Grid tiles come before images in the list, however the file mixes the two.
std::vector<MapSprite> readLayer(const AssetData& data) {
    std::vector<MapSprite> tiles;
    for (const AssetData& grid : data["grid"].items())
        readGrid(grid, tiles);
    for (const AssetData& image : data["image"].items())
        tiles.push_back(readSprite(image));
    return tiles;
}

void readObject(const AssetData& data, MapDescription& map) {
    // The id is the object's index in the file, counted from 0, so it is unique within one map but
    // shifts when an object is inserted before it.
    MapObject object{static_cast<int>(map.objects.size()),
                     data["name"].text(""),
                     data["position"].vector(),
                     toInt(data["layer"].number(0)),
                     {}};
    for (const AssetData& property : data["property"].items())
        object.properties[property["name"].text()] = property["value"].text();
    // Must come before the object is moved into the list, since it still reads from it.
    if (data["target"].flag(false))
        map.targets.push_back({object.id, object.translation});
    map.objects.push_back(std::move(object));
}

Ref<Path> readPath(const AssetData& data) {
    const auto path = make<Path>();
    path->name = data["name"].text("");
    path->closed = data["closed"].flag(false);
    for (const AssetData& node : data["node"].items())
        path->nodes.push_back({node["name"].text(""), node["position"].vector()});
    return path;
}

} // namespace

// Returns a copy, which outlives the map. A property that is present but empty differs from one
// that is absent.
std::optional<std::string> MapObject::getProperty(std::string_view property) const {
    const auto found = properties.find(property);
    return found != properties.end() ? std::optional(found->second) : std::nullopt;
}

Ref<MapDescription> MapDescription::Parse(std::string_view text) {
    const AssetData data = AssetData::FromXml(text, {"map"});
    const auto map = make<MapDescription>();
    const std::vector<double> edges = data["extents"].numbers(4, 4);
    // The edges come as left, bottom, right, top, and an area without width or height is refused.
    if (edges[2] <= edges[0] || edges[3] <= edges[1])
        data["extents"].fail("must be the left, bottom, right and top of an area");
    map->extents = Box(edges[0], edges[1], edges[2], edges[3]);

    for (const AssetData& layer : data["layer"].items())
        map->layers.push_back(readLayer(layer));
    for (const AssetData& sprite : data["sprite"].items())
        map->sprites.push_back(readSprite(sprite));
    for (const AssetData& object : data["object"].items())
        readObject(object, *map);
    for (const AssetData& path : data["path"].items())
        map->paths.push_back(readPath(path));
    return map;
}

Ref<MapDescription> MapDescription::Placeholder() {
    const auto map = make<MapDescription>();
    map->extents = Box(-kPlaceholderReach, -kPlaceholderReach, kPlaceholderReach, kPlaceholderReach);
    return map;
}

// Unloads first, so a failed load leaves an empty map and not the previous one. Layers are not
// built yet.
bool TileMap::load() {
    unload();
    const Ref<const MapDescription> description = Assets::GetInstance().load<MapDescription>(_file);
    if (!description)
        return false;
    _description = description;
    return _loaded = true;
}

void TileMap::unload() {
    _loaded = false;
    // An empty description takes the place of the old one, so that the accessors can use it
    // without a null check. Pointers and spans taken from the old one may dangle from here on.
    _description = make<MapDescription>();
    _layers.clear();
    _animated.clear();
}

void TileMap::prepareForRendering() {
    // The number of layers built so far is also the index of the next to build. Once all are
    // there, a further call does nothing, which lets each user of a layer call this first.
    while (_layers.size() < _description->layers.size())
        _layers.push_back(buildLayer(_description->layers[_layers.size()]));
}

Ref<Layer> TileMap::buildLayer(const std::vector<MapSprite>& tiles) {
    const auto layer = make<Layer>(LayerOptions{.sortMode = SortMode::None});
    for (const MapSprite& tile : tiles) {
        Ref<Sprite> sprite;
        // Animated tiles are held twice: by their layer for drawing and in _animated for
        // process(). The file name doubles as the animation's name.
        if (tile.texture.ends_with(".xml")) {
            _animated.push_back(make<AnimatedSprite>());
            _animated.back()->addAnimation(tile.texture, tile.texture);
            sprite = _animated.back();
        } else {
            sprite = make<Sprite>(tile.texture);
        }
        // Only images can lack dimensions here, as grid tiles were given their cell's size.
        if (tile.dimensions)
            sprite->setDimensions(*tile.dimensions);
        sprite->setTint(tile.color);
        sprite->setPosition(tile.position);
        layer->addChild(make<SpriteNode>(sprite));
    }
    return layer;
}

// Sets one shared clock instead of stepping each tile, so equal tiles stay in step, and those of
// layers built later join at the same time on the next call.
void TileMap::process(double dt) {
    _time += dt;
    for (const Ref<AnimatedSprite>& tile : _animated)
        tile->setTime(_time);
}

void TileMap::setLayerTint(int index, const ColorB& tint) {
    if (index < 0 || index >= getNumLayers())
        return;
    // The tint is kept by the layer itself, so the layer has to exist before it can be tinted.
    prepareForRendering();
    _layers[static_cast<std::size_t>(index)]->setColor(tint);
}

void TileMap::drawLayer(const Camera& camera, int index) {
    if (index < 0 || index >= getNumLayers())
        return;
    prepareForRendering();
    _layers[static_cast<std::size_t>(index)]->draw(camera);
}

// Null when no object has the id. The pointer leads into the description, so do not keep it across
// load() or unload().
const MapObject* TileMap::findObject(int id) const {
    const auto found = std::ranges::find(_description->objects, id, &MapObject::id);
    return found != _description->objects.end() ? &*found : nullptr;
}

// The first path of that name wins; null if there is none. The returned reference keeps the path
// alive after the map is unloaded.
Ref<const Path> TileMap::getPath(std::string_view name) const {
    const auto found = std::ranges::find_if(getPaths(), [&](const auto& path) { return path->name == name; });
    return found != getPaths().end() ? *found : nullptr;
}

} // namespace veldrane::scenegraph
