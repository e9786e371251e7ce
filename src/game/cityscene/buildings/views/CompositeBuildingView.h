/*
 * Declares the view that shows a building as a single composite sprite hung below the shared group
 * node. The sprite is reachable both through that node and directly through draw. Besides the art,
 * the view keeps the colours, size and tile offset that it needs to restore a tint or place the
 * building again.
 */
#pragma once

#include "framework/render/effects/EmitterContainer.h"
#include "game/cityscene/buildings/views/CityBuildingView.h"

#include <map>

namespace veldrane {

namespace scenegraph {
class CompositeSprite;
}

/// Draws a building as one composite sprite, as the city does in every slot.
class CompositeBuildingView final : public CityBuildingView {
public:
    static Ref<BuildingView> Create() { return make<CompositeBuildingView>(); }

    CompositeBuildingView();

    const Ref<scenegraph::CompositeSprite>& getComposite() const { return _composite; }

    void unload() override;
    // True from construction until unload, so it does not tell whether a resource has been set.
    bool isLoaded() const override { return bool(_composite); }
    void draw(scenegraph::SpriteBatch& sprite_batch) override;

    void setTileOffset(double tileOffset) override { _tileOffset = tileOffset; }
    void setPositionOffset() override;
    void fixDepthForScale() override;
    bool touchedInRadius(const scenegraph::Camera& camera, PointF pos) const override;

    void setResource(std::string_view resource) override;
    std::string getResource() const override { return _resource; }
    std::optional<SizeF> getDimension() const override { return _dimension; }
    void addState(std::string_view state, bool is_rand_start) override;
    void removeState(std::string_view state) override;
    bool doesStateExist(std::string_view state) const override;
    std::optional<StatePlacement> getOverrideAttributesForState(std::string_view state) const override;
    void refreshFromInstance() override;
    bool startAnimationForState(std::string_view state, bool loop, std::optional<double>, Callback) override;
    Ref<scenegraph::Node> getNode(std::string_view node_name) const override;

    void setBaseColor(const ColorB& base_color) override;
    void setTint(const BuildingTint& tint) override;
    // Goes through setTint, so the state colours come back along with the base colour. Without a
    // base colour it changes nothing.
    void restoreColor() override { setTint({_baseColor}); }
    void setColorForState(std::string_view name, const ColorB& color) override;
    // This view has no blinking of its own to stop, so ending a highlight amounts to putting the
    // colours back.
    void stopBlinking() override { restoreColor(); }

    void setParticleContext(const Ref<scenegraph::ParticleContext>& context) override;
    void positionEmitters() override;
    /// At most one of each effect.
    void createEmitterForEffect(const std::string& effect);
    void stopFX() { _fx.stopAllFX(); }
    void killFX() { _fx.killAllFX(); }

private:
    void _automationIdChanged() override;

    // Must stay declared before the node, because members are initialised in this order and the
    // node is built from the sprite.
    Ref<scenegraph::CompositeSprite> _composite;
    Ref<scenegraph::Node> _compositeNode;
    std::string _resource;
    // Empty until a resource is accepted, and again after unload; setPositionOffset does nothing
    // meanwhile.
    std::optional<SizeF> _dimension;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::map<std::string, ColorB, std::less<>> _stateColors;
    std::optional<ColorB> _baseColor;
    EmitterContainer _fx{nullptr};
    // Zero counts as not set and keeps setPositionOffset from moving the view.
    double _tileOffset = 0;
};

} // namespace veldrane
