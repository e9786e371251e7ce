#pragma once

#include "base/math/Rect.h"
#include "framework/ui/views/View.h"

namespace veldrane {

/// The name that floats over a prefab building. Points and rectangles are in document coordinates.
class CityBuildingTag final : public View {
public:
    static constexpr std::string_view kView = "city_building_tag";

    static ViewDeclaration Elements() { return {{"name", MVC::TEXT}}; }
    /// It starts out hidden. Empty when its document does not load.
    static Ref<CityBuildingTag> Load(int slotId);

    bool getForceHidden() const { return _forceHidden; }
    void setForceHidden(bool hidden) { _forceHidden = hidden; }
    void show(bool animated) { fade(true, animated); }
    void hide(bool animated) { fade(false, animated); }
    bool isVisible() const { return _visible; }
    bool isAnimating() const;

    /// Puts its middle there.
    void updatePosition(PointF point);
    void moveOffScreen() { updatePosition({-1000, -1000}); }
    /// By default where it stands.
    RectF getRect(std::optional<PointF> at = {}) const;
    void pullToFront();

private:
    void onLoad(const Value& params) override;
    /// Empty once the document has closed.
    Ref<rml::Element> label() const { return isOpen() ? child("name").getImpl() : nullptr; }
    void fade(bool visible, bool animated);

    PointF _point;
    bool _forceHidden = false;
    bool _visible = false;
    double _fadeEnds = 0;
};

} // namespace veldrane
