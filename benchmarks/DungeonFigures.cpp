#include "Figure.h"
#include "framework/scene/SceneManager.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <memory>

namespace veldrane::bench {
namespace {

/// A run on a floor of that many rooms a side, every room explored and holding something, with the full map open.
struct OpenMap {
    explicit OpenMap(int side) {
        syncPlainPlayer();
        syncRecord("empire_explorer_dungeon", "1", {{"cur_dungeon_id", 7}, {"dungeon_uid", "ed_city_crypt"}});
        syncRecord("DungeonHero", "1",
                   {{"room_x", side / 2},
                    {"room_y", side / 2},
                    {"moves", 50},
                    {"hp", 100},
                    {"mp", 50},
                    {"stats", Value{{"max_hp", 100}, {"max_mp", 50}}},
                    {"ability_ids", Value::list({1, 2})}});
        constexpr std::string_view kCodes[] = {"M", "C", "E", "E", "B", "O"};
        constexpr std::string_view kDigits = "0123456789abcdef";
        Value floor = {{"width", side}, {"height", side}};
        for (int index = 1; index <= side * side; ++index) {
            floor.set(Key("room_" + std::to_string(index)), std::string(kCodes[index % 6]));
            floor.set(Key("connection_" + std::to_string(index)), std::string(1, kDigits[index % 16]));
        }
        syncRecord("dungeon_party_floor_info", "1", floor);
        SceneManager::GetInstance().addScene(make<SceneBase>("City"));
        scene = make<DungeonScene>();
        SceneManager::GetInstance().addScene(scene);
        scene->loadFloorData({{"dungeon_id", 7}, {"dungeon_uid", "ed_city_crypt"}, {"floor_id", 1}});
        SceneManager::GetInstance().setActiveScene(scene, true);
        client->frames(5);
        scene->showFullMap();
        client->frames(5);
    }

    void redraw() {
        client->activate();
        scene->refreshFullMap();
    }

    void frame() {
        client->activate();
        client->frame();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    Ref<DungeonScene> scene;
};

/// Drawing every room of the map is linear in the rooms: 900 against 25, 36 times as many.
const Figure redraw("dungeon.map", 40, [] {
    OpenMap large(30);
    OpenMap small(5);
    return ratio([&] { large.redraw(); }, [&] { small.redraw(); });
});

/// A frame with the full map open costs about the same however large the floor, since the rooms out of view cost
/// one box test each.
const Figure frame("dungeon.map_frame", 1.5, [] {
    OpenMap large(30);
    OpenMap small(5);
    return ratio([&] { large.frame(); }, [&] { small.frame(); });
});

} // namespace
} // namespace veldrane::bench
