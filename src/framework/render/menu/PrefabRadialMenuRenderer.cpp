/*
 * Shows a radial menu as a prefab in the scene, with one button prefab per item hung into its
 * numbered slots. `open` creates the root; when that has loaded, `layOut` chooses the slots and
 * adds the buttons, which load on their own. `onShown` fires once the opening animation has ended
 * and no button is still loading, whichever comes last. `close` drops the buttons at once but
 * keeps the root node until the hiding is done, and that node is what blocks a new `open`.
 */
#include "framework/render/menu/PrefabRadialMenuRenderer.h"

#include "base/Log.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/render/RenderHooks.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include <algorithm>

namespace veldrane {

namespace {

using scenegraph::Node;
using scenegraph::Sprite;

/// The captions hang over the map's art, light on light in places: the dark shadow of the game's other light labels
/// over art, one point down at their size, keeps them readable.
const ColorB kCaptionShadow{0, 0, 0, 204};
const Vector2f kCaptionShadowOffset{0, 2};

/// The new image takes the size of the one that the prefab has there.
void showImage(const Node& prefab, std::string_view nodeName, std::string_view image) {
    // With an empty image name or no such node the prefab stays as it is.
    const auto node = prefab.findNamedSubNode(nodeName).as<scenegraph::SpriteNode>();
    if (!node || image.empty())
        return;
    const auto sprite = make<Sprite>(image);
    if (const Ref<Sprite> previous = node->getSprite())
        sprite->setDimensions(previous->getDimensions());
    node->setSprite(sprite);
    node->setVisible(true);
}

Ref<scenegraph::TextNode> showText(const Node& prefab, std::string_view nodeName, std::string text) {
    const auto label = prefab.findNamedSubNode(nodeName).as<scenegraph::TextNode>();
    if (label) {
        label->setText(std::move(text));
        label->setVisible(true);
    }
    return label;
}

// The hook's camera takes precedence over that of the node's scene. The result is empty for a node
// outside a scene.
Ref<scenegraph::Camera> cameraFor(const Node& node) {
    if (const auto camera = RadialMenuHooks::GetInstance().getCamera())
        return camera;
    const auto scene = node.getScene();
    return scene ? scene->getCamera() : nullptr;
}

} // namespace

void PrefabRadialMenuRenderer::open(const Vector3f& custom_offset, Callback on_load_complete) {
    // Tests the node and not the object: during the closing animation the object is already gone
    // while the node remains, so opening has no effect until that has finished.
    if (menu_root_node)
        return;
    _grown = false;
    _buttonsLoading = 0;
    _announced = false;
    const auto onLoaded = [this, on_load_complete](const Ref<Node>& prefab) {
        // A menu without items ends here, with neither the load callback nor the announcement.
        if (!layOut(*prefab))
            return;
        if (on_load_complete)
            on_load_complete();
        announceIfWhole();
    };
    const auto grown = [this] {
        _grown = true;
        announceIfWhole();
    };
    menu_root_obj = make<SceneObject>(SceneObjectData{.mesh = kMenuPrefab,
                                                      .scale = Vector3f(1, 1, 1) * getScale(),
                                                      .position = custom_offset,
                                                      .animation_once = {{"ShowMenu", guard(grown)}},
                                                      .loaded_callback = guard(onLoaded)});
    menu_root_node = menu_root_obj->getNode();
    parent->addChild(menu_root_node);
}

// Searches through `menu_root_node`, so `open` must have stored it before the prefab reports that
// it has loaded.
void PrefabRadialMenuRenderer::initVisibility() {
    for (const char* name :
         {"btn_cancel_radial_Image1", "btn_confirm_radial_Image1", "resource_image", "secondrow_node"}) {
        if (const Ref<Node> part = menu_root_node->findNamedSubNode(name))
            part->setVisible(false);
    }
}

bool PrefabRadialMenuRenderer::layOut(Node& prefab) {
    menu_prefab_component = prefab.getPrefabComponent();
    initVisibility();
    // Items beyond the largest slot count get no button.
    const int count = std::min(static_cast<int>(menu_items.size()), MAX_ODD_SLOTS);
    if (count == 0)
        return false;

    const bool isEven = count % 2 == 0;
    // Centres the buttons in the row of slots, which are numbered from 1. If the maximum were 5,
    // three items would start at (5 - 3) / 2 + 1 = 2 and take "button2" to "button4".
    const int firstSlot = ((isEven ? MAX_EVEN_SLOTS : MAX_ODD_SLOTS) - count) / 2 + 1;
    for (int i = 0; i < count; ++i)
        addButton(menu_items[i], prefab.findNamedSubNode("button" + std::to_string(firstSlot + i)));

    // Up to three items set the key to 0, four or more to 1.
    menu_prefab_component->setDrivenKey("ShortMenu", count > 3 ? 1 : 0);
    if (isEven)
        menu_prefab_component->playDrivenKey("EvenMenu");
    configureCoordinates(prefab);
    return true;
}

void PrefabRadialMenuRenderer::addButton(const RadialMenuItem& item, const Ref<Node>& slot) {
    // An item without a slot is left out and not counted, so the announcement does not wait for
    // it.
    if (!slot)
        return log::warning("btn_obj for radial menu is nil");
    // Counted before the button is made, so that its load callback has something to take off.
    ++_buttonsLoading;
    const auto loaded = guard([this] {
        --_buttonsLoading;
        announceIfWhole();
    });
    // Holds a copy of the item and not `this`, so it does not depend on the entry in `menu_objs`,
    // which `close` clears.
    const auto fill = [item, loaded](const Ref<Node>& prefab) {
        showImage(*prefab, "radialmenu_icon", item.icon);
        if (const auto caption = showText(*prefab, "button_info", localize(item.text)))
            caption->setShadow(kCaptionShadow, kCaptionShadowOffset);
        loaded();
    };
    const auto button = make<SceneObject>(SceneObjectData{.mesh = kButtonPrefab, .loaded_callback = fill});
    menu_objs.push_back({button, item});
    slot->addChild(button->getNode());
}

void PrefabRadialMenuRenderer::announceIfWhole() {
    // Called from both the animation and the button loads; whichever arrives last passes. A
    // missing root object means that the menu is closing, and an empty list that no button found a
    // slot.
    if (_announced || !_grown || _buttonsLoading > 0 || !menu_root_obj || menu_objs.empty())
        return;
    _announced = true;
    onShown();
}

// Belongs after the layout, which hides both parts that are shown here.
void PrefabRadialMenuRenderer::setupResourceInfo(std::string_view image_name, double remaining_resource_amt) {
    if (!menu_root_node)
        return;
    showImage(*menu_root_node, "resource_image", image_name);
    showText(*menu_root_node, "secondrow_node", NumberFormatter::localize(remaining_resource_amt));
    if (menu_prefab_component)
        menu_prefab_component->setDrivenKey("TwoRowMode", 1);
}

void PrefabRadialMenuRenderer::updateRotation(double angle) {
    if (menu_root_obj)
        menu_root_obj->setRotation({0, angle, 0});
}

void PrefabRadialMenuRenderer::close(Callback callback, bool skip) {
    // Taking the object out and clearing the buttons first makes clicks during the closing
    // animation hit nothing and holds back a late announcement.
    const Ref<SceneObject> root = std::exchange(menu_root_obj, nullptr);
    menu_prefab_component.reset();
    menu_objs.clear();

    const Callback finish = closingStep(std::move(callback));
    // A loaded menu plays its animation and finishes afterwards; one that is still loading
    // finishes at once. When it is already closed or closing, a call without `skip` does nothing
    // and drops its callback, while one with `skip` removes the remaining nodes immediately.
    if (!skip && root && root->getPrefab())
        root->playOnce({"HideMenu", finish});
    else if (skip || root)
        finish();
}

IRadialMenuRenderer::Callback PrefabRadialMenuRenderer::closingStep(Callback callback) {
    const auto forget = guard([this] {
        menu_root_node.reset();
        placement_tile_node.reset();
    });
    // The step carries its own weak links to the nodes, so it can remove them without reading the
    // renderer's fields and does not keep them alive.
    return [forget, callback, nodes = std::vector<Weak<Node>>{menu_root_node, placement_tile_node}] {
        for (const Weak<Node>& link : nodes) {
            if (const Ref<Node> node = link.lock())
                node->removeFromParent();
        }
        // Comes before the callback, so that the callback can open the menu again.
        forget();
        if (callback)
            callback();
    };
}

void PrefabRadialMenuRenderer::onCursorPress(const input::Cursor& cursor) {
    // Closing may release the last outside reference to this renderer, so one is held until the
    // call returns.
    const Ref<PrefabRadialMenuRenderer> self = this;
    if (const Button* button = buttonAt(ZRGraphics::deviceToWindow(cursor.changedLocation)))
        RadialMenuHooks::GetInstance().closeMenu(*this, button->menu.on_click);
}

// The pointer leads into `menu_objs` and is valid until that list changes. Without a camera there
// is no hit.
const PrefabRadialMenuRenderer::Button* PrefabRadialMenuRenderer::buttonAt(PointF windowPoint) const {
    const Ref<scenegraph::Camera> camera = cameraFor(*parent);
    if (!camera)
        return nullptr;
    // The reach grows with the zoom: at twice the plain level it doubles.
    const double zoom = RadialMenuHooks::GetInstance().getZoomLevel() / RadialMenuHooks::kPlainZoomLevel;
    double reach = ORIGINAL_ICON_RADIUS * getScale() * ZRGraphics::getTextureScale() * zoom;
    const Button* nearest = nullptr;
    for (const Button& button : menu_objs) {
        const double distance = (button.object->getNode()->getScreenPosition(*camera) - windowPoint).getLength();
        if (distance < reach) {
            // Each hit shrinks the reach, so the nearest button wins. With a reach of 50 and
            // buttons at 40 and 30, the second is taken; at equal distance the earlier one stays.
            reach = distance;
            nearest = &button;
        }
    }
    return nearest;
}

} // namespace veldrane
