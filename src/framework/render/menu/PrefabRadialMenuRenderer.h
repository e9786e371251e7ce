#pragma once

#include "framework/render/menu/IRadialMenuRenderer.h"
#include "framework/render/prefabs/SceneObject.h"

namespace veldrane {

namespace scenegraph {
class PrefabComponent;
}

/// A radial menu whose layout and animations come from a prefab.
class PrefabRadialMenuRenderer : public IRadialMenuRenderer {
public:
    static constexpr const char* kMenuPrefab = "radial_menu.qdpf";
    static constexpr const char* kButtonPrefab = "radial_menu_button.qdpf";
    static constexpr double ORIGINAL_ICON_RADIUS = 50;
    static constexpr double MENU_SCALE = 0.5;
    static constexpr int MAX_EVEN_SLOTS = 4;
    /// Also the most items that a menu shows.
    static constexpr int MAX_ODD_SLOTS = 5;

    PrefabRadialMenuRenderer(std::vector<RadialMenuItem> items, Ref<scenegraph::Node> parent)
        : menu_items(std::move(items)), parent(std::move(parent)) {}

    virtual double getScale() const { return MENU_SCALE; }

    /// Does nothing while the menu is open or closing. A menu without items never calls back.
    void open(const Vector3f& custom_offset = {}, Callback on_load_complete = {}) override;
    /// The animation and the callback do not need this object to live on. Without `skip`, a menu that is not open does
    /// not call back.
    void close(Callback callback = {}, bool skip = false) override;

    /// Adds a second row to the caption. An empty name keeps the image.
    void setupResourceInfo(std::string_view image_name, double remaining_resource_amt);
    /// About the vertical axis, in radians.
    void updateRotation(double angle);

    /// A press near a button closes the menu, and then runs that item.
    void onCursorPress(const input::Cursor& cursor) override;
    bool onCursorMove(const input::Cursor&) override { return false; }
    void onCursorDown(const input::Cursor&) override {}
    void onCursorUp(const input::Cursor&) override {}

protected:
    struct Button {
        Ref<SceneObject> object;
        RadialMenuItem menu;
    };

    /// Hides the parts that only some menus show.
    void initVisibility();
    /// Called with the loaded prefab once the buttons are placed.
    virtual void configureCoordinates(scenegraph::Node& /*node*/) {}
    /// Called once the show animation has ended and every button has loaded: the menu stands whole at its full size.
    virtual void onShown() {}

    std::vector<RadialMenuItem> menu_items;
    Ref<scenegraph::Node> parent;
    /// Empty from `close` on.
    Ref<SceneObject> menu_root_obj;
    /// Holds the prefab. Empty once the closing has ended.
    Ref<scenegraph::Node> menu_root_node;
    Ref<scenegraph::PrefabComponent> menu_prefab_component;
    std::vector<Button> menu_objs;
    /// A marker that goes when the menu does.
    Ref<scenegraph::Node> placement_tile_node;

private:
    /// Returns whether there were any items.
    bool layOut(scenegraph::Node& prefab);
    void addButton(const RadialMenuItem& item, const Ref<scenegraph::Node>& slot);
    Callback closingStep(Callback callback);
    const Button* buttonAt(PointF windowPoint) const;
    /// Calls `onShown` once the last of the growing and the buttons' loading is over.
    void announceIfWhole();

    bool _grown = false;
    int _buttonsLoading = 0;
    bool _announced = false;
};

} // namespace veldrane
