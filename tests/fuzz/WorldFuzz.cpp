#include "FuzzSeeds.h"
#include "base/Errors.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <cstdint>
#include <string>

using namespace veldrane;

// Each input is something the game server says to a client on the world map. When its first byte is 'r', the rest is
// a frame of the real-time channel: synced province, realm, army and tile records, and the world's pushes (a tile or
// a march updated, an alliance member moved); any other byte makes the rest the whole answer to the world's first
// request for the chunks around the player's city. The map then settles and moves over the province, so that what came
// is placed, drawn into and labelled.
//
// Whatever the input holds, errors may be logged and script errors reported, but nothing may crash, leak or misuse
// memory. A fresh client takes each input, so that a finding replays from its file alone.

namespace {

/// The player's city, where the map opens.
const TileLocation kHome{1, 5, 137};

class Fixture {
public:
    Fixture() {
        // Anything may be logged: the sanitizers, not the log, judge.
        client.allowLog("");
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1);
        protect(
            [] { WorldScene::Enter(Ref<BaseWorldController>(&LegacyPublicWorldController::GetInstance()), kHome); });
        client.advance(1);
    }

    void answer(std::string body) {
        if (client.server().count("map/get_overlay_info") == 0)
            return;
        ScriptedRequest& request = client.server().last("map/get_overlay_info");
        if (request.isOpen())
            request.respond(std::move(body));
        settle();
    }

    void push(std::string frame) {
        if (client.server().sockets.empty())
            return;
        client.server().sockets.back()->toClient.push_back(std::move(frame));
        settle();
    }

private:
    /// Lets the tiles be placed over several frames, and moves the map to the province's corners and back.
    void settle() {
        client.frames(3);
        for (const TileLocation& at : {TileLocation{1, 1, 1}, TileLocation{1, 9, 255}, kHome}) {
            protect([&] {
                if (const Ref<WorldScene> world = WorldScene::GetInstance())
                    world->moveMapToTile(at);
            });
            client.frames(3);
        }
        protect([] { Popup::CloseAll(); });
        client.skip(2);
        client.frames(2);
    }

    TestClient client{{.game = true}};
};

/// What the sandbox says on the world map, so that fuzzing starts from well-formed answers and frames.
constexpr std::string_view kSeeds[] = {
    R"(0[{"type": "response", "content": {"data": {"chunks": [{"p_id": 1, "c_id": 5, "tiles": [
        {"id": 137, "overlay": 1, "user_id": 1, "empire_id": 1, "city_level": 5, "empire_name": "Ash", "last_updated": 3},
        {"id": 138, "overlay": 3, "object_id": 2, "c_level": 4},
        {"id": 140, "overlay": 2, "resource_type": "cur_wood", "level": 3, "amount": 4000},
        {"id": 150, "overlay": 1, "user_id": 9, "empire_id": 9, "alliance_id": 4, "alliance_tag": "ABC"}]},
        {"p_id": 1, "c_id": 6, "tiles": []}]}, "time": 1700000001}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_TILE_UPDATED", "data": {"chunks": [{"p_id": 1, "c_id": 5,
        "tiles": [{"id": 139, "overlay": 3, "object_id": 1, "last_updated": 9}]}]}}},
        {"type": "event", "content": {"name": "EVENT_MARCH_UPDATED", "data": {"army_id": 4, "city_id": 1,
        "type": "attack", "origin": {"p": 1, "c": 5, "t": 137}, "destination": {"p": 1, "c": 5, "t": 138},
        "start_ts": 1700000000, "end_ts": 1700000300}}}])",
    R"(r[{"type": "sync", "seq": 1, "content": {"data": {"Province": {"1": {"name": "Fenwick", "status": 1,
        "chunk_width": 3, "chunk_height": 3, "realm_id": 1}, "2": {"name": "Harrow", "status": 2}},
        "army": {"1.4": {"army_id": 4, "city_id": 1, "type": "gather", "state": 1, "hero_present": 1,
        "destination": {"p": 1, "c": 5, "t": 140}, "starts": 1700000000, "ends": 1700000600}}}}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_ALLIANCE_MEMBER_UPDATED", "data": {"user_id": 9,
        "location": {"p": 1, "c": 5, "t": 150}}}}, {"type": "event", "content": {"name": "EVENT_ALLIANCE_JOIN",
        "data": {"alliance_id": 4}}}])",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    Fixture fixture;
    if (data[0] == 'r')
        fixture.push(body);
    else
        fixture.answer(body);
    return 0;
}
