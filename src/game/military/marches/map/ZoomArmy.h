#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/math/Vector.h"

#include <string>

namespace veldrane {

namespace scenegraph {
class LineStripNode;
}

enum class IconLodLevel;
class IconLayerManager;
class MapIconObject;
class WorldMapArmy;

/// The badge of a march on the zoomed-out map: the march's marker, following it as it moves.
class WorldMapHeroIcon final : public Object {
public:
    WorldMapHeroIcon(WorldMapArmy& army, IconLodLevel level, double iconScale);

    /// Moves it to where the march stands now.
    void onUpdate();
    /// Empty once freed. Its `data` holds `scale`, which the icon layer rewrites as the map zooms.
    const Ref<MapIconObject>& getSceneObject() const { return _object; }
    void setVisible(bool visible);
    void free();
    const std::string& key() const { return _key; }

private:
    Weak<WorldMapArmy> _army;
    std::string _key;
    Ref<MapIconObject> _object;
};

/// An icon of a march at one zoomed-out level of detail.
class BaseZoomArmy : public Object {
public:
    virtual void onUpdate();
    void onChangeLod(IconLodLevel level);
    /// Detaches and frees the icon; it ignores changes of level from then on.
    virtual void release();

    IconLodLevel lod_level;
    bool visible = false;
    Ref<WorldMapHeroIcon> hero_badge;

protected:
    BaseZoomArmy(WorldMapArmy& army, IconLodLevel level, double iconScale, IconLayerManager& manager);
    virtual void onVisibilityChanged() {}

    Weak<WorldMapArmy> army;
    Weak<IconLayerManager> icon_layer_mgr;
    Connection _lodListener;
};

/// The far icon: only the player's own marches and attacks coming at the player.
class HighZoomArmy final : public BaseZoomArmy {
public:
    static constexpr double ICON_SCALE = 0.25;

    /// Empty when the march has no such icon, or the scene no zoomed-out layers.
    static Ref<HighZoomArmy> CreateIcon(WorldMapArmy& army);

    HighZoomArmy(WorldMapArmy& army, IconLayerManager& manager);
};

/// The middle icon, and the coloured line from the march's start to its destination.
class MidZoomArmy final : public BaseZoomArmy {
public:
    static constexpr double ICON_SCALE = 0.15;
    static constexpr double LINE_ZOOM_WIDTH = 5;
    static constexpr double LINE_TEXTURE_SCALE = 15;

    static Ref<MidZoomArmy> CreateIcon(WorldMapArmy& army);

    MidZoomArmy(WorldMapArmy& army, IconLayerManager& manager);
    void onChangeScale(const Vector3f& current, const Vector3f& previous);
    void onUpdate() override;
    void release() override;

    const Ref<scenegraph::LineStripNode>& line() const { return _line; }
    double scale_factor = 1;

private:
    void init() override;
    void onVisibilityChanged() override;

    Ref<scenegraph::LineStripNode> _line;
    Connection _scaleListener;
};

} // namespace veldrane
