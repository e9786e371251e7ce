#pragma once

#include "framework/scene/SceneManager.h"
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
class WorldScene final : public WorldSceneBase, public SceneSingleton<WorldScene> {
public:
    static inline const Vector3f MAP_OFFSET{-32.0, -22.5, 0};
    static constexpr double VIEW_ANGLE = 45;

    static std::string_view GetName() { return "Field"; }
    /// Empty until the managed scenes have been made.
    static Ref<WorldScene> GetInstance();

    /// Refused, with a toast, while the world map is locked for the player.
    static void Enter(Ref<BaseWorldController> controller, std::optional<TileLocation> at,
                      WorldSceneTransition options = {});
    /// The live world, at the player's city.
    static void EnterLive();
    static void Exit();
    /// Makes this the active scene, centred on the tile.
    static void OpenTo(const TileLocation& at);
    static void ConfigureScene(Ref<BaseWorldController> controller);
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
    WorldSceneHud* getHud() const { return hud.get(); }
    bool isCloseZoom() const { return is_close_zoom; }
    double cameraZoom = 1;
    double cameraHeight = 0;
    /// The missile being aimed in the aiming mode, and the tile chosen for it; empty outside that mode.
    Ref<EmpireMissile> target_missile;
    Value target_tile_data;
    /// Ends the aiming mode without a launch.
    void cancelMissileAiming();
    double curCameraHeight = 0;

    // Developer switches; the tile grid's is on the base.
    bool enable_debug_visualize_redis_tile_cache = false;
    /// Shows the server's tile-cache figures (`map`/`debug_get_tile_cache_info`) while the switch above is on.
    void requestChunksResponseScore(const Value& info);

protected:
    void initCamera(double viewWidth, double viewHeight) override;

private:
    void loadQuadPrefab(double offsetX, double offsetY);
    void updateBorderLine(int id, double d, Vector2f from, Vector2f to);
    void showZoomFocusIcon(PointF tapPoint, WorldMapLocation::Id target);

    Ref<IconLayerManager> icon_layer_mgr;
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
    int _territoryProvince = 0;
    std::optional<Vector2f> _territoryOffset;
};

using FieldScene = WorldScene;

} // namespace veldrane
