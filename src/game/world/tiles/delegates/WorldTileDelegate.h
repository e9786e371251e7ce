#pragma once

#include "base/Runtime.h"
#include "base/math/Color.h"
#include "base/math/Vector.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

class Province;
class WorldMapTile;

/// This build's settings of the tile delegates; an absent hook switches its feature off.
namespace WorldTileDelegateVariant {

inline constexpr bool showTerrainTiles = true;
inline const ColorB kColorMyExpansion{120, 220, 255, 255};
inline constexpr bool kResourceTilesUsePrefabNmeplates = false;
inline constexpr bool kCustomResourceTilesUsePrefabNmeplates = false;
inline constexpr std::string_view kResourceTilePrefabNmeplateName = "world_resource_nameplate.qdpf";
inline constexpr double kResourceTilePrefabNameplateScale = 1;
inline constexpr double kResourceTilePrefabNameplateYShift = 0;
inline const Vector3f kGiftTileAllianceEmblemOffsetCustomResource{0, 40, 0};

} // namespace WorldTileDelegateVariant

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
    virtual void Recall(WorldMapTile& tile) const;
    virtual void Gather(WorldMapTile& tile) const;

    // What every delegate draws with.

    /// Makes the tile's layer nodes, once while it is not loaded.
    static void load(WorldMapTile& tile);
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
    static void addLevelText(WorldMapTile& tile, int level, double xOffset = 0, double yOffset = 0);
    /// A health bar of `ratio` of its width, in nodes `health_overlay` and `health_frame_overlay`.
    static void setupHealthBar(WorldMapTile& tile, const Vector3f& barOffset, const Vector3f& frameOffset);
    static void updateHealthBar(WorldMapTile& tile, double ratio, double scale = 1);
    /// Empty before the tile has loaded.
    static Ref<scenegraph::Node> getLayerNode(WorldMapTile& tile, Layer layer);

    static bool isOwner(const WorldMapTile& tile);
    static bool isForeignEnemy(const WorldMapTile& tile);
    /// The owner word of automation ids: "self", "ally" or "enemy".
    static std::string_view getAutomationIdOwnerType(const WorldMapTile& tile);
    static bool IsOwnerAllianceMember(int allianceId);
    /// The outer tiles of a large creature or PvE city draw terrain only.
    static bool IsPeripheralTileForLargePve(const WorldMapTile& tile);
};

} // namespace veldrane
