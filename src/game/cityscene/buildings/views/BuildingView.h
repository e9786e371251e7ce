#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Quaternion.h"
#include "base/math/Rect.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

namespace scenegraph {
class Camera;
class Node;
class ParticleContext;
class SpriteBatch;
} // namespace scenegraph

class RenderBuildingBase;
class SyncedBuilding;

/// A composite view takes the colour, and a prefab view the flag.
struct BuildingTint {
    std::optional<ColorB> color = {};
    bool highlight = false;
};

/// The look of one building, without game logic. Only its render building talks to it.
///
/// What a kind of view cannot do does nothing, and answers false or nothing.
class BuildingView : public Object {
public:
    using Callback = std::function<void()>;
    /// Chooses the time, within a driven key's range, at which it starts.
    using StartTime = std::function<double(Vector2f range)>;

    /// Relative to the view.
    struct StatePlacement {
        Vector3f offset = {};
        std::optional<Quaternion> rotation = {};
        std::optional<Vector3f> scale = {};
    };

    /// The uid of the building shown.
    std::string id;
    Weak<RenderBuildingBase> owner;

    /// Nothing may be called afterwards.
    virtual void unload() = 0;
    virtual bool isLoaded() const { return false; }
    /// The node that goes into a layer.
    virtual const Ref<scenegraph::Node>& getViewImpl() const = 0;
    /// Labels the drawable inside that node.
    virtual void setAutomationId(std::string aid) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void showDebugText(bool isOn, scenegraph::Node& layer, std::string infoText) = 0;
    virtual void draw(scenegraph::SpriteBatch&) {}

    // Placement

    virtual Vector3f getPosition() const = 0;
    virtual void setPosition(const Vector3f& pos) = 0;
    virtual void setRotation(const Quaternion& rot) = 0;
    virtual void setScale(const Vector3f& scale) = 0;
    virtual void setTileOffset(double /*tileOffset*/) {}
    /// Stands new art on its footprint.
    virtual void setPositionOffset() {}
    /// Takes the sorting depth from the current y.
    virtual void fixDepthForScale() {}
    /// In document coordinates.
    virtual PointF getScreenPosition(const scenegraph::Camera* camera, std::optional<Vector2f> offset) const = 0;
    virtual std::optional<RectF> getScreenRect(const RenderBuildingBase&) const { return {}; }
    /// `pos` is in device coordinates.
    virtual bool touchedInRadius(const scenegraph::Camera&, PointF /*pos*/) const { return false; }

    // Art and its states. A state that the art lacks is ignored.

    virtual void setResource(std::string_view /*resource*/) {}
    /// Empty until one is set.
    virtual std::string getResource() const { return {}; }
    virtual std::optional<SizeF> getDimension() const { return {}; }
    virtual void addState(std::string_view /*state*/, bool /*is_rand_start*/) {}
    virtual void removeState(std::string_view /*state*/) {}
    virtual bool doesStateExist(std::string_view /*state*/) const { return false; }
    /// Only a view that keeps a record of its states knows.
    virtual bool hasState(std::string_view /*state*/) const { return false; }
    virtual std::optional<StatePlacement> getOverrideAttributesForState(std::string_view /*state*/) const { return {}; }
    virtual void refreshFromInstance() {}
    virtual bool startAnimationForState(std::string_view /*state*/, bool /*loop*/, std::optional<double> /*duration*/,
                                        Callback) {
        return false;
    }
    virtual void removeAnimationForState(std::string_view /*state*/) {}
    virtual void setParticleContext(const Ref<scenegraph::ParticleContext>&) {}
    virtual void positionEmitters() {}

    // Colour

    virtual void setBaseColor(const ColorB&) {}
    virtual void setTint(const BuildingTint&) {}
    virtual void restoreColor() {}
    virtual void setColorForState(std::string_view /*name*/, const ColorB&) {}
    virtual void setBuildingSelected(bool /*selected*/) {}
    virtual bool highlightOnce(double /*duration*/, bool /*is_error*/) { return false; }
    virtual void stopBlinking() {}

    // A view may show the level and the upgrade arrow in place of its owner.

    virtual bool addLevelText(int /*level*/) { return false; }
    virtual void removeLevelText() {}
    virtual bool isUpgradeIconOverriden() const { return false; }
    virtual void addUpgradeIcon() {}
    virtual void removeUpgradeIcon() {}

    // Named nodes, driven keys and the name tag, which only prefabs have.

    virtual Ref<scenegraph::Node> getNode(std::string_view /*node_name*/) const { return {}; }
    virtual std::optional<PointF> getBuildingContextMenuScreenPosition() const { return {}; }
    virtual std::optional<PointF> getBuildingContextMenuTopScreenPosition() const { return {}; }
    virtual std::optional<PointF> getBuildingNameNodeScreenPosition() const { return {}; }
    /// With a callback the key plays once, whatever the mode.
    virtual bool _playDrivenKey(std::string_view /*name*/, std::optional<double> /*duration*/, scenegraph::PlayMode,
                                Callback, StartTime) {
        return false;
    }
    virtual bool _pauseDrivenKey(std::string_view /*name*/) { return false; }
    virtual void setTag(const SyncedBuilding&) {}
    virtual void showTag(bool /*animated*/) {}
    virtual void hideTag(bool /*animated*/) {}
    virtual void updateTagPosition(std::optional<RectF> /*blockingRect*/) {}
    virtual void pullToFront() {}
};

/// Makes a view of one kind: `CompositeBuildingView::Create` or `PrefabBuildingView::Create`.
using BuildingViewClass = Ref<BuildingView> (*)();

} // namespace veldrane
