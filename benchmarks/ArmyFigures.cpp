#include "Figure.h"
#include "base/Value.h"
#include "framework/data/SyncedRegistry.h"
#include "game/military/marches/Army.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

namespace veldrane::bench {
namespace {

/// One answer that moves every one of `armies` marches on to a new leg, per army.
double secondsPerArmyUpdated(int armies) {
    TestClient client({.game = true});
    syncPlainPlayer();
    const double now = serverTime();
    const auto answer = [&](double start) {
        Value records = Value::map();
        for (int id = 1; id <= armies; ++id)
            records.set("1." + std::to_string(id), Value{{"type", "attack"},
                                                         {"state", "advancing"},
                                                         {"starts", start},
                                                         {"ends", start + 600},
                                                         {"start_time", start},
                                                         {"dest_time", start + 600},
                                                         {"dest_province_id", 1},
                                                         {"dest_chunk_id", 2},
                                                         {"dest_tile_id", id}});
        return Value{{"army", records}};
    };
    // Two answers made beforehand, each a new leg for every army after the other.
    const Value answers[] = {answer(now + 1), answer(now + 2)};
    SyncedRegistry::GetInstance().apply(answer(now));
    int turn = 0;
    return secondsPerCall([&] { SyncedRegistry::GetInstance().apply(answers[turn++ % 2]); }) / armies;
}

// A thousand marches do not fit in a core's own cache, so the larger side slows whenever other work on the machine
// crowds the shared one, and the smaller does not: the least of many rounds is the figure.
const Figure update("armies.update", 1.5, [] { return sizeRatio(secondsPerArmyUpdated, 1000, 10, 12); });

} // namespace
} // namespace veldrane::bench
