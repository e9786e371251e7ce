#pragma once

#include "base/math/Vector.h"
#include "framework/core/events/LuaEvent.h"
#include "framework/data/Watcher.h"
#include "framework/scene/StreamTransition.h"
#include "game/world/model/WorldMapLocation.h"

#include <functional>
#include <optional>
#include <vector>

namespace veldrane {

namespace scenegraph {
class Layer;
}

class BaseMapIconModel;
class KeySink;
class MapIconObject;
class ObjectLayer;
class WatcherSource;
class WorldScene;

/// The detail that the world map shows at the camera's zoom: the close view of tiles, the mid icons or the high icons.
enum class IconLodLevel { LOW = 1, MID = 2, HIGH = 3 };

/// Shows the world map when the camera is pulled back beyond the close view of tiles: it picks the level of detail
/// from the zoom, fills the mid and the high icon layers from their icon models, grows and shrinks icons as they come
/// and go, and shrinks the tiles' overlays on the way from the close view to the mid icons.
class IconLayerManager final : public Object {
public:
    using LodLevel = IconLodLevel;

    static constexpr double ICON_REQ_RATE = 1;
    static constexpr std::string_view MACRO_CHUNK_UPDATE_EVENT = "MACRO_CHUNK_EVENT";
    static constexpr double DEFAULT_TRANSIT_OUT_SPEED = 59.0 / 60.0;
    static constexpr double DEFAULT_TRANSIT_IN_SPEED = 60.0 / 59.0;
    static constexpr double HIDE_LAYER_THRESHOLD = 0.05;
    static constexpr double CAM_ZOOM_TO_TILE_SCALE_FACTOR = 10;
    static constexpr int TRANSITION_UPDATE_GROUP_SIZE = 3;
    static constexpr int TRANSITION_FRAMES = 5;

    IconLayerManager(Ref<scenegraph::Layer> midLayer, Ref<scenegraph::Layer> highLayer, WorldScene& scene);
    ~IconLayerManager() override;

    bool onLoad();
    bool onUnload();
    void onUpdate(double dt);
    void shutdown();

    /// No object removes the key.
    void addObjectToLayer(const Value& key, Ref<MapIconObject> object, LodLevel level);
    void addObjectToMidLayer(const Value& key, Ref<MapIconObject> object) {
        addObjectToLayer(key, object, LodLevel::MID);
    }
    void addObjectToHighLayer(const Value& key, Ref<MapIconObject> object) {
        addObjectToLayer(key, object, LodLevel::HIGH);
    }
    Connection addChangeLodListener(std::function<void(LodLevel)> listener) {
        return change_lod_event.addListener(std::move(listener));
    }
    void addUnloadCallback(std::function<void()> callback) { unload_cbs.push_back(std::move(callback)); }

    /// The stage of the zoom: 1 is the farthest, one more than the stages the closest.
    int zoom_stage_index = 0;
    LodLevel lod_level = LodLevel::LOW;
    BaseMapIconModel* highModel() const;
    /// The icons that are shown now at that level.
    const Ref<Watcher>& shownIcons(LodLevel level) const;
    static int ZoomStageIndex(double zoom);

private:
    struct Level {
        Ref<BaseMapIconModel> model;
        Ref<KeySink> dataSink;
        Ref<WatcherSource> renderSource;
        Ref<StreamTransition> transition;
        Ref<KeySink> renderSink;
        Ref<ObjectLayer> objectLayer;
    };

    void buildLevel(Level& level, Ref<BaseMapIconModel> model, const Ref<scenegraph::Layer>& layer, bool mid);
    Value tileInfoToObject(const Value& tileInfo, bool isRemove);
    StreamTransition::Processed processIcon(const Value& datum, const Value& existing, bool isRemove) const;
    bool growIcon(const Value& object) const;
    bool shrinkIcon(const Value& object) const;
    bool passesStage(const Value& object, bool mid) const;
    void transitIcons(double zoom, double lastZoom);
    void setCloseLayerVisible(bool visible);
    void initMidZoomData();
    void initHighZoomData();
    void requestData();
    void onMacroChunkRTE(const Value& payload);

    Ref<scenegraph::Layer> mid_layer;
    Ref<scenegraph::Layer> high_layer;
    Weak<WorldScene> scene;
    Level _mid;
    Level _high;
    std::optional<Vector3f> bg_pos;
    double last_zoom;
    double scale_factor;
    double last_req_zoom;
    Vector3f last_cam_pos;
    Vector3f cam_target_pos;
    double last_icon_req_ts = 0;
    LuaEvent<LodLevel> change_lod_event;
    bool close_layer_visible = true;
    /// The scale last given to the tiles' overlays, and to how many tiles.
    double overlay_scale = 1;
    std::size_t scaled_tiles = 0;
    std::vector<std::function<void()>> unload_cbs;
    Connection _macroChunkObserver;
};

} // namespace veldrane
