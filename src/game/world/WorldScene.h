#pragma once

#include "framework/scene/SceneManager.h"
#include "game/tutorial/ITargetControl.h"
#include "game/world/TileLocation.h"
#include "game/world/scene/WorldSceneBase.h"

#include <array>
#include <functional>
#include <optional>

namespace veldrane {

namespace scenegraph {
class LineStripNode;
}

class EmpireMissile;
class IconLayerManager;
class RandomWorldEffect;
class WorldCloudManager;
class WorldSceneHud;

/// How the world scene is entered.
struct WorldSceneTransition {
    /// Shows the city-to-world loading screen until the map is up.
    bool show_transition = false;
    std::function<void()> transition_closed_cb;
};

/// The world map: the shared world around the camera, or a world simulated on the client. Reach it through
/// `WorldScene::GetInstance()`.
///
/// The tutorial points at its tiles by key. A key is a location id as a number, or a text: a location id, a tile
/// number in the player's chunk (as lesson worlds lay out their tiles), "chunk:tile" or "province:chunk:tile" in the
/// shown province, or else the uid of the object that stands on the tile ("any" for whatever stands there), the
/// nearest to the player's city. A record of `target`, `type` and `range` asks for a target in that way, on a tile of
/// that kind ("city", "creature", "pve_city", "resource", "ruin", "empty"; "tile" or none for any), and for a search
/// no farther than `range` tiles from the player's city.
class WorldScene final : public WorldSceneBase, public SceneSingleton<WorldScene>, public ITargetControl {
public:
    static constexpr double VIEW_ANGLE = 45;

    static std::string_view GetName() { return "Field"; }
    /// Empty until the managed scenes have been made.
    static Ref<WorldScene> GetInstance();

    /// Refused, with a toast, while the world map is locked for the player.
    static void Enter(Ref<BaseWorldController> controller, std::optional<TileLocation> at,
                      WorldSceneTransition options = {});
    /// The live world: where the player last looked at it, or at the player's city the first time.
    static void EnterLive();
    static void Exit();
    /// Makes this the active scene, centred on the tile.
    static void OpenTo(const TileLocation& at);
    /// Makes this the active scene as it stands; a map that shows no world yet shows the live one, at the player's
    /// city.
    static Ref<WorldScene> Select(bool closePrevious = false);
    static bool IsDigSiteV1(int tileType);
    /// The view size for a camera over the world map's area.
    static SizeF adjustViewArea(double viewWidth, double viewHeight);

    WorldScene();
    ~WorldScene() override;

    bool onLoad() override;
    void onUnload() override;
    void onUpdate(double dt) override;
    void onBeginScene() override;
    void onEndScene() override;
    void onCursorDown(const input::Cursor& cursor) override;
    void onCursorUp(const input::Cursor& cursor) override;
    void onCursorMove(const input::Cursor& cursor) override;
    void onCursorPress(const input::Cursor& cursor) override;
    bool onBackPressed() override;
    SoundEntry getSceneMusic() const override;

    bool highlightTarget(const Value& target, std::function<void()> onClick, std::optional<double> cameraDuration,
                         std::optional<bool> zoom, std::function<void()> onArrive) override;
    void cancelTargetHighlight(const Value& target) override;
    bool clickTarget(const Value& target) override;
    std::optional<RectF> getTarget2DRect(const Value& target) override;
    bool isReady() const override { return WorldSceneBase::isReady() && controller; }
    /// A slot here is a tile number in the player's chunk.
    void setupArrowForSlot(int slot, bool on) override;
    /// The tile that the key names, whether or not the scene holds it yet.
    std::optional<WorldMapLocation::Id> findTarget(const Value& target) const;

    void setCameraZoom(double zoom);
    void selectTile(const Ref<WorldMapTile>& tile);
    void addMarchingArmy(const std::string& key, const Value& march) override;
    void removeMarchingArmy(const std::string& key) override;
    void moveMapToTile(int province_id, int chunk_id, int tile_id, std::optional<std::string> follow_army = {},
                       bool resetZoom = false, bool smooth_scroll = false, Vector3f world_pos_offset = {}) override;
    void moveMapToTile(const TileLocation& at) { moveMapToTile(at.province_id, at.chunk_id, at.tile_id); }
    void updateCoordinateBar(std::optional<TileLocation> tile = {}) override;
    /// The player's place, with its visual coordinates.
    struct PlayerLocation {
        int x = 0;
        int y = 0;
        TileLocation location;
    };
    PlayerLocation getCurrentPlayerLocation() const;
    void updateBorderLines(double d);
    /// The territory overlay: its province, its textures and the tint of the shown tiles.
    void updateTerritory(double dt);

    IconLayerManager* iconLayerManager() const { return icon_layer_mgr.get(); }
    double cameraZoom = 1;
    double cameraHeight = 0;
    /// The missile being aimed in the aiming mode, and the tile chosen for it; empty outside that mode.
    Ref<EmpireMissile> target_missile;
    Value target_tile_data;
    /// Ends the aiming mode without a launch.
    void cancelMissileAiming();
    double curCameraHeight = 0;

    std::vector<RectF> coveredAreas() const override;

protected:
    void initCamera(double viewWidth, double viewHeight) override;

private:
    void loadQuadPrefab(double offsetX, double offsetY);
    void updateBorderLine(int id, double d, Vector2f from, Vector2f to);
    void showZoomFocusIcon(PointF tapPoint, WorldMapLocation::Id target);
    /// Opens what a tap on the tile shows: its popup or its menu.
    void openTile(const Ref<WorldMapTile>& tile);
    /// The highlighted target, once the camera is there: the hand over it, then the arrival callback.
    void arriveAtTarget();
    /// A tap of the player on the highlighted tile ends its highlight and tells whoever waits for it.
    void onTargetTapped(WorldMapLocation::Id tapped);

    Ref<IconLayerManager> icon_layer_mgr;
    /// An empty tile tapped before the kingdom had sent its chunk, and how long it has waited for it.
    Ref<WorldMapTile> _tileAwaitingLand;
    double _landAwaited = 0;
    /// The tile whose popup opened saying that its land was not known yet; it is judged again once the land comes.
    std::optional<WorldMapLocation::Id> _popupAwaitingLand;
    Ref<Object> icon_doc;
    std::array<Ref<scenegraph::LineStripNode>, 8> border_lines;
    Connection remove_hand_pointer_on_touch;
    Ref<RandomWorldEffect> random_effect;
    Ref<WorldCloudManager> world_cloud_mgr;
    bool is_close_zoom = true;
    Ref<scenegraph::Node> worldPropsNode;
    SizeF previous_province_size;
    Ref<WorldSceneHud> hud;
    std::vector<Ref<Object>> _quadLoads;
    bool _spritesRequested = false;
    WorldMapLocation::Id _shownCentre = 0;
    struct TargetHighlight {
        Value key;
        WorldMapLocation::Id location = 0;
        std::function<void()> onClick;
        std::function<void()> onArrive;
        bool arriving = true;
    };
    std::optional<TargetHighlight> _targetHighlight;
    int _territoryProvince = 0;
    std::optional<Vector2f> _territoryOffset;
};

using FieldScene = WorldScene;

} // namespace veldrane
