#include "support/WorldTaps.h"

#include "framework/engine/ZRGraphics.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/scenegraph/SceneDirector.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace veldrane {

namespace {

/// The caption node of a radial button, which its prefab names "button_info".
scenegraph::Node* findCaption(scenegraph::Node& node, const std::string& text) {
    if (const auto* caption = dynamic_cast<scenegraph::TextNode*>(&node);
        caption && caption->getName() == "button_info" && caption->getText() == text && caption->isVisible())
        return &node;
    for (const Ref<scenegraph::Node>& child : node.getChildren()) {
        if (scenegraph::Node* found = findCaption(*child, text))
            return found;
    }
    return nullptr;
}

void tapAt(TestClient& client, const WorldScene& world, const scenegraph::Node& node) {
    client.awaitUnblockedScreen();
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(node.getScreenPosition(*world.getCamera())));
    client.frame();
}

/// Whether a page over the map, such as the map's own bars and list of marches, takes a tap at that window point.
bool coveredByAPage(PointF windowPoint) {
    const PointF pixels = gfx::Window::GetInstance().deviceToPixels(ZRGraphics::windowToDevice(windowPoint));
    return std::ranges::any_of(
        scenegraph::SceneDirector::GetInstance().getVisibleContexts(),
        [&](const Ref<rml::Context>& context) { return bool(context->GetElementAtPoint(pixels)); });
}

/// A window point that hits the drawn troops of a wanted march and that no page covers: where the march stands, else
/// the middle of what is drawn of it.
std::optional<PointF> marchHit(const WorldScene& world, const std::function<bool(const WorldMapArmy&)>& wanted) {
    for (const Ref<WorldMapArmy>& army : world.armiesInView()) {
        if (!wanted(*army) || !army->march_army || !army->march_army->node())
            continue;
        const scenegraph::SpriteNode& node = *army->march_army->node();
        const std::optional<RectF> drawn = node.getScreenRect(*world.getCamera());
        if (!drawn)
            continue;
        for (const PointF point : {node.getScreenPosition(*world.getCamera()),
                                   PointF{drawn->left() + drawn->size.w / 2, drawn->top() + drawn->size.h / 2}})
            if (node.hitTest(*world.getCamera(), point) && !coveredByAPage(point))
                return point;
    }
    return std::nullopt;
}

} // namespace

bool takesBuildings(const WorldMapTile& tile) {
    WorldController* controller = tile.getDataSource();
    if (!controller)
        return false;
    // A tile that an update brought before its chunk's answer is drawn without the kingdom's land, and may yet turn out
    // to be mountain or water: it is judged once the land has come.
    if (const auto* live = dynamic_cast<const PublicWorldController*>(controller);
        live && !live->hasLandOf(WorldMapLocation::ChunkKey(tile.province_id, tile.chunk_id)))
        return false;
    return WorldMapTile::TakesBuildings(controller->getTileTerrain(tile.locationId).kind) && !tile.inWonderArea();
}

void tapTile(TestClient& client, const WorldMapTile& tile) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world) << "There is no world map to tap";
    client.awaitUnblockedScreen();
    input::Input::GetInstance().tap(
        ZRGraphics::windowToDevice(world->getCamera()->worldToWindow(tile.getWorldPosition())));
    client.frame();
}

void tapRadialButton(TestClient& client, std::string_view caption) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world) << "There is no world map to tap";
    const scenegraph::Node* label = findCaption(*world->menuLayer(), std::string(caption));
    ASSERT_TRUE(label) << "No radial button says " << caption;
    // The button is the child of its slot in the menu's prefab, "button1" to "button5".
    const scenegraph::Node* button = label;
    while (button->getParent() && !button->getParent()->getName().starts_with("button"))
        button = button->getParent();
    tapAt(client, *world, *button);
}

void tapMarch(TestClient& client, const std::function<bool(const WorldMapArmy&)>& wanted) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world) << "There is no world map to tap";
    client.awaitUnblockedScreen();
    std::optional<PointF> point;
    ASSERT_TRUE(client.runUntil([&] { return bool(point = marchHit(*world, wanted)); }))
        << "No such march is drawn in the open";
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(*point));
    client.frame();
}

} // namespace veldrane
