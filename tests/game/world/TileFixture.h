#pragma once

#include "framework/scene/SceneManager.h"
#include "game/hud/GameAppDelegate.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/scenegraph/graph/Layer.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {

/// The box of the open radial menu of the map, in window points with y up.
inline std::optional<RectF> radialMenuBox(const WorldScene& world) {
    const scenegraph::Layer& layer = *world.menuLayer();
    const Ref<scenegraph::Node> label = layer.findNamedSubNode("coordinates_node");
    if (!label)
        return std::nullopt;
    const scenegraph::Node* menu = label.get();
    while (menu->getParent() && menu->getParent() != &layer)
        menu = menu->getParent();
    return menu->getScreenRect(*world.getCamera());
}

/// The world map entered from the city, around the player's city in province 1, chunk 2, tile 3, and the tiles of
/// that chunk as a chunk answer gives them.
class TileFixture : public testing::Test {
protected:
    static constexpr int kProvince = 1;
    static constexpr int kChunk = 2;

    TileFixture() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
        screen.tap("nav_scene");
        client.advance(2);
        world = WorldScene::GetInstance();
    }

    /// Answers the chunk request with these tiles, each {id, fields}, beside the player's city, and draws them.
    void answerTiles(const std::vector<std::pair<int, Value>>& tiles) {
        Value list =
            Value::list({Value{{"id", 3}, {"overlay", 1}, {"user_id", 1}, {"empire_id", 1}, {"city_level", 4}}});
        for (const auto& [id, fields] : tiles) {
            Value tile = Value::map();
            for (const auto& [key, value] : fields.fields())
                tile.set(key, value);
            tile.set("id", id);
            list.push(tile);
        }
        client.server()
            .next("map/get_overlay_info")
            .answer({{"chunks", Value::list({Value{{"p_id", kProvince}, {"c_id", kChunk}, {"tiles", list}}})}});
        client.advance(0.5);
    }

    Ref<WorldMapTile> tile(int id) const { return world->getWorldTileById(kProvince, kChunk, id); }

    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<WorldScene> world;
};

} // namespace veldrane
