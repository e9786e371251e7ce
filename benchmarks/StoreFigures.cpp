#include "Figure.h"
#include "base/Json.h"
#include "game/store/EmpireInAppSale.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <memory>

namespace veldrane::bench {
namespace {

/// A player with that many sales in a dozen tabs, some of them renewing.
struct Sales {
    explicit Sales(int count) : count(count) {
        syncPlainPlayer();
        const double now = serverTime();
        Value sales = Value::map();
        for (int i = 0; i < count; ++i)
            sales.set(Key(std::to_string(i + 1)),
                      {{"fp_id", i + 1},
                       {"status", 1},
                       {"remaining", 1 + i % 3},
                       {"view_order", i % 17},
                       {"starts", now - 10},
                       {"expires", now + 100 + i},
                       {"auto_reschedule_every", i % 4 == 0 ? 600 : 0},
                       {"allowed_formats", "1,2"},
                       {"gold_store_tabs", fmt::format(R"(["storefronttab_t{}_s{}"])", i % 12, i % 3)}});
        syncRecords(json::encode(Value{{"empireinappsale", sales}}));
    }

    void update() {
        client->activate();
        EmpireInAppSale::_classupdate();
        if (EmpireInAppSale::GetTabs().empty())
            std::abort();
    }

    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(TestClientOptions{.game = true});
    int count;
};

/// The index, the tabs and the expiry timer cost the same for each sale, however many there are.
const Figure update("sales.update", 1.5, [] {
    Sales many(1000);
    const double large = secondsPerCall([&] { many.update(); }) / many.count;
    Sales few(50);
    const double small = secondsPerCall([&] { few.update(); }) / few.count;
    return large / small;
});

} // namespace
} // namespace veldrane::bench
