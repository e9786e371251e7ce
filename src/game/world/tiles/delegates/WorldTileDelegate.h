#pragma once

#include "base/Runtime.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace scenegraph {
class AnimatedMeshActor;
class Node;
class SpriteNode;
} // namespace scenegraph

class Province;
class SceneObject;
class Value;
class WorldMapTile;

/// One step of the icons and texts over a tile: it adds them, and gives back the icons that are to take turns.
using TileOverlayStep = std::function<std::vector<Ref<scenegraph::Node>>()>;
using TileOverlaySteps = std::vector<TileOverlayStep>;

/// This build's settings of the tile delegates; an absent hook switches its feature off. A test may change them; the
/// defaults are this build's.
struct WorldTileDelegateVariant final : Singleton<WorldTileDelegateVariant> {
    bool showTerrainTiles = true;
    ColorB kColorMyExpansion{120, 220, 255, 255};
    /// Resource tiles show a prefab name plate in place of their level plaque; not in this build.
    bool kResourceTilesUsePrefabNmeplates = false;
    bool kCustomResourceTilesUsePrefabNmeplates = false;
    std::string kResourceTilePrefabNmeplateName = "world_resource_nameplate.qdpf";
    double kResourceTilePrefabNameplateScale = 1;
    double kResourceTilePrefabNameplateYShift = 0;
    Vector3f kGiftTileAllianceEmblemOffsetCustomResource{0, 40, 0};
    /// The view class of expansion buildings; empty for the composite building view.
    std::string RENDER_BUILDING_VIEW;
};

/// How a tile loads a prefab.
struct TilePrefabOptions {
    /// The prefab keeps its own rotation in place of the build's turn of prefabs on the map.
    bool ignore_prefab_rotation = false;
};

/// Draws and operates the tiles of one kind. A delegate keeps nothing of its own: every operation takes the tile, and
/// whatever it makes (nodes, timers, listeners) lives on the tile. An override that starts a timer cancels it in its
/// `unload` and `setEmpty`, and calls the base.
class WorldTileDelegate {
public:
    /// The drawing layers of a tile, from the ground up.
    enum class Layer { Terrain, SpriteLower, TileOverlay, Level, NameBackground, UnderText, Text, OverText, Army };

    virtual ~WorldTileDelegate() = default;

    /// Draws the tile from its record; the province is that of the tile, or null.
    virtual void loadResource(WorldMapTile& tile, const Province* province) const;
    virtual void unload(WorldMapTile& tile) const;
    /// Lets go of heavy art and keeps the tile.
    virtual void unloadAssets(WorldMapTile& tile) const;
    /// Takes off overlays, texts and the nodes that last only until the next load.
    virtual void setEmpty(WorldMapTile& tile) const;
    /// Before another delegate takes the tile over.
    virtual void preDelegateSwap(WorldMapTile& tile) const;
    /// Whether what is drawn still matches the record, so that a load only redraws the overlays.
    virtual bool isTileObjectInfoUnchanged(const WorldMapTile& tile) const;
    virtual bool shouldGrayForeignProvince(const WorldMapTile& tile) const;
    virtual Vector3f getDimensions(const WorldMapTile& tile) const;

    virtual std::string getOwnerEmpireName(const WorldMapTile& tile) const;
    virtual std::int64_t getOwnerUserId(const WorldMapTile& tile) const;
    virtual int getOwnerEmpireId(const WorldMapTile& tile) const;
    virtual int getOwnerAllianceId(const WorldMapTile& tile) const;
    virtual int getOwnerAllianceGroupId(const WorldMapTile& tile) const;
    virtual std::string getOwnerAllianceTag(const WorldMapTile& tile) const;
    virtual std::string getOwnerAllianceGroupTag(const WorldMapTile& tile) const;
    virtual ColorB getOwnerEmpireNameTextColor(const WorldMapTile& tile) const;
    virtual ColorB getHealthBarColor(double ratio) const;
    virtual void glowWorldMapObject(WorldMapTile& tile, const std::string& image, bool play) const;
    virtual void onTouch(WorldMapTile& tile) const;
    virtual void setTint(WorldMapTile& tile, const ColorB& color) const;

    /// The radial menu's actions; each hands the tile on to the shared tile handlers.
    virtual void Attack(WorldMapTile& tile) const;
    virtual void Rally(WorldMapTile& tile) const;
    virtual void Info(WorldMapTile& tile) const;
    virtual void EnterCity(WorldMapTile& tile) const;
    virtual void BuffCity(WorldMapTile& tile) const;
    virtual void Reinforce(WorldMapTile& tile) const;
    virtual void Scout(WorldMapTile& tile) const;
    virtual void BattleMark(WorldMapTile& tile) const;
    virtual void HeroAttack(WorldMapTile& tile) const;
    virtual void Recall(WorldMapTile& tile) const;
    virtual void Gather(WorldMapTile& tile) const;

    // What every delegate draws with.

    /// Makes the tile's layer nodes, once while it is not loaded.
    static void load(WorldMapTile& tile);
    /// Unloads the tile and lays its ground and border anew, before a changed object is drawn on it.
    void reloadTile(WorldMapTile& tile, const Province* province) const;
    static void _setBaseTerrain(WorldMapTile& tile);
    /// Greys a tile outside the player's province. Borders come last in a load.
    static void _checkBorders(WorldMapTile& tile, const Province* province);
    static void setTerrain(WorldMapTile& tile, const std::string& texture, std::optional<int> kind = {});
    static void setTerrainOverlay(WorldMapTile& tile, const std::string& image);
    static void addBlockTileArt(WorldMapTile& tile);
    static void addBiome(WorldMapTile& tile, const std::string& texture, const Vector3f& position, double scale);
    /// A marker or icon (`overlay` true) or a part of the tile's object; named nodes are found again and reused.
    static Ref<scenegraph::SpriteNode> addOverlay(WorldMapTile& tile, bool overlay, const std::string& image,
                                                  const Vector3f& position, double scale = 1,
                                                  std::optional<double> sortOrder = {}, std::optional<ColorB> tint = {},
                                                  const std::string& name = {});
    /// Returns the drawn width. The text is shown as it stands, never read as markup.
    static double addTextOverlay(WorldMapTile& tile, const std::string& text, const Vector3f& position,
                                 const ColorB& color, std::string_view size = "small", const std::string& name = {});
    /// Text on a named node is replaced in place. `parent` defaults to the tile's text layer.
    static double addTextOverlay(WorldMapTile& tile, const std::string& text, const Vector3f& position,
                                 const ColorB& color, std::string_view size, const Ref<scenegraph::Node>& parent,
                                 const std::string& name, double xScale = 1, double yScale = 1,
                                 std::string_view font = {});
    static void addLevelText(WorldMapTile& tile, int level, double xOffset = 0, double yOffset = 0,
                             std::optional<ColorB> plaqueColor = {});
    /// Gives the node the plate and digits of that level; false for a level without a plaque.
    static bool populateLevelText(WorldMapTile& tile, scenegraph::SpriteNode& node, int level);
    /// Loads a prefab for the tile: its object is kept under `objectName` and its node registered under `nodeName`
    /// at once; `loaded` runs once the prefab shows, and not after the tile has let the object go.
    static Ref<SceneObject> loadPrefab(WorldMapTile& tile, const std::string& file, const std::string& objectName,
                                       const std::string& nodeName, TilePrefabOptions options = {},
                                       std::function<void(WorldMapTile&, const Ref<SceneObject>&)> loaded = {});
    /// The object that `loadPrefab` keeps under that name, or empty.
    static Ref<SceneObject> findObject(const WorldMapTile& tile, std::string_view name);
    /// Art that server data names, as a file name of the content; empty, with a warning, for anything that could
    /// reach outside it.
    static std::string ServerArtName(std::string_view name);
    /// A node of the tile by the name it was registered under, or empty.
    static Ref<scenegraph::Node> findChild(const WorldMapTile& tile, std::string_view name);
    static void registerChild(WorldMapTile& tile, std::string name, const Ref<scenegraph::Node>& node);

    /// Starts a timer that the tile owns; it ends when the tile unloads or is emptied, or when one of that name
    /// starts. The callback runs only while the tile lives.
    static void startTimer(WorldMapTile& tile, const std::string& name, double seconds, bool repeats,
                           std::function<void(WorldMapTile&)> fire);
    static void cancelTimer(WorldMapTile& tile, std::string_view name);
    static bool hasTimer(const WorldMapTile& tile, std::string_view name);

    /// An image, or a prefab (a ".qdpf" file), over the terrain; `ready` gets its node once it shows.
    static void setTerrainOverlay(WorldMapTile& tile, const std::string& image,
                                  std::function<void(const Ref<scenegraph::Node>&)> ready);
    /// The scene object of a prefab overlay of that image, or empty.
    static Ref<SceneObject> getTerrainOverlayObject(const WorldMapTile& tile, std::string_view image);
    /// A character of a sprite creature: an image, or a frame animation (an ".xml" file) played in a loop or once.
    static Ref<scenegraph::Node> AddCharaterNode(WorldMapTile& tile, const std::string& resource,
                                                 const std::string& color, const Vector3f& offset, double scale,
                                                 const std::string& format, bool loop);
    /// Empty when the mesh cannot be had.
    static Ref<scenegraph::AnimatedMeshActor> InitCharacterMeshNode(WorldMapTile& tile, const std::string& mesh,
                                                                    const Vector3f& offset, double scale);
    /// "r,g,b" or "r,g,b,a" in bytes; nothing for an empty or malformed text.
    static std::optional<ColorB> GetMeshColor(std::string_view color);
    static void SetMeshColor(scenegraph::Node& node, std::string_view color);
    static void setProgram(scenegraph::Node& node);
    /// Prefabs and effects named by a list of file names.
    static void AddEffects(WorldMapTile& tile, const Value& effects);
    /// An icon over the tile's object.
    static void loadTileTopPrefab(WorldMapTile& tile, const std::string& icon);
    /// The peace shield over the tile.
    static void UpdateTileShieldDelegate(WorldMapTile& tile);
    /// The occupation mark of a tile that a player holds: a foreign invader's, the player's own army, the player's
    /// alliance, or an enemy. The tile is then tinted light red, even without a mark.
    static void SetOverlayState(WorldMapTile& tile);
    /// The owner's name under the tile, as a step of `steps`, or at once without them.
    static void addEmpireName(WorldMapTile& tile, TileOverlaySteps* steps, bool own, std::optional<ColorB> color = {});
    static void addAllianceEmblem(WorldMapTile& tile, const Vector3f& offset);
    /// A composite image in a named state; false when it cannot be drawn.
    static bool addCompositeNode(WorldMapTile& tile, const std::string& file, const std::string& state,
                                 const Vector3f& position = {}, const Ref<scenegraph::Node>& parent = {});
    /// Sizes the name plate under the name to its width.
    /// `width` is the name's half width (`nameHalfWidth`).
    virtual void _addNameBackground(WorldMapTile& tile, double width) const;
    /// Half the drawn width of a name. Name plates, and the icons beside them, are measured from the middle of the
    /// name: a plate is twice that and 15% more wide.
    static double nameHalfWidth(double drawnWidth) { return drawnWidth / 2; }
    /// Sizes a name plate to a name of that half width.
    static void sizeNamePlate(scenegraph::SpriteNode& plate, double halfWidth);
    /// A health bar of `ratio` of its width, in nodes `health_overlay` and `health_frame_overlay`.
    static void setupHealthBar(WorldMapTile& tile, const Vector3f& barOffset, const Vector3f& frameOffset);
    static void updateHealthBar(WorldMapTile& tile, double ratio, double scale = 1);
    /// Empty before the tile has loaded.
    static Ref<scenegraph::Node> getLayerNode(WorldMapTile& tile, Layer layer);
    static Ref<scenegraph::Node> getTileOverlayNode(WorldMapTile& tile) {
        return getLayerNode(tile, Layer::TileOverlay);
    }
    static Ref<scenegraph::Node> getLevelOverlayNode(WorldMapTile& tile) { return getLayerNode(tile, Layer::Level); }
    static Ref<scenegraph::Node> getNameBackgroundOverlayNode(WorldMapTile& tile);
    static Ref<scenegraph::Node> getOverlayUnderTextNode(WorldMapTile& tile) {
        return getLayerNode(tile, Layer::UnderText);
    }
    static Ref<scenegraph::Node> getOverlayOverTextNode(WorldMapTile& tile) {
        return getLayerNode(tile, Layer::OverText);
    }
    static Ref<scenegraph::Node> getSpriteLowerLayerNode(WorldMapTile& tile) {
        return getLayerNode(tile, Layer::SpriteLower);
    }
    static Ref<scenegraph::Node> getArmyLayerNode(WorldMapTile& tile) { return getLayerNode(tile, Layer::Army); }

    /// An attack lands on the tile from that direction: a creature or PvE city defends, a city shows its defence.
    static void PlayAttack(WorldMapTile& tile, std::optional<Vector2f> towardsAttacker);

    static bool isOwner(const WorldMapTile& tile);
    static bool isForeignEnemy(const WorldMapTile& tile);
    /// The owner word of automation ids: "self", "ally" or "enemy".
    static std::string_view getAutomationIdOwnerType(const WorldMapTile& tile);
    static bool IsOwnerAllianceMember(int allianceId);
    /// The outer tiles of a large creature or PvE city draw terrain only.
    static bool IsPeripheralTileForLargePve(const WorldMapTile& tile);
};

} // namespace veldrane
