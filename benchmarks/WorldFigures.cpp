#include "Figure.h"
#include "base/Errors.h"
#include "base/Sort.h"
#include "framework/scene/SceneManager.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/PrivateClientWorldController.h"
#include "platform/app/Clock.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/device/Backend.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cstdlib>

namespace veldrane::bench {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kTilesPerProvince = WorldUtils::PROVINCE_WIDTH * WorldUtils::PROVINCE_HEIGHT;

struct DiscardingBackend final : gfx::Backend {
    void clear(const std::shared_ptr<gfx::Bitmap>&, gfx::Rgba) override {}
    void draw(const gfx::Batch&) override {}
};

/// Where the camera rests.
const TileLocation kCamera{1, 5, 137};

/// The first `count` places of provinces 1, 2, …, nearest to the camera first, so that every run shows the same tiles
/// and differs only in those held out of sight.
std::vector<TileLocation> places(int count) {
    const WorldUtils::ProvinceCoords centre = WorldUtils::getProvinceCoordsFromIDs(kCamera.chunk_id, kCamera.tile_id);
    std::vector<std::pair<int, TileLocation>> all;
    const int provinces = 1 + (count - 1) / kTilesPerProvince;
    for (int province = 1; province <= provinces; ++province) {
        for (int y = 0; y < WorldUtils::PROVINCE_HEIGHT; ++y) {
            for (int x = 0; x < WorldUtils::PROVINCE_WIDTH; ++x) {
                const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(x, y, 0);
                const WorldUtils::ProvinceCoords at = WorldUtils::getProvinceCoordsFromIDs(ids.chunk_id, ids.tile_id);
                const int away = (province - 1) * 100'000 + std::abs(at.x - centre.x) + std::abs(at.y - centre.y);
                all.emplace_back(away, TileLocation{province, ids.chunk_id, ids.tile_id});
            }
        }
    }
    sortBy(all, [](const std::pair<int, TileLocation>& place) { return place.first; });
    std::vector<TileLocation> chosen;
    for (int index = 0; index < count; ++index)
        chosen.push_back(all[static_cast<std::size_t>(index)].second);
    return chosen;
}

/// The tiles of those places, each with something on a few of them.
std::vector<WorldMapTileData> tiles(int count) {
    std::vector<WorldMapTileData> made;
    int index = 0;
    for (const TileLocation& place : places(count)) {
        Value fields = Value::map();
        if (index % 7 == 0)
            fields = {{"overlay", 3}, {"object_id", 1 + index % 3}, {"c_level", 1 + index % 9}};
        else if (index % 11 == 0)
            fields = {{"overlay", 1}, {"user_id", 1000 + index}, {"empire_name", "Bot"}, {"city_level", 5}};
        made.push_back(WorldMapTileData::Create(
            WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id), fields));
        ++index;
    }
    return made;
}

/// A client on the world scene, drawing into nothing.
struct WorldBench {
    WorldBench() {
        // The frames are timed on the processor clock, and so are the budgets that spread work over frames.
        platform::Clock::GetInstance().useRealProcessorTime();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1);
        world = WorldScene::GetInstance();
        client.server().always("map/get_overlay_info", Value{{"chunks", Value::list()}});
        client.server().always("map/set_mip_chunk_interest", Value{{"macro_chunks", Value::list()}});
    }

    void enter(Ref<BaseWorldController> controller) {
        WorldScene::Enter(std::move(controller), kCamera);
        client.advance(1);
    }

    double timeFrame() {
        const double start = processorTime();
        client.frame();
        gfx::Canvas canvas(&backend, {320, 568});
        const scenegraph::DrawTarget target(canvas);
        world->draw(*world->getCamera());
        canvas.flush();
        return processorTime() - start;
    }

    double medianFrame(int frames = 120) {
        std::vector<double> times(static_cast<std::size_t>(frames));
        std::ranges::generate(times, [this] { return timeFrame(); });
        std::ranges::sort(times);
        return times[times.size() / 2];
    }

    TestClient client{{.game = true}};
    DiscardingBackend backend;
    Ref<WorldScene> world;
};

double idleFrame(int count) {
    WorldBench bench;
    const auto controller = make<PrivateClientWorldController>(nullptr, std::vector<WorldMapTileData>{});
    bench.enter(controller);
    for (const WorldMapTileData& tile : tiles(count))
        controller->setTileData(tile, true);
    for (int frame = 0; frame < 600 && bench.world->getWorldTiles().size() < static_cast<std::size_t>(count); ++frame)
        bench.timeFrame();
    for (int frame = 0; frame < 600; ++frame)
        bench.timeFrame();
    if (bench.world->getWorldTiles().size() < static_cast<std::size_t>(count))
        throw ScriptError("the world lacks its tiles");
    const double cost = bench.medianFrame();
    controller->cleanup();
    return cost;
}

const Figure idle("world.idle", 1.5, [] { return sizeRatio(idleFrame, 10'000, 500); });

/// The longest frame from the answer's arrival until its last tile is drawn.
double answerFrames(int count) {
    WorldBench bench;
    // The places of one province, nearest first; past its size they come again, newer.
    const std::vector<TileLocation> province = places(std::min(count, kTilesPerProvince));
    Value list = Value::list();
    for (int index = 0; index < count; ++index) {
        const TileLocation& place = province[static_cast<std::size_t>(index % kTilesPerProvince)];
        list.push(Value{{"p_id", 1},
                        {"c_id", place.chunk_id},
                        {"tiles", Value::list({Value{{"id", place.tile_id},
                                                     {"overlay", 3},
                                                     {"object_id", 1},
                                                     {"last_updated", index / kTilesPerProvince}}})}});
    }
    PublicWorldController& live = LegacyPublicWorldController::GetInstance();
    bench.enter(Ref<BaseWorldController>(&live));
    live.processTilePayload({{"chunks", list}}, true);
    double longest = 0;
    for (int frame = 0; frame < 900; ++frame)
        longest = std::max(longest, bench.timeFrame());
    return longest;
}

const Figure answer("world.answer", 1.5, [] { return sizeRatio(answerFrames, 5'000, 500); });

/// The frame times of one pass over a province with 300 marches, scrolling back and forth; every pass is the same.
std::vector<double> scrollingFrames(int frames) {
    WorldBench bench;
    const std::vector<WorldMapTileData> land = tiles(kTilesPerProvince);
    const auto controller = make<PrivateClientWorldController>(nullptr, land);
    bench.enter(controller);
    for (int march = 0; march < 300; ++march) {
        const WorldMapTileData& from = land[static_cast<std::size_t>(march * 7 % land.size())];
        const WorldMapTileData& to = land[static_cast<std::size_t>((march * 131 + 900) % land.size())];
        controller->_addAdvancingMarch("attack", to.location(), from.location());
    }
    for (int warmUp = 0; warmUp < 600; ++warmUp)
        bench.timeFrame();
    std::vector<double> times(static_cast<std::size_t>(frames));
    for (int index = 0; index < frames; ++index) {
        const Vector3f at = bench.world->scroller->getPosition();
        bench.world->scroller->scrollTo({at.x + (index % 240 < 120 ? 6 : -6), at.y + 2, at.z});
        times[static_cast<std::size_t>(index)] = bench.timeFrame();
    }
    controller->cleanup();
    return times;
}

/// Each frame counts at the least that it took over a few passes, since the other programs on a busy machine slow
/// some frames of a pass and not the same ones of the next.
const Figure frame("world.frame", 0.12, [] {
    constexpr int kFrames = 1200;
    constexpr int kPasses = 9;
    std::vector<double> times = scrollingFrames(kFrames);
    for (int pass = 1; pass < kPasses; ++pass) {
        const std::vector<double> again = scrollingFrames(kFrames);
        for (std::size_t index = 0; index < times.size(); ++index)
            times[index] = std::min(times[index], again[index]);
    }
    std::ranges::sort(times);
    return times[kFrames * 99 / 100] / kFrameSeconds;
});

} // namespace
} // namespace veldrane::bench
