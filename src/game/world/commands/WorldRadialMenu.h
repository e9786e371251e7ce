#pragma once

#include "framework/render/menu/PrefabRadialMenuRenderer.h"
#include "game/world/scene/WorldSceneBase.h"

#include <optional>

namespace veldrane {

class WorldMapTile;

/// A radial menu over the world map. One that the screen's edges or the bars over the map would cut moves the map
/// until it is wholly in view; closed without an act, it takes the map back to where the player had it.
class MapRadialMenuRenderer : public PrefabRadialMenuRenderer {
public:
    MapRadialMenuRenderer(Weak<WorldSceneBase> scene, std::vector<RadialMenuItem> items, Ref<scenegraph::Node> parent);

    void close(Callback callback = {}, bool skip = false) override;

protected:
    void onShown() override;
    /// What shows beside the menu while it is open, and is brought into view with it.
    virtual std::vector<const scenegraph::Node*> shownBeside() const { return {}; }

private:
    Weak<WorldSceneBase> _scene;
    std::optional<WorldSceneBase::Glide> _glide;
};

/// The radial menu of a world tile, which also shows the tile's coordinates.
class TileRadialMenuRenderer final : public MapRadialMenuRenderer {
public:
    TileRadialMenuRenderer(Ref<WorldMapTile> tile, std::vector<RadialMenuItem> items, Ref<scenegraph::Node> parent);

    const Ref<WorldMapTile>& tile() const { return _tile; }

protected:
    void configureCoordinates(scenegraph::Node& menuNode) override;
    void onShown() override;

private:
    /// Moves the coordinates plate down until it clears the labels that hang below the tile, its name, health bar
    /// and timer, which it would otherwise cover.
    void lowerCoordinatesBelowLabels();

    Ref<WorldMapTile> _tile;
};

/// Holds the one open radial menu of the world map.
namespace WorldRadialMenu {

bool IsMenuOpen();
/// The menu of the tile's actions, opened over it; for a tile that offers none, the popup that names the place.
void LoadForTile(const Ref<WorldMapTile>& tile);
/// What the popup of a place without actions shows: its `name`, `coordinates`, what it is (`about`) and why it
/// offers nothing (`why`), and the `tile`.
Value PlaceOf(const WorldMapTile& tile);
/// Makes that menu the open one, and opens it; the one open before closes at once.
void Show(const Ref<IRadialMenuRenderer>& menu);
/// The items that a tile's menu offers, by the tile's kind and owner.
std::vector<RadialMenuItem> ItemsForTile(const Ref<WorldMapTile>& tile);
void CloseMenu(IRadialMenuRenderer::Callback callback, bool skip);
void OnCursorDown(const input::Cursor& cursor);
void OnCursorUp(const input::Cursor& cursor);
void OnCursorPress(const input::Cursor& cursor);
/// Whether the open menu consumed the move.
bool OnCursorMove(const input::Cursor& cursor);
Ref<IRadialMenuRenderer> current();

} // namespace WorldRadialMenu

} // namespace veldrane
