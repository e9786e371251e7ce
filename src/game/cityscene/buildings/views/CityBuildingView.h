/*
 * Declares the base that concrete building views extend by adding their drawables to a shared
 * group node. It owns that node and the automation id, and leaves art, states and colour to the
 * subclasses.
 */
#pragma once

#include "game/cityscene/buildings/views/BuildingView.h"

namespace veldrane {

/// What all building views share: the group node below which they draw.
class CityBuildingView : public BuildingView {
public:
    CityBuildingView();

    void unload() override;
    const Ref<scenegraph::Node>& getViewImpl() const override { return _groupNode; }
    void setAutomationId(std::string aid) override;
    void setVisible(bool visible) override;
    void showDebugText(bool isOn, scenegraph::Node& layer, std::string infoText) override;

    Vector3f getPosition() const override;
    void setPosition(const Vector3f& pos) override;
    void setRotation(const Quaternion& rot) override;
    void setScale(const Vector3f& scale) override;
    PointF getScreenPosition(const scenegraph::Camera* camera, std::optional<Vector2f> offset) const override;

protected:
    /// Logs an empty name.
    static bool AcceptsResource(std::string_view resource);

    // Runs after automationId has been stored, so an override reads the new value from the field.
    virtual void _automationIdChanged() {}

    // Null after unload. An override of unload must release its own parts and then call the base.
    Ref<scenegraph::Node> _groupNode;
    std::string automationId;

private:
    // Sits in a caller's layer, so hiding the group node leaves it visible.
    Ref<scenegraph::Node> _debugTextNode;
};

} // namespace veldrane
