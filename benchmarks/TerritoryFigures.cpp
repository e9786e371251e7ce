/*
 * Measures how territory costs grow from 4 stored chunks to 400, for an idle world frame and for a
 * rebuild of the border cache. Synthetic chunks replace whatever the territory manager held, and
 * both counts of a figure are timed in turn on the same client.
 */
#include "Figure.h"
#include "framework/scene/SceneManager.h"
#include "game/alliance/war/TerritoryCache.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "platform/device/Digest.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

namespace veldrane::bench {
namespace {

constexpr int kTilesPerChunk = WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT;

/// A full chunk of which every other run of tiles belongs to one of a few alliances.
std::string chunkText(int chunk) {
    // Tiles count from 1, so the first eight-byte record stays zero.
    std::string bytes(static_cast<std::size_t>(kTilesPerChunk + 1) * 8, '\0');
    for (int tile = 1; tile <= kTilesPerChunk; ++tile) {
        if ((tile / 8 + chunk) % 2 == 0)
            continue;
        // Owners run from 1 to 5, since 0 marks a free tile here. In chunk 4, tiles 1 to 7 are
        // free and tiles 8 to 15 get 1 + 4 % 5 = 5.
        bytes[static_cast<std::size_t>(tile * 8 + 7)] = static_cast<char>(1 + (chunk + tile / 32) % 5);
    }
    return platform::base64Encode(bytes);
}

/// The chunks around the place that the world shows, and then ones further off, so that both counts show alike.
void storeChunks(int count) {
    constexpr int kShown[] = {4, 5, 6, 5 + WorldUtils::MAX_CHUNK_COLUMNS};
    TerritoryManager& territory = TerritoryManager::GetInstance();
    territory.clearChunks();
    for (int index = 0; index < count; ++index) {
        // From index 4 on, the ids start twenty rows of chunks away, and adding the index keeps
        // them distinct.
        const int chunk = index < 4 ? kShown[index] : 20 * WorldUtils::MAX_CHUNK_COLUMNS + index;
        territory.updateChunk({{"p_id", 1}, {"c_id", chunk}, {"territory", chunkText(chunk)}});
    }
}

struct TerritoryBench {
    TerritoryBench() {
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1);
        // These answers must be in place before the world is entered below, so that its map
        // requests find them.
        client.server().always("map/get_overlay_info", Value{{"chunks", Value::list()}});
        client.server().always("map/set_mip_chunk_interest", Value{{"macro_chunks", Value::list()}});
        WorldScene::Enter(make<PrivateClientWorldController>(nullptr, std::vector<WorldMapTileData>{}),
                          TileLocation{1, 5, 137});
        client.advance(1);
    }

    /// A world frame once the chunks are stored, rebuilt and uploaded.
    double idleFrame(int chunks) {
        storeChunks(chunks);
        client.advance(1);
        return secondsPerCall([this] { client.frame(); });
    }

    TestClient client{{.game = true}};
};

const Figure idle("territory.idle", 1.2, [] {
    TerritoryBench bench;
    const double few = bench.idleFrame(4);
    const double many = bench.idleFrame(400);
    return many / few;
});

const Figure rebuild("territory.rebuild", 1.5, [] {
    TerritoryBench bench;
    TerritoryManager& territory = TerritoryManager::GetInstance();
    storeChunks(4);
    const double few = secondsPerCall([&] { territory.rebuildBorderCache(); });
    storeChunks(400);
    const double many = secondsPerCall([&] { territory.rebuildBorderCache(); });
    // There are 100 times as many chunks, so this compares the cost per chunk: 2 ms for 4 and 240
    // ms for 400 give 1.2.
    return many / (100 * few);
});

} // namespace
} // namespace veldrane::bench
