#include "Figure.h"
#include "base/Errors.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/scene/SceneManager.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/Clock.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace veldrane::bench {
namespace {

/// `count` open provinces of the player's group on a square of the realm grid, province 1 at its corner.
Value realm(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    Value records = Value::map();
    for (int id = 1; id <= count; ++id)
        records.set(std::to_string(id), Value{{"province_id", id},
                                              {"name", "Kingdom"},
                                              {"status", Province::kStatusOpen},
                                              {"isolation_id", 1},
                                              {"province_x", 32767 + (id - 1) % side},
                                              {"province_y", 32767 + (id - 1) / side}});
    return records;
}

/// A client whose realm overview shows `count` open provinces.
class Realm {
public:
    explicit Realm(int count) {
        platform::Clock::GetInstance().useRealProcessorTime();
        syncPlainPlayer();
        syncRecord("empire", "1", {{"isolation_id", 1}});
        SyncedRegistry::GetInstance().apply(Value{{"Province", realm(count)}});
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        _client.advance(1);
        SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
        _client.advance(1);
        _scene = ProvinceScene::GetInstance();
        if (!_scene || _scene->provinceEntries().size() != static_cast<std::size_t>(count))
            throw ScriptError("the realm overview lacks its provinces");
    }

    /// The processor time of one frame of a slow sweep across a few provinces and back, so that blocks change and
    /// entries load and unload.
    double panFrame(int frame) {
        _client.activate();
        const double step = std::sin(frame * 0.05) * 600;
        _scene->scrollToObjectPosition({static_cast<float>(600 + step), static_cast<float>(-300 - step / 2), 0}, false);
        const double start = processorTime();
        _client.frame();
        return processorTime() - start;
    }

private:
    TestClient _client{{.game = true}};
    Ref<ProvinceScene> _scene;
};

double median(std::vector<double> times) {
    std::ranges::nth_element(times, times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2));
    return times[times.size() / 2];
}

/// The median frame among `large` provinces over that among `small`, while both overviews pan to and fro. The two
/// clients take their frames in turn, so that a stretch of other work on the machine falls on both alike; the least
/// median of each side over several rounds, each on new clients, is kept.
double panRatio(int large, int small) {
    constexpr int kRounds = 8;
    constexpr int kFrames = 240;
    double bestLarge = std::numeric_limits<double>::infinity();
    double bestSmall = bestLarge;
    for (int round = 0; round < kRounds; ++round) {
        Realm many(large);
        Realm few(small);
        std::vector<double> manyTimes;
        std::vector<double> fewTimes;
        for (int frame = 0; frame < kFrames; ++frame) {
            // Each side goes first in every other frame, so that neither always runs in the other's wake.
            if (frame % 2) {
                fewTimes.push_back(few.panFrame(frame));
                manyTimes.push_back(many.panFrame(frame));
            } else {
                manyTimes.push_back(many.panFrame(frame));
                fewTimes.push_back(few.panFrame(frame));
            }
        }
        bestLarge = std::min(bestLarge, median(std::move(manyTimes)));
        bestSmall = std::min(bestSmall, median(std::move(fewTimes)));
    }
    return bestLarge / bestSmall;
}

const Figure pan("realm.pan", 1.5, [] { return panRatio(2000, 100); });

/// Lookups by id in one frame, against as many provinces.
double lookups(int provinces) {
    TestClient client({.game = true});
    syncPlainPlayer();
    SyncedRegistry::GetInstance().apply(Value{{"Province", realm(provinces)}});
    client.frame();
    return secondsPerCall([&] {
        for (int call = 0; call < 10'000; ++call)
            if (!Province::getProvinceInfo(1 + call % provinces))
                throw ScriptError("a province is missing");
    });
}

const Figure lookup("province.lookup", 1.5, [] { return sizeRatio(lookups, 1000, 20); });

} // namespace
} // namespace veldrane::bench
