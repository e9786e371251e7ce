#pragma once

#include "game/city/Empire.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/model/WorldMapLocation.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {

/// A player whose city stands in province 1, chunk 2, tile 3, and a live world controller of its own.
class WorldFixture : public testing::Test {
protected:
    static constexpr int kProvince = 1;
    static constexpr int kChunk = 2;

    WorldFixture() {
        syncPlainPlayer(100);
        world = make<PublicWorldController>();
    }

    static WorldMapLocation::Id at(int tile, int chunk = kChunk) {
        return WorldMapLocation::IdFromParts(kProvince, chunk, tile);
    }

    /// Asks for the player's chunk and the next one, and returns the request.
    ScriptedRequest& requestHome() {
        world->setChunksOfInterest({{kProvince, kChunk}, {kProvince, kChunk + 1}});
        EXPECT_TRUE(world->requestChunks({kProvince, kChunk}, {}));
        return client.server().last("map/get_overlay_info");
    }

    /// A chunk answer of tiles in the player's chunk, each {id, fields}.
    static Value answerOf(std::initializer_list<std::pair<int, Value>> tiles, int chunk = kChunk) {
        Value list = Value::list();
        for (const auto& [id, fields] : tiles) {
            Value tile = Value::map();
            for (const auto& [key, value] : fields.fields())
                tile.set(key, value);
            tile.set("id", id);
            list.push(tile);
        }
        return {{"chunks", Value::list({Value{{"p_id", kProvince}, {"c_id", chunk}, {"tiles", list}}})}};
    }

    /// Runs frames, with the scene's part of each: the controller's batch.
    void settle(int frames = 3) {
        for (int frame = 0; frame < frames; ++frame) {
            client.frame();
            world->update();
        }
    }

    TestClient client{{.game = true}};
    Ref<PublicWorldController> world;
};

} // namespace veldrane
